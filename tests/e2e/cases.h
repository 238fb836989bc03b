// The end-to-end cases: one table, run against every program.
#ifndef VARURORU_TESTS_E2E_CASES_H
#define VARURORU_TESTS_E2E_CASES_H

#include <optional>
#include <string>
#include <vector>

enum Builds : unsigned {
    onLinux = 1,
    onDos = 2,
    onWindows = 4,
    onAll = onLinux | onDos | onWindows,
};

// What stands at the dump path {out} before the run.
enum class Setup {
    nothing,
    file,            // a file holding existingContent
    unreadableFile,  // the same, with no permissions at all
    danglingLink,    // a symbolic link to a path that does not exist
    loopingLink,     // a symbolic link to itself
    directory,
};

inline const std::string existingContent = "existing file, keep me\n";

// Argument words may name these files, which the runner puts in place:
//   {in}   the input file, holding input (or a file named inputName)
//   {out}  the dump path, prepared as setup says
//   {dir}  a directory
struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string input;
    std::string out;  // the Linux program's standard output
    int exit = 0;
    // The DOS program's standard output, where it is not what dosOutput()
    // derives from out.
    std::optional<std::string> dosOut;
    unsigned builds = onAll;
    std::string err;                   // the Linux and Windows programs' standard error
    std::optional<std::string> file;   // what {out} holds after the run
    Setup setup = Setup::nothing;
    std::string inputName;             // a name of its own for {in}
    bool readOnlyInput = false;        // {in} may be read, not written
    std::string stdoutPath;            // Linux, Windows: standard output goes there (/dev/full)
};

// Every case; the help text ends with the release and home page the
// program was built with.
std::vector<Case> allCases(const std::string& version, const std::string& homepage);

// The standard output of a program without the trace: the Linux program's
// less the trace lines of the reverse conversion. The Windows program's.
std::string untracedOutput(const Case& c);

// The DOS program's expected standard output: its text stream writes every
// LF as CR LF; in the reverse conversion it also drops CR and prints no
// trace lines.
std::string dosOutput(const Case& c);

#endif
