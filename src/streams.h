// The stream operations the program uses, the same for every front end.
// Each platform's stream layer defines io::Stream and implements these
// over its own system: file descriptors on Linux, int 21h handles on DOS,
// Win32 handles on Windows, calls into the page's script in WebAssembly.
// None buffers: the program's own buffers (bytestream.h) are the only
// ones.
//
// Standard output is binary but on DOS, where it is a text stream: every
// byte 10 written to it leaves the program as 13 10.
#ifndef VARURORU_STREAMS_H
#define VARURORU_STREAMS_H

#include <cstddef>

namespace io {

// An open file or device; what it holds is the stream layer's own.
struct Stream;

enum class Created {
    created,  // createNew: a new, empty file, open for binary writing;
              // finishNew: the file stands whole at its name
    exists,   // something already stands at that path; it is left untouched
    failed,   // the file could not be created (createNew) or could not be
              // written and closed whole (finishNew) for any other reason
};

// Opens a file for binary reading. Returns nullptr when it can't be opened
// or names a directory.
Stream* openInput(const char* name);

// Creates a new file for binary writing. Anything that stands at the path
// refuses it, a symbolic link (even a dangling one), a FIFO or a device
// included, and the test for it opens nothing: nothing there is followed,
// waited for or read. Where the platform can, the new file has no name
// until finishNew gives it one.
Created createNew(const char* name, Stream** stream);

// Ends the writing of a file createNew made, and closes it. When whole is
// true and the close succeeds, the file stands at the name; otherwise
// nothing of it is left there. A name taken meanwhile gives exists.
Created finishNew(Stream* stream, const char* name, bool whole);

// Reads up to size bytes. A count below size means the end of the input or
// a read error; readFailed tells which.
std::size_t read(Stream* stream, unsigned char* buffer, std::size_t size);
bool readFailed(Stream* stream);

// Writes size bytes; false if not all of them could be written.
bool write(Stream* stream, const unsigned char* bytes, std::size_t size);

// Closes a stream opened by openInput, or standard output, which every
// run closes at its end; false if what it still held could not be written
// out, or where the platform knows that what was written went nowhere (a
// standard output closed at the start).
bool close(Stream* stream);

// Whether standard output is a regular file that is this input file, with
// bytes left to read: converting it would read the program's own output.
// Only where the profile says the platform can tell
// (profile::refusesInputAsOutput); undefined elsewhere.
bool inputIsOutput(Stream* input);

Stream* standardOutput();
Stream* standardError();

}  // namespace io

#endif
