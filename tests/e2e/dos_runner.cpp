// The DOS launcher of the end-to-end table: every case meant for DOS runs
// in one DOSBox session, from one generated batch file.
//
// Each case gets a directory of its own, C:\Cnnn, holding the files it
// names under DOS names (IN.TXT, OUT.BIN, ADIR). The batch file runs
// VARURORU.COM there with standard output redirected to STDOUT.TXT and
// records the exit code in EXIT.TXT through an "if errorlevel" ladder, the
// only way a DOS batch file has to tell one.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "cases.h"
#include "runner.h"

namespace fs = std::filesystem;

namespace {

// Exit codes above this are recorded as this: the ladder tests each code
// up to it exactly and the rest as one.
constexpr int highestExactExit = 16;

// One argument word as the DOS command line spells it: quoted when it is
// empty or holds a blank, which the program's start-up splits on. Bytes
// that the batch file or the shell would take for something else can't be
// passed at all.
std::string dosWord(const Case& c, const std::string& word)
{
    bool quote = word.empty();
    for (unsigned char byte : word) {
        if (byte == ' ' || byte == '\t')
            quote = true;
        else if (byte < 0x20 || byte >= 0x7F || byte == '"' || byte == '%' || byte == '<' || byte == '>' ||
                 byte == '|')
            throw std::runtime_error("case \"" + c.name + "\" has a word a DOS command line can't hold");
    }
    return quote ? "\"" + word + "\"" : word;
}

// Puts the files of case c in place in dir under DOS names; returns the
// command line's words after the program name.
std::string prepare(const Case& c, const fs::path& dir)
{
    if (c.setup == Setup::unreadableFile || c.setup == Setup::danglingLink || c.setup == Setup::loopingLink)
        throw std::runtime_error("case \"" + c.name + "\" needs what DOS does not have");
    std::string line;
    for (const std::string& word : prepareCase(c, dir.string(), {"IN.TXT", "OUT.BIN", "ADIR"})) {
        line += ' ';
        line += dosWord(c, word);
    }
    // DOS hands a program at most 126 bytes of command tail.
    if (line.size() > 126) throw std::runtime_error("case \"" + c.name + "\" has too long a command line");
    return line;
}

// The batch lines that record the last exit code in EXIT.TXT. DOSBox
// opens a redirection before it tests the condition, so every line
// appends: the file ends up holding the one line whose test held.
std::string exitLadder()
{
    std::ostringstream ladder;
    ladder << "if not errorlevel 1 echo 0 >> EXIT.TXT\r\n";
    for (int code = 1; code < highestExactExit; ++code)
        ladder << "if errorlevel " << code << " if not errorlevel " << code + 1 << " echo " << code
               << " >> EXIT.TXT\r\n";
    ladder << "if errorlevel " << highestExactExit << " echo " << highestExactExit << " >> EXIT.TXT\r\n";
    return ladder.str();
}

std::string caseDirectory(std::size_t index)
{
    std::ostringstream name;
    name << 'C' << std::setw(3) << std::setfill('0') << index;
    return name.str();
}

int recordedExit(const fs::path& dir)
{
    std::istringstream text(readFile(dir / "EXIT.TXT"));
    int code = -1;
    if (!(text >> code)) return -1;  // no line held: the batch never got there
    return code;
}

}  // namespace

std::vector<Outcome> runOnDos(const std::vector<Case>& cases, const std::string& com, const std::string& launcher)
{
    std::string base = (fs::temp_directory_path() / "varuroru-e2e-dos-XXXXXX").string();
    if (mkdtemp(base.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    fs::copy_file(com, fs::path(base) / "VARURORU.COM");

    std::string batch = "@echo off\r\n";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        if (!(cases[i].builds & onDos)) continue;
        std::string name = caseDirectory(i);
        fs::path dir = fs::path(base) / name;
        fs::create_directory(dir);
        std::string words = prepare(cases[i], dir);
        batch += "cd \\" + name + "\r\n";
        batch += "C:\\VARURORU.COM" + words + " > STDOUT.TXT\r\n";
        batch += exitLadder();
    }
    batch += "cd \\\r\n";
    writeFile(fs::path(base) / "RUN.BAT", batch);

    std::string command = "'" + launcher + "' '" + base + "' RUN.BAT";
    if (std::system(command.c_str()) != 0) {
        std::cout << "FAIL the DOSBox run did not complete; its files are in " << base << "\n";
        return {};
    }

    std::vector<Outcome> outcomes;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        Outcome outcome;
        if (cases[i].builds & onDos) {
            fs::path dir = fs::path(base) / caseDirectory(i);
            outcome.out = readFile(dir / "STDOUT.TXT");
            outcome.exit = recordedExit(dir);
            if (fs::is_regular_file(dir / "OUT.BIN")) outcome.file = readFile(dir / "OUT.BIN");
        }
        outcomes.push_back(outcome);
    }
    fs::remove_all(base);
    return outcomes;
}
