// The Windows launcher of the end-to-end table: every case meant for
// Windows runs varuroru.exe under Wine, each in a directory of its own,
// with standard output and standard error redirected into files there.
//
// Wine turns the argument words into a Windows command line and the
// program's C runtime splits it again, so each word arrives as it is
// written in the table. Standard output and error are Unix files that
// Wine hands over as Windows file handles, as it does /dev/full.
//
// Besides what the table expects, a case must leave nothing behind in its
// directory that it did not put there: a dump writes a new file of its own
// before it moves it to its name, and that file must never remain.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "cases.h"
#include "runner.h"

namespace fs = std::filesystem;

namespace {

// The names a case's directory holds before the run, or may hold after.
const char* const expectedNames[] = {"in.txt", "out.bin", "adir", "stdout", "stderr"};

// What the run left in dir that is neither a name the case uses nor the
// input file.
std::string strays(const Case& c, const fs::path& dir)
{
    std::string found;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
        std::string name = entry.path().filename().string();
        bool expected = name == c.inputName;
        for (const char* known : expectedNames) expected = expected || name == known;
        if (!expected) found += (found.empty() ? "" : " ") + name;
    }
    return found;
}

Outcome runOne(const Case& c, const std::string& exe, const std::string& wine, const fs::path& dir)
{
    std::vector<std::string> words = prepareCase(c, dir.string(), {"in.txt", "out.bin", "adir"});
    pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        if (chdir(dir.c_str()) != 0) _exit(120);
        std::string outPath = c.stdoutPath.empty() ? "stdout" : c.stdoutPath;
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open("stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0) _exit(121);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(wine.c_str()));
        argv.push_back(const_cast<char*>(exe.c_str()));
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        execvp(wine.c_str(), argv.data());
        _exit(122);
    }
    int status = 0;
    waitpid(child, &status, 0);
    Outcome outcome;
    outcome.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = c.stdoutPath.empty() ? readFile(dir / "stdout") : "";
    outcome.err = readFile(dir / "stderr");
    fs::path outPath = dir / "out.bin";
    if (fs::is_regular_file(fs::symlink_status(outPath))) {
        fs::permissions(outPath, fs::perms::owner_read | fs::perms::owner_write);
        outcome.file = readFile(outPath);
    }
    outcome.strays = strays(c, dir);
    return outcome;
}

}  // namespace

std::vector<Outcome> runOnWindows(const std::vector<Case>& cases, const std::string& exe, const std::string& wine)
{
    std::string base = (fs::temp_directory_path() / "varuroru-e2e-windows-XXXXXX").string();
    if (mkdtemp(base.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    std::string program = fs::absolute(exe).string();
    std::vector<Outcome> outcomes;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (!(cases[i].builds & onWindows)) {
            outcomes.push_back(Outcome{});
            continue;
        }
        fs::path dir = fs::path(base) / std::to_string(i);
        fs::create_directory(dir);
        outcomes.push_back(runOne(cases[i], program, wine, dir));
    }
    fs::remove_all(base);
    return outcomes;
}
