// What a run of one case left behind, and the launchers that run the table.
#ifndef VARURORU_TESTS_E2E_RUNNER_H
#define VARURORU_TESTS_E2E_RUNNER_H

#include <optional>
#include <string>
#include <vector>

#include "cases.h"

struct Outcome {
    std::string out;
    std::string err;
    int exit = -1;
    std::optional<std::string> file;  // what stands at the dump path, if a file
    bool linkStillDangles = false;
    std::string strays;  // Windows: what the run left that the case did not put there
};

// A whole file's bytes (empty when it can't be read).
std::string readFile(const std::string& path);
// Writes bytes as a whole file, or throws.
void writeFile(const std::string& path, const std::string& bytes);

// The names a launcher gives the files of a case.
struct FileNames {
    std::string input;      // {in}, where the case names none of its own
    std::string output;     // {out}
    std::string directory;  // {dir}
};

// Puts the files case c names in place in dir, as its setup says, and
// returns its argument words with the placeholders replaced by their
// names; throws if it can't.
std::vector<std::string> prepareCase(const Case& c, const std::string& dir, const FileNames& names);

// Runs one case in dir, which it prepares: the program with launcher's
// words before it, standard output and error into files there. The run may
// write mostWritten bytes to a file, then dies of SIGXFSZ; the default
// leaves room for what a launcher writes of its own (Wine a registry of
// some MB, should its server have to start).
Outcome runCase(const Case& c, const std::string& program, const std::vector<std::string>& launcher,
                const std::string& dir, unsigned long mostWritten = 64ul << 20);

// Runs every case meant for Linux, each in a directory of its own; the
// outcome of a case not meant for Linux is left empty.
// launcher: words that run the program in turn (an emulator), or none.
std::vector<Outcome> runOnLinux(const std::vector<Case>& cases, const std::string& program,
                                const std::vector<std::string>& launcher);

// Runs every case meant for DOS in one DOSBox session, through the
// launcher script that runs a batch file there; empty if the session
// failed. The outcome of a case not meant for DOS is left empty.
std::vector<Outcome> runOnDos(const std::vector<Case>& cases, const std::string& com, const std::string& launcher);

// Runs every case meant for Windows under Wine, each in a directory of its
// own; the outcome of a case not meant for Windows is left empty.
std::vector<Outcome> runOnWindows(const std::vector<Case>& cases, const std::string& exe, const std::string& wine);

#endif
