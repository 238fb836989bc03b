// The pool of file streams that the stream layer's opens take a slot of:
// the input file's (streams.cpp) and the dump's new file (new_files.cpp).
#ifndef VARURORU_WINDOWS_FILE_STREAMS_H
#define VARURORU_WINDOWS_FILE_STREAMS_H

#include "stream_state.h"

namespace windows {

// A free slot of the file stream pool for handle, now in use and
// otherwise empty, or nullptr if none is free.
io::Stream* claimStream(HANDLE handle);

}  // namespace windows

#endif
