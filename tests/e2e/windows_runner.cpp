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

#include <cstdlib>
#include <filesystem>
#include <iostream>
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
        const Case& c = cases[i];
        fs::path dir = fs::path(base) / std::to_string(i);
        fs::create_directory(dir);
        Outcome outcome = runCase(c, program, {wine}, dir.string());
        // The program says why on standard output or error whenever it
        // ends with 1. Nothing at all with 1 is Wine failing to start it,
        // seen once in some thousands of runs on a machine under load: such
        // a case runs again, once, in a fresh directory, and says so. A
        // fault of the program's own shows again.
        if (outcome.exit == 1 && outcome.out.empty() && outcome.err.empty() && c.stdoutPath.empty() &&
            !(c.exit == 1 && c.out.empty() && c.err.empty())) {
            std::cout << "note: wine ran nothing for \"" << c.name << "\"; running it again\n";
            fs::remove_all(dir);
            fs::create_directory(dir);
            outcome = runCase(c, program, {wine}, dir.string());
        }
        outcome.strays = strays(c, dir);
        outcomes.push_back(outcome);
    }
    fs::remove_all(base);
    return outcomes;
}
