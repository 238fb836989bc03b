// The stream operations over file descriptors. There is no buffering
// here: the program's ByteSource and ByteSink are the buffers, the way the
// DOS build works over handles. Every call is retried when a signal
// interrupts it (EINTR), and a write the kernel takes in part goes on
// with the rest. A new file is made whole or not at all by new_files.cpp.
#include "streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "descriptor_streams.h"
#include "descriptors.h"
#include "new_files.h"

namespace io {

// A file descriptor with what the stream layer has learnt of it. The
// program's own buffers (bytestream.h) are the only ones: nothing of the
// C library's stdio stands between them and the system calls.
struct Stream {
    int descriptor;
    bool readError;      // a read has failed; the stream reports no more input
    bool closedAtStart;  // a standard descriptor the program found closed
    bool inUse;          // a slot of the file stream pool that holds an open file
    newfiles::NewFile newFile;  // a file of createNew: how it comes to its name
};

}  // namespace io

namespace {

io::Stream standardOutputStream = {STDOUT_FILENO, false, false, true, {}};
io::Stream standardErrorStream = {STDERR_FILENO, false, false, true, {}};

// The program holds at most one file open at a time, the input file or
// the dump file; one slot more keeps that from being counted too closely.
constexpr int fileStreamCount = 2;
io::Stream fileStreams[fileStreamCount];

// A free slot of the pool for a descriptor just opened, or nullptr.
io::Stream* claimStream(int descriptor)
{
    for (io::Stream& stream : fileStreams) {
        if (!stream.inUse) {
            stream = io::Stream{descriptor, false, false, true, {}};
            return &stream;
        }
    }
    return nullptr;
}

// A standard descriptor found closed is taken, before the program opens
// any file, by one through which nothing can be read or written: else the
// input file opened as descriptor 1 would be taken for its own standard
// output, and a dump opened as 2 would receive the error messages. Once,
// at the first call of the stream layer that main makes or that opens.
void holdStandardDescriptors()
{
    static bool held = false;
    if (held) return;
    held = true;
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        // The lowest free number: the one just found closed. The root
        // directory opens wherever the program runs, a chroot included.
        ::open("/", O_PATH | O_CLOEXEC);
        if (descriptor == STDOUT_FILENO) standardOutputStream.closedAtStart = true;
        if (descriptor == STDERR_FILENO) standardErrorStream.closedAtStart = true;
    }
}

}  // namespace

namespace io {

Stream* openInput(const char* name)
{
    holdStandardDescriptors();
    // Without O_NONBLOCK: a FIFO's open waits for its writer, whose text
    // is then read, not an end that came before it.
    int descriptor = descriptors::openRetried(name, O_RDONLY);
    if (descriptor < 0) return nullptr;
    // A directory opens for reading, and reading it then fails; it is
    // refused here, like any file that can't be read.
    struct stat status;
    Stream* stream = nullptr;
    if (fstat(descriptor, &status) == 0 && !S_ISDIR(status.st_mode)) stream = claimStream(descriptor);
    if (stream == nullptr) ::close(descriptor);
    return stream;
}

Created createNew(const char* name, Stream** stream)
{
    holdStandardDescriptors();
    int descriptor = -1;
    newfiles::NewFile file;
    Created made = newfiles::start(name, &descriptor, &file);
    if (made != Created::created) return made;
    *stream = claimStream(descriptor);
    if (*stream == nullptr) {
        // Unreachable while the program opens one file at a time; it
        // keeps a file from being left behind if that ever changes.
        newfiles::finish(descriptor, file, name, false);
        return Created::failed;
    }
    (*stream)->newFile = file;
    return Created::created;
}

Created finishNew(Stream* stream, const char* name, bool whole)
{
    stream->inUse = false;
    return newfiles::finish(stream->descriptor, stream->newFile, name, whole);
}

std::size_t read(Stream* stream, unsigned char* buffer, std::size_t size)
{
    // Until the buffer is full or the end: a pipe or a terminal hands over
    // what it has, which may be less.
    std::size_t total = 0;
    while (total < size && !stream->readError) {
        ssize_t got = ::read(stream->descriptor, buffer + total, size - total);
        if (got > 0) {
            total += static_cast<std::size_t>(got);
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            stream->readError = true;
        }
    }
    return total;
}

bool readFailed(Stream* stream)
{
    return stream->readError;
}

bool write(Stream* stream, const unsigned char* bytes, std::size_t size)
{
    return !stream->closedAtStart && descriptors::writeAll(stream->descriptor, bytes, size);
}

bool close(Stream* stream)
{
    stream->inUse = false;
    // Not retried on EINTR: Linux has released the descriptor whatever
    // close returns, and a retry could close one opened since.
    bool closed = ::close(stream->descriptor) == 0;
    // A standard output that was closed at the start took nothing.
    return closed && !stream->closedAtStart;
}

bool inputIsOutput(Stream* input)
{
    // As cat(1) tells it: the same inode of the same device, standard
    // output a regular file, and input left to read, so that the output
    // would be read back as it is written. A file the shell has just
    // emptied with > is converted: it holds nothing.
    struct stat in, out;
    if (fstat(input->descriptor, &in) != 0 || fstat(standardOutputStream.descriptor, &out) != 0) return false;
    if (!S_ISREG(out.st_mode) || in.st_dev != out.st_dev || in.st_ino != out.st_ino) return false;
    off_t position = ::lseek(input->descriptor, 0, SEEK_CUR);
    return position >= 0 && position < in.st_size;
}

Stream* standardOutput()
{
    holdStandardDescriptors();
    return &standardOutputStream;
}

Stream* standardError()
{
    holdStandardDescriptors();
    return &standardErrorStream;
}

Stream* streamOverDescriptor(int descriptor)
{
    return claimStream(descriptor);
}

}  // namespace io
