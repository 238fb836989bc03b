// The Windows stream layer's start: what wmain calls before anything else.
#ifndef VARURORU_WINDOWS_STANDARD_STREAMS_H
#define VARURORU_WINDOWS_STANDARD_STREAMS_H

#include <cstdint>

namespace windows {

// Takes the process's standard output and standard error for
// io::standardOutput and io::standardError, once, before any file is
// opened. A handle the process does not hold becomes a stream whose every
// write fails; a console becomes one that shows UTF-8 as characters.
void takeStandardHandles();

// From now on a console that is standard output takes the bytes written
// to it for the code page whose upper half table holds (codepages.h), and
// shows each as its character. table must last for the run.
void showAsCodePage(const std::uint16_t* table);

}  // namespace windows

#endif
