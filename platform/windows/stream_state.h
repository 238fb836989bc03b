// What a stream of the Windows stream layer holds, shared by its parts:
// the stream operations (streams.cpp), the console's writer (console.cpp)
// and the dump's new file (new_files.cpp). The only header beside them
// that sees windows.h.
#ifndef VARURORU_WINDOWS_STREAM_STATE_H
#define VARURORU_WINDOWS_STREAM_STATE_H

#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace io {

struct Stream {
    HANDLE handle;   // nullptr: no usable handle; every write fails
    bool readError;  // a read has failed; the stream reports no more input
    bool inUse;      // a slot of the file stream pool that holds an open file
    bool console;    // a console: characters out by WriteConsoleW
    // On a console, the upper half of the code page whose bytes are
    // written, each shown as its character; nullptr: UTF-8 is written.
    const std::uint16_t* codePage;
    // The start of a UTF-8 sequence that the last write to a console cut
    // off, completed by the next one.
    unsigned char pending[3];
    std::size_t pendingLength;
};

}  // namespace io

namespace windows {

// A free slot of the file stream pool for handle, or nullptr if none is.
io::Stream* claimStream(HANDLE handle);

// A UTF-8 name as UTF-16 for the wide API, in nameCapacity units; false
// if it is no valid UTF-8 or too long.
bool wideName(const char* name, wchar_t* wide);

}  // namespace windows

#endif
