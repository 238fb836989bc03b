// The stream operations over the C library's streams.
#include "streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace io {

Stream* openInput(const char* name)
{
    std::FILE* file = std::fopen(name, "rb");
    if (file == nullptr) return nullptr;
    // fopen opens a directory for reading, and reading it then fails; a
    // directory is refused here, like any file that can't be read.
    struct stat status;
    if (fstat(fileno(file), &status) != 0 || S_ISDIR(status.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

Created createNew(const char* name, Stream** stream)
{
    // O_EXCL: the open fails if anything stands at the path, a symbolic
    // link included, which is then not followed.
    int descriptor = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor < 0) return errno == EEXIST ? Created::exists : Created::failed;
    *stream = fdopen(descriptor, "wb");
    if (*stream == nullptr) {
        ::close(descriptor);
        ::unlink(name);
        return Created::failed;
    }
    return Created::created;
}

std::size_t read(Stream* stream, unsigned char* buffer, std::size_t size)
{
    return std::fread(buffer, 1, size, stream);
}

bool readFailed(Stream* stream)
{
    return std::ferror(stream) != 0;
}

bool write(Stream* stream, const unsigned char* bytes, std::size_t size)
{
    return std::fwrite(bytes, 1, size, stream) == size && std::fflush(stream) == 0;
}

bool close(Stream* stream)
{
    return std::fclose(stream) == 0;
}

bool remove(const char* name)
{
    return std::remove(name) == 0;
}

Stream* standardOutput()
{
    return stdout;
}

Stream* standardError()
{
    return stderr;
}

}  // namespace io
