// What a stream of the Windows stream layer holds, shared by its parts:
// the stream operations (streams.cpp), the console's writer (console.cpp)
// and the dump's new file (new_files.cpp).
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
    // The dump's new file: which of the names beside the dump's it took
    // (new_files.cpp).
    unsigned newFileAttempt;
};

}  // namespace io

#endif
