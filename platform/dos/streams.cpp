// The stream operations over DOS handles: the handle functions, then the
// io:: layer. dos.h tells how the layers fit together.
#include "streams.h"

#include <cstdint>

#include "dos.h"

namespace io {

struct Stream {
    std::uint16_t handle;
    bool textMode;   // each LF leaves as CR LF
    bool readError;  // a read has failed; the stream reports no more input
    bool inUse;      // a slot of the file stream pool that holds an open file
};

}  // namespace io

namespace {

// The handles DOS opens for every program.
constexpr std::uint16_t standardOutputHandle = 1;
constexpr std::uint16_t standardErrorHandle = 2;

io::Stream standardOutputStream = {standardOutputHandle, true, false, true};
io::Stream standardErrorStream = {standardErrorHandle, true, false, true};

// The program holds at most one file open at a time, the input file or
// the dump file (whose existence test opens nothing); one slot more keeps
// that from being counted too closely.
constexpr int fileStreamCount = 2;
io::Stream fileStreams[fileStreamCount];

// --- Handle functions ---------------------------------------------------
//
// A DOS call moves at most 0xFFFF bytes (CX is 16 bits wide), which no
// transfer here reaches: every buffer shares the one segment with the code.

// Writes all size bytes; false if DOS fails or writes fewer (a full disk).
bool writeAll(std::uint16_t handle, const unsigned char* bytes, std::size_t size)
{
    if (size == 0) return true;  // a count of 0 would truncate the file
    std::uint16_t count = static_cast<std::uint16_t>(size);
    return dos::writeHandle(handle, bytes, count) == count;
}

// Writes size bytes with every LF turned into CR LF, gathered into a small
// buffer so that a text of many lines costs few DOS calls.
bool writeTextMode(std::uint16_t handle, const unsigned char* bytes, std::size_t size)
{
    unsigned char translated[256];
    std::size_t length = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (length + 2 > sizeof translated) {
            if (!writeAll(handle, translated, length)) return false;
            length = 0;
        }
        if (bytes[i] == '\n') translated[length++] = '\r';
        translated[length++] = bytes[i];
    }
    return writeAll(handle, translated, length);
}

// Reads until size bytes are in or DOS reports the end, as fread does: a
// device such as CON hands over one line per call. The count read; a
// failed DOS call ends the transfer and sets *failed.
std::size_t readAll(std::uint16_t handle, unsigned char* buffer, std::size_t size, bool* failed)
{
    std::size_t total = 0;
    while (total < size) {
        int got = dos::readHandle(handle, buffer + total, static_cast<std::uint16_t>(size - total));
        if (got == dos::callFailed) {
            *failed = true;
            break;
        }
        if (got == 0) break;
        total += static_cast<std::size_t>(got);
    }
    return total;
}

// A free slot of the pool for a handle DOS has just opened, or nullptr.
io::Stream* claimStream(int handle)
{
    for (io::Stream& stream : fileStreams) {
        if (!stream.inUse) {
            stream = io::Stream{static_cast<std::uint16_t>(handle), false, false, true};
            return &stream;
        }
    }
    return nullptr;
}

}  // namespace

// --- The stream layer -----------------------------------------------------

namespace io {

Stream* openInput(const char* name)
{
    int handle = dos::openForReading(name);
    if (handle == dos::callFailed) return nullptr;
    Stream* stream = claimStream(handle);
    // Unreachable while the program opens one file at a time; it keeps a
    // handle from being lost if that ever changes.
    if (stream == nullptr) dos::closeHandle(static_cast<std::uint16_t>(handle));
    return stream;
}

Created createNew(const char* name, Stream** stream)
{
    std::uint16_t error = 0;
    int handle = dos::createNewFile(name, &error);
    if (handle == dos::callFailed) {
        // DOS refuses a name held by a directory with another error than
        // a name held by a file; both are something in the way.
        bool taken = error == dos::errorFileExists || dos::getAttributes(name) != dos::callFailed;
        return taken ? Created::exists : Created::failed;
    }
    *stream = claimStream(handle);
    if (*stream == nullptr) {
        // As in openInput; the file just made goes again.
        dos::closeHandle(static_cast<std::uint16_t>(handle));
        dos::deleteFile(name);
        return Created::failed;
    }
    return Created::created;
}

std::size_t read(Stream* stream, unsigned char* buffer, std::size_t size)
{
    if (stream->readError) return 0;
    return readAll(stream->handle, buffer, size, &stream->readError);
}

bool readFailed(Stream* stream)
{
    return stream->readError;
}

bool write(Stream* stream, const unsigned char* bytes, std::size_t size)
{
    return stream->textMode ? writeTextMode(stream->handle, bytes, size) : writeAll(stream->handle, bytes, size);
}

bool close(Stream* stream)
{
    stream->inUse = false;
    return dos::closeHandle(stream->handle) != dos::callFailed;
}

Created finishNew(Stream* stream, const char* name, bool whole)
{
    // DOS has no unnamed files: the file has stood at its name since it
    // was created, and goes again if it is not whole.
    if (close(stream) && whole) return Created::created;
    dos::deleteFile(name);
    return Created::failed;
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
