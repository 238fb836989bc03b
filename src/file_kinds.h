// What the guesser asks of a platform beyond streams.h: why a file did
// not open. Only the programs that guess files link it.
#ifndef VARURORU_FILE_KINDS_H
#define VARURORU_FILE_KINDS_H

namespace io {

// Whether a directory stands at the path (followed through symbolic links).
bool isDirectory(const char* name);

}  // namespace io

#endif
