// The stream operations over the calls into the script that runs the
// module (page_calls.h): the input is whatever that script reads for it,
// in the page a slice of the picked file at a time, and standard output
// and error are handed back a buffer at a time. Nothing is buffered here:
// the program's ByteSource and ByteSink are the buffers.
//
// The page writes no files, so no new file can be created.
#include "streams.h"

#include "page_calls.h"

namespace io {

struct Stream {
    int number;      // as varuroru_write takes it; 0 for the input
    bool readError;  // a read has failed; the stream reports no more input
};

}  // namespace io

namespace {

io::Stream inputStream = {0, false};
io::Stream standardOutputStream = {1, false};
io::Stream standardErrorStream = {2, false};

}  // namespace

namespace io {

Stream* openInput(const char* name)
{
    if (varuroru_open_input(name) == 0) return nullptr;
    inputStream.readError = false;
    return &inputStream;
}

Created createNew(const char*, Stream**)
{
    return Created::failed;
}

Created finishNew(Stream*, const char*, bool)
{
    // Unreachable: createNew makes no file.
    return Created::failed;
}

std::size_t read(Stream* stream, unsigned char* buffer, std::size_t size)
{
    if (stream->readError) return 0;
    int count = varuroru_read(buffer, size);
    if (count < 0) {
        stream->readError = true;
        return 0;
    }
    return static_cast<std::size_t>(count);
}

bool readFailed(Stream* stream)
{
    return stream->readError;
}

bool write(Stream* stream, const unsigned char* bytes, std::size_t size)
{
    return varuroru_write(stream->number, bytes, size) != 0;
}

bool close(Stream*)
{
    // Every write has been handed over whole: nothing is left to fail.
    return true;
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
