// The stream operations the program uses, the same in both builds. Each
// build's profile.h defines io::Stream and implements these over its own
// platform: the C library's streams on Linux, int 21h handles on DOS.
//
// Standard output is binary on Linux. On DOS it is a text stream: every
// byte 10 written to it leaves the program as 13 10.
#ifndef VARURORU_STREAMS_H
#define VARURORU_STREAMS_H

#include <cstddef>

#include "profile.h"

namespace io {

enum class Created {
    created,  // a new, empty file, open for binary writing
    exists,   // something already stands at that path; it is left untouched
    failed,   // the file could not be created for any other reason
};

// Opens a file for binary reading. Returns nullptr when it can't be opened
// or names a directory.
Stream* openInput(const char* name);

// Creates a new file for binary writing. The path must not exist yet, and a
// symbolic link there, even a dangling one, is never followed.
Created createNew(const char* name, Stream** stream);

// Reads up to size bytes. A count below size means the end of the input or
// a read error; readFailed tells which.
std::size_t read(Stream* stream, unsigned char* buffer, std::size_t size);
bool readFailed(Stream* stream);

// Writes size bytes; false if not all of them could be written.
bool write(Stream* stream, const unsigned char* bytes, std::size_t size);

// Closes a stream opened by openInput or createNew; false if what it still
// held could not be written out.
bool close(Stream* stream);

// Deletes a file; false if it could not be deleted.
bool remove(const char* name);

Stream* standardOutput();
Stream* standardError();

}  // namespace io

#endif
