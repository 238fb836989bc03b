// The system calls of the Linux stream layer that a signal may cut
// (EINTR) or the kernel may carry out in part, made whole.
#ifndef VARURORU_DESCRIPTORS_H
#define VARURORU_DESCRIPTORS_H

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace descriptors {

// open, always close-on-exec. A FIFO's open waits for the other end, and
// a signal may cut the wait.
inline int openRetried(const char* path, int flags, mode_t mode = 0)
{
    int descriptor;
    do {
        descriptor = ::open(path, flags | O_CLOEXEC, mode);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

// Writes all size bytes; false if they could not all be written.
inline bool writeAll(int descriptor, const unsigned char* bytes, std::size_t size)
{
    while (size > 0) {
        ssize_t put = ::write(descriptor, bytes, size);
        if (put < 0 && errno == EINTR) continue;
        // No progress at all is a failure too, or the loop would not end.
        if (put <= 0) return false;
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace descriptors

#endif
