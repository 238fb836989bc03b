// The Windows stream layer's start: what wmain calls before anything else.
#ifndef VARURORU_STANDARD_STREAMS_H
#define VARURORU_STANDARD_STREAMS_H

namespace windows {

// Takes the process's standard output and standard error for
// io::standardOutput and io::standardError, once, before any file is
// opened. A handle the process does not hold becomes a stream whose every
// write fails; a console becomes one that shows UTF-8 as characters.
void takeStandardHandles();

}  // namespace windows

#endif
