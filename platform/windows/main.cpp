// The Windows program's entry. Windows hands the command line over in
// UTF-16; the core takes UTF-8 words, made once (entry.h).
#include <cstdint>
#include <cstring>

#include "codepages.h"
#include "entry.h"
#include "standard_streams.h"
#include "varuroru.h"

namespace {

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
    char** words = windows::startRun(argc, argv);
    if (words == nullptr) return windows::exitCommandLineRefused;
    showForwardOutputInTarget(argc, words);
    return run(argc, words);
}
