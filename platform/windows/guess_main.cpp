// The Windows guesser's entry: the command line made UTF-8 as for
// varuroru.exe (entry.h), its wildcards expanded (wildcards.h), then the
// guesser's run.
#include "entry.h"
#include "guess_cli.h"
#include "wildcards.h"

int wmain(int argc, wchar_t* argv[])
{
    char** words = windows::startRun(argc, argv);
    if (words == nullptr) return windows::exitCommandLineRefused;
    words = windows::expandWildcards(argc, words);
    return runGuess(argc, words);
}
