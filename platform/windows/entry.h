// What each Windows program's wmain does before its run: the standard
// handles taken, and the command line made UTF-8 once, at the edge.
#ifndef VARURORU_ENTRY_H
#define VARURORU_ENTRY_H

namespace windows {

// The command line can't be read at all: the run ends before it looks at
// it, as the DOS program's start-up does when it can't run.
constexpr int exitCommandLineRefused = 5;

// Takes the standard handles (standard_streams.h), then returns the words
// of argv[0..argc) in UTF-8 with a nullptr after them, in storage that
// lasts for the run. nullptr when a word is not valid UTF-16 or there are
// too many: "ERROR: An argument is not valid UTF-16." is then on standard
// error, and wmain returns exitCommandLineRefused.
char** startRun(int argc, wchar_t* argv[]);

}  // namespace windows

#endif
