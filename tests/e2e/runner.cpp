// Runs the end-to-end table against one program and compares, byte for
// byte, its standard output, exit code and dump file (and on Linux and
// Windows its standard error) with what the table expects of that build.
//
//   e2e linux <program> [launcher word...]
//   e2e dos <VARURORU.COM> <dosbox launcher>
//   e2e windows <varuroru.exe> <wine>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ctime>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cases.h"
#include "oracle.h"
#include "runner.h"
#include "tally.h"

// A file that can't be opened gives an empty string, not an error. recordedExit in the DOS runner
// relies on this: with no EXIT.TXT there is no number to parse, and it returns -1. Binary mode
// matters because CR and LF bytes are compared as they stand.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces whatever the file held. A failed open throws as well, since it leaves the stream in a
// failed state that the test after the write sees.
void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out) throw std::runtime_error("can't write " + path);
}

namespace {

// What a case of the Linux program may write to one file, sixteen times
// its largest output, and how long any case may take: a run that writes
// without end dies of SIGXFSZ instead of filling the disk, and one that
// hangs is killed. Neither is a measure of speed. A launcher (qemu) is
// given the same bounds.
constexpr unsigned long mostWrittenOnLinux = 1ul << 20;
constexpr int mostSeconds = 120;

// Waits for child, killing it once it has run for mostSeconds; its
// status, as waitpid gives it.
int waitBounded(pid_t child)
{
    int status = 0;
    timespec pause = {0, 100000};
    for (time_t start = time(nullptr);;) {
        // With WNOHANG the call returns 0 while the child still runs, so the loop can look at the
        // clock between polls.
        pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) return status;
        if (ended < 0) throw std::runtime_error("waitpid failed");
        if (time(nullptr) - start > mostSeconds) {
            std::cout << "note: a run took more than " << mostSeconds << " seconds and was killed\n";
            kill(child, SIGKILL);
            // Blocks until the killed child is reaped. The status then normally tells of SIGKILL,
            // which runCase turns into exit code 137, so the case fails its exit code check unless
            // it expects just that.
            if (waitpid(child, &status, 0) != child) throw std::runtime_error("waitpid failed");
            return status;
        }
        nanosleep(&pause, nullptr);
        // From a tenth of a millisecond, which most runs take, up to ten.
        if (pause.tv_nsec < 10000000) pause.tv_nsec *= 2;
    }
}

// Only a whole argument word counts, the same test by which prepareCase swaps placeholders for
// names.
bool mentions(const Case& c, const std::string& placeholder)
{
    for (const std::string& arg : c.args)
        if (arg == placeholder) return true;
    return false;
}

void makeDirectory(const std::string& path)
{
    if (mkdir(path.c_str(), 0755) != 0) throw std::runtime_error("can't make the directory " + path);
}

void changeMode(const std::string& path, mode_t mode)
{
    if (chmod(path.c_str(), mode) != 0) throw std::runtime_error("can't change the mode of " + path);
}

}  // namespace

// Fills dir, which must exist already, and returns the argument words with the placeholders
// replaced. The names are bare, without dir, so the program has to be started with dir as its
// working directory. The DOS runner calls this too, with names of its own.
std::vector<std::string> prepareCase(const Case& c, const std::string& dir, const FileNames& names)
{
    std::string inName = c.inputName.empty() ? names.input : c.inputName;
    if (mentions(c, "{in}")) {
        writeFile(dir + "/" + inName, c.input);
        // The mode changes only after the content is written; the other way round, an ordinary
        // user could not open the file for writing.
        if (c.readOnlyInput) changeMode(dir + "/" + inName, 0444);
    }
    if (mentions(c, "{dir}")) makeDirectory(dir + "/" + names.directory);
    std::string outPath = dir + "/" + names.output;
    switch (c.setup) {
    case Setup::nothing:
        break;
    case Setup::file:
        writeFile(outPath, existingContent);
        break;
    case Setup::unreadableFile:
        writeFile(outPath, existingContent);
        changeMode(outPath, 0);
        break;
    case Setup::danglingLink:
        // A relative target is looked up from the link's own directory, so this one means
        // nowhere.bin inside dir, the path runCase later tests.
        if (symlink("nowhere.bin", outPath.c_str()) != 0) throw std::runtime_error("can't make a link");
        break;
    case Setup::loopingLink:
        // The target is the link's own name, so following it leads back to itself and an open
        // fails.
        if (symlink(names.output.c_str(), outPath.c_str()) != 0) throw std::runtime_error("can't make a link");
        break;
    case Setup::directory:
        makeDirectory(outPath);
        break;
    }
    std::vector<std::string> words;
    for (const std::string& arg : c.args) {
        if (arg == "{in}")
            words.push_back(inName);
        else if (arg == "{out}")
            words.push_back(names.output);
        else if (arg == "{dir}")
            words.push_back(names.directory);
        else
            words.push_back(arg);
    }
    return words;
}

Outcome runCase(const Case& c, const std::string& program, const std::vector<std::string>& launcher,
               const std::string& dir, unsigned long mostWritten)
{
    std::vector<std::string> words = prepareCase(c, dir, {"in.txt", "out.bin", "adir"});
    pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        // Each step of the child that can fail has its own exit code, 120 to 124, which shows up
        // as the case's exit code. The directory changes first, because the relative paths opened
        // below must land in dir.
        if (chdir(dir.c_str()) != 0) _exit(120);
        std::string outPath = c.stdoutPath.empty() ? "stdout" : c.stdoutPath;
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open("stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0) _exit(121);
        if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(123);
        rlimit written = {mostWritten, mostWritten};
        // The limit survives the exec, so it binds the launcher and the program alike.
        if (setrlimit(RLIMIT_FSIZE, &written) != 0) _exit(124);
        std::vector<char*> argv;
        for (const std::string& word : launcher) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(const_cast<char*>(program.c_str()));
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached only when execvp fails. _exit leaves the stream buffers copied from the parent
        // unflushed, so none of its output appears twice.
        _exit(122);
    }
    int status = waitBounded(child);
    Outcome outcome;
    // A death by signal becomes 128 plus its number, as shells report it: SIGKILL, 9, gives 137.
    outcome.exit = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // A path such as /dev/full is not read back, since reading it yields zero bytes without end.
    outcome.out = c.stdoutPath.empty() ? readFile(dir + "/stdout") : "";
    outcome.err = readFile(dir + "/stderr");
    struct stat status_;
    // lstat does not follow links, so a link or a directory at the dump path leaves outcome.file
    // unset, just as a missing file does.
    if (lstat((dir + "/out.bin").c_str(), &status_) == 0 && S_ISREG(status_.st_mode)) {
        // A file set up with no permissions could not be read back otherwise.
        changeMode(dir + "/out.bin", 0644);
        outcome.file = readFile(dir + "/out.bin");
    }
    // True when the link is still a link and nothing was created at the dangling link's target.
    outcome.linkStillDangles = lstat((dir + "/out.bin").c_str(), &status_) == 0 && S_ISLNK(status_.st_mode) &&
                               access((dir + "/nowhere.bin").c_str(), F_OK) != 0;
    return outcome;
}

// Returns one outcome per case at the same index, with an empty one for cases not meant for Linux,
// because main pairs the two lists by index.
std::vector<Outcome> runOnLinux(const std::vector<Case>& cases, const std::string& program,
                                const std::vector<std::string>& launcher)
{
    char base[] = "/tmp/varuroru-e2e-XXXXXX";
    // mkdtemp writes the chosen name over the X's, so base has to be a writable array.
    if (mkdtemp(base) == nullptr) throw std::runtime_error("mkdtemp failed");
    std::vector<Outcome> outcomes;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::string dir = std::string(base) + "/" + std::to_string(i);
        makeDirectory(dir);
        outcomes.push_back(cases[i].builds & onLinux ? runCase(cases[i], program, launcher, dir, mostWrittenOnLinux)
                                                     : Outcome{});
    }
    std::error_code error;
    // A failed cleanup is only reported, and the outcomes still count.
    std::filesystem::remove_all(base, error);
    if (error) std::cerr << "could not remove " << base << ": " << error.message() << "\n";
    return outcomes;
}

namespace {

// Compares one outcome with the case, and tallies it.
void check(const Case& c, const Outcome& o, Builds build)
{
    std::vector<std::string> faults;
    std::string out = build == onLinux ? c.out : build == onDos ? dosOutput(c) : untracedOutput(c);
    if (o.out != out) faults.push_back("standard output\n    got      " + hex(o.out) + "\n    expected " + hex(out));
    if (o.exit != c.exit)
        faults.push_back("exit code " + std::to_string(o.exit) + ", expected " + std::to_string(c.exit));
    // The DOS runner captures no standard error, so there is nothing to compare.
    if (build != onDos && o.err != c.err)
        faults.push_back("standard error\n    got      " + hex(o.err) + "\n    expected " + hex(c.err));
    if (mentions(c, "{out}")) {
        // Both sides are optional: a missing file differs from an empty one.
        if (o.file != c.file)
            faults.push_back("dump file\n    got      " + (o.file ? hex(*o.file) : "(none)") + "\n    expected " +
                             (c.file ? hex(*c.file) : "(none)"));
        bool link = c.setup == Setup::danglingLink || c.setup == Setup::loopingLink;
        if (link && build == onLinux && !o.linkStillDangles) faults.push_back("the link was followed or removed");
    }
    if (!o.strays.empty()) faults.push_back("left behind: " + o.strays);
    // A case is tallied once, however many faults it has.
    if (faults.empty()) return tally::pass();
    std::string what = c.name;
    for (const std::string& fault : faults) what += "\n  " + fault;
    tally::fail(what);
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::cerr << "usage: e2e linux <program> [launcher word...] | e2e dos <VARURORU.COM> <dosbox launcher> | "
                     "e2e windows <varuroru.exe> <wine>\n";
        return 2;
    }
    std::string mode = argv[1];
    std::vector<Case> cases = allCases(VARURORU_VERSION, VARURORU_HOMEPAGE);
    // An unknown mode counts as Linux here, but main returns below before build is used.
    Builds build = mode == "dos" ? onDos : mode == "windows" ? onWindows : onLinux;
    std::vector<Outcome> outcomes;
    if (mode == "linux") {
        // The child changes directory before the exec, so a relative program path would no longer
        // lead to the program. realpath allocates the result, hence the free below.
        char* program = realpath(argv[2], nullptr);
        if (program == nullptr) {
            std::cerr << "no program at " << argv[2] << "\n";
            return 2;
        }
        outcomes = runOnLinux(cases, program, std::vector<std::string>(argv + 3, argv + argc));
        std::free(program);
    } else if (mode == "dos" && argc == 4) {
        // The DOS part lives in dos_runner.cpp.
        outcomes = runOnDos(cases, argv[2], argv[3]);
        // An empty list means the DOSBox run failed, which runOnDos has already printed; going on
        // would index past its end.
        if (outcomes.empty()) return 1;
    } else if (mode == "windows" && argc == 4) {
        // The Windows part lives in windows_runner.cpp.
        outcomes = runOnWindows(cases, argv[2], argv[3]);
    } else {
        std::cerr << "unknown mode " << mode << "\n";
        return 2;
    }

    std::cout.flush();
    for (std::size_t i = 0; i < cases.size(); ++i)
        if (cases[i].builds & build) check(cases[i], outcomes[i], build);
    return tally::finish(("e2e " + mode).c_str());
}
