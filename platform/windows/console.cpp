// The console's writer: console.h.
#include "console.h"

#include <cstring>

#include "stream_state.h"

namespace windows {

namespace {

// The bytes a write hands to the console at a time.
constexpr std::size_t piece = 4096;

bool writeUnits(HANDLE console, const wchar_t* units, int count)
{
    for (int done = 0; done < count;) {
        DWORD written = 0;
        if (!WriteConsoleW(console, units + done, static_cast<DWORD>(count - done), &written, nullptr) ||
            written == 0)
            return false;
        done += static_cast<int>(written);
    }
    return true;
}

// Writes UTF-8 bytes to a console as characters; a byte that is no part
// of a whole sequence shows as U+FFFD.
bool writeCharacters(HANDLE console, const unsigned char* bytes, std::size_t size)
{
    if (size == 0) return true;
    // Each byte gives at most one UTF-16 unit: four bytes give two.
    wchar_t characters[piece + 3];
    int count = MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(bytes), static_cast<int>(size),
                                    characters, static_cast<int>(sizeof characters / sizeof characters[0]));
    return count > 0 && writeUnits(console, characters, count);
}

// The bytes of a code page, each shown as its character.
bool writeCodePage(io::Stream* stream, const unsigned char* bytes, std::size_t size)
{
    wchar_t characters[piece];
    while (size > 0) {
        std::size_t taken = size < piece ? size : piece;
        widenCodePage(bytes, taken, stream->codePage, characters);
        if (!writeUnits(stream->handle, characters, static_cast<int>(taken))) return false;
        bytes += taken;
        size -= taken;
    }
    return true;
}

}  // namespace

// UTF-8 goes in pieces, each ended before a sequence that it would cut,
// the rest of which comes with the next write.
bool writeConsole(io::Stream* stream, const unsigned char* bytes, std::size_t size)
{
    if (stream->codePage != nullptr) return writeCodePage(stream, bytes, size);
    unsigned char chunk[piece + 3];
    while (size > 0) {
        std::size_t length = stream->pendingLength;
        std::memcpy(chunk, stream->pending, length);
        std::size_t taken = size < piece ? size : piece;
        std::memcpy(chunk + length, bytes, taken);
        length += taken;
        bytes += taken;
        size -= taken;
        std::size_t whole = length - cutOffTail(chunk, length);
        stream->pendingLength = length - whole;
        std::memcpy(stream->pending, chunk + whole, stream->pendingLength);
        if (!writeCharacters(stream->handle, chunk, whole)) return false;
    }
    return true;
}

bool writePending(io::Stream* stream)
{
    bool written = writeCharacters(stream->handle, stream->pending, stream->pendingLength);
    stream->pendingLength = 0;
    return written;
}

}  // namespace windows
