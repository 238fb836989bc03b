// The Windows program's entry. Windows hands the command line over in
// UTF-16; the core takes UTF-8 words, made once (entry.h). What a console
// shows of a forward conversion is the profile's hook (profile.h).
#include "entry.h"
#include "varuroru.h"

int wmain(int argc, wchar_t* argv[])
{
    char** words = windows::startRun(argc, argv);
    if (words == nullptr) return windows::exitCommandLineRefused;
    return run(argc, words);
}
