// The stream operations over file descriptors. There is no buffering
// here: the program's ByteSource and ByteSink are the buffers, the way the
// DOS build works over handles. Every call is retried when a signal
// interrupts it (EINTR), and a write the kernel takes in part goes on
// with the rest.
#include "streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

io::Stream standardOutputStream = {STDOUT_FILENO, false, false, true};
io::Stream standardErrorStream = {STDERR_FILENO, false, false, true};

// The program holds at most one file open at a time, the input file or
// the dump file; one slot more keeps that from being counted too closely.
constexpr int fileStreamCount = 2;
io::Stream fileStreams[fileStreamCount];

// A free slot of the pool for a descriptor just opened, or nullptr.
io::Stream* claimStream(int descriptor, bool unnamed)
{
    for (io::Stream& stream : fileStreams) {
        if (!stream.inUse) {
            stream = io::Stream{descriptor, false, unnamed, true};
            return &stream;
        }
    }
    return nullptr;
}

// A FIFO's open waits for the other end, and a signal may cut the wait.
int openRetried(const char* name, int flags, mode_t mode = 0)
{
    int descriptor;
    do {
        descriptor = ::open(name, flags | O_CLOEXEC, mode);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

// The directory that holds name, written into directory: everything before
// the last slash, "/" for a name in the root, "." for a bare name. False
// if it does not fit.
bool directoryOf(const char* name, char* directory, std::size_t size)
{
    const char* slash = std::strrchr(name, '/');
    if (slash == nullptr) {
        std::strcpy(directory, ".");
        return true;
    }
    std::size_t length = slash == name ? 1 : static_cast<std::size_t>(slash - name);
    if (length >= size) return false;
    std::memcpy(directory, name, length);
    directory[length] = '\0';
    return true;
}

// An unnamed file in the directory of name (O_TMPFILE), or -1 with errno
// set. A kernel without O_TMPFILE takes its bits for O_DIRECTORY and says
// EISDIR; a filesystem without it says EOPNOTSUPP.
int openUnnamed(const char* name)
{
    char directory[4096];
    if (!directoryOf(name, directory, sizeof directory)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    return openRetried(directory, O_TMPFILE | O_WRONLY, 0666);
}

// Gives an unnamed file the name. linkat never replaces what stands at a
// path, so a name taken since createNew's test fails with EEXIST.
// /proc/self/fd is the documented way; AT_EMPTY_PATH, for a system
// without /proc, needs a privilege the first does not.
bool linkIntoPlace(int descriptor, const char* name)
{
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", descriptor);
    if (::linkat(AT_FDCWD, path, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno == EEXIST) return false;
    return ::linkat(descriptor, "", AT_FDCWD, name, AT_EMPTY_PATH) == 0;
}

}  // namespace

namespace io {

Stream* openInput(const char* name)
{
    int descriptor = openRetried(name, O_RDONLY);
    if (descriptor < 0) return nullptr;
    // A directory opens for reading, and reading it then fails; it is
    // refused here, like any file that can't be read.
    struct stat status;
    Stream* stream = nullptr;
    if (fstat(descriptor, &status) == 0 && !S_ISDIR(status.st_mode)) stream = claimStream(descriptor, false);
    if (stream == nullptr) ::close(descriptor);
    return stream;
}

Created createNew(const char* name, Stream** stream)
{
    // lstat opens nothing: a FIFO at the path can't make the test wait or
    // lose a writer's data, and a link is not followed.
    struct stat status;
    if (lstat(name, &status) == 0) return Created::exists;
    // An empty name is refused here: it names no file, but its directory
    // would be taken for ".".
    if (errno != ENOENT || name[0] == '\0') return Created::failed;

    bool unnamed = true;
    int descriptor = openUnnamed(name);
    if (descriptor < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
        // No O_TMPFILE here: a named file from the start, which finishNew
        // removes again if it is not whole. O_EXCL refuses anything that
        // came to stand at the path since the test, a link included.
        unnamed = false;
        descriptor = openRetried(name, O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (descriptor < 0 && errno == EEXIST) return Created::exists;
    }
    if (descriptor < 0) return Created::failed;
    *stream = claimStream(descriptor, unnamed);
    if (*stream == nullptr) {
        // Unreachable while the program opens one file at a time; it
        // keeps a file from being left behind if that ever changes.
        ::close(descriptor);
        if (!unnamed) ::unlink(name);
        return Created::failed;
    }
    return Created::created;
}

Created finishNew(Stream* stream, const char* name, bool whole)
{
    stream->inUse = false;
    if (stream->unnamed) {
        // An unnamed file that is not whole, or never gets its name, goes
        // with its descriptor: nothing ever stood at the path.
        Created linked = Created::failed;
        if (whole && linkIntoPlace(stream->descriptor, name))
            linked = Created::created;
        else if (whole && errno == EEXIST)
            linked = Created::exists;
        // A close can still report what the writes could not (NFS does);
        // then the file just named is not whole after all.
        if (::close(stream->descriptor) != 0 && linked == Created::created) {
            ::unlink(name);
            linked = Created::failed;
        }
        return linked;
    }
    whole = ::close(stream->descriptor) == 0 && whole;
    if (whole) return Created::created;
    // A dump that is not whole is no dump: it goes.
    ::unlink(name);
    return Created::failed;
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
    while (size > 0) {
        ssize_t put = ::write(stream->descriptor, bytes, size);
        if (put < 0 && errno == EINTR) continue;
        // No progress at all is a failure too, or the loop would not end.
        if (put <= 0) return false;
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

bool close(Stream* stream)
{
    stream->inUse = false;
    // Not retried on EINTR: Linux has released the descriptor whatever
    // close returns, and a retry could close one opened since.
    return ::close(stream->descriptor) == 0;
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
    return &standardOutputStream;
}

Stream* standardError()
{
    return &standardErrorStream;
}

}  // namespace io
