// The Windows program's entry. Windows hands the command line over in
// UTF-16; the core takes UTF-8 words, made here once (arguments.h).
#include <cstdint>
#include <cstring>

#include "arguments.h"
#include "codepages.h"
#include "standard_streams.h"
#include "streams.h"
#include "varuroru.h"

namespace {

// The command line can't be read at all: the run ends before run() looks
// at it, as the DOS program's start-up does when it can't run (exit 5).
constexpr int exitCommandLineRefused = 5;

char* words[windows::maxWords + 1];

// The target code page of a forward conversion, which a console shows
// its output in.
std::uint16_t targetTable[tableSize];

// A forward conversion's output is bytes of the target code page, which a
// console would take for UTF-8 and show as U+FFFD: there it shows each as
// the character it stands for. The command line of one is two words after
// the program's name, the encid first, as run() reads it; with an encid
// run() refuses, the output is its message, ASCII, alike in every page.
void showForwardOutputInTarget(int argc, char* argv[])
{
    if (argc != 3) return;
    std::memcpy(targetTable, defaultTable, sizeof targetTable);
    if (loadlookuptable(argv[1], targetTable) == tableLoaded) windows::showAsCodePage(targetTable);
}

}  // namespace

int wmain(int argc, wchar_t* argv[])
{
    // Before any file is opened, so that no file of the run can stand in
    // for a standard handle the process does not hold.
    windows::takeStandardHandles();

    // A word with an unpaired surrogate has no UTF-8 form: a name made of
    // it with the surrogate replaced or dropped could be another file's.
    if (argc > windows::maxWords || !windows::wordsInUtf8(argc, argv, words)) {
        static constexpr char message[] = "ERROR: An argument is not valid UTF-16.\n";
        io::write(io::standardError(), reinterpret_cast<const unsigned char*>(message), std::strlen(message));
        return exitCommandLineRefused;
    }
    showForwardOutputInTarget(argc, words);
    return run(argc, words);
}
