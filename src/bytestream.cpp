#include "bytestream.h"

#include <cstring>

ByteSource sourceOverStream(io::Stream* stream, unsigned char* buffer, std::size_t capacity)
{
    return ByteSource{stream, buffer, capacity, buffer, buffer, false, false};
}

ByteSource sourceOverBytes(const unsigned char* bytes, std::size_t size)
{
    return ByteSource{nullptr, nullptr, 0, bytes, bytes + size, true, false};
}

bool refill(ByteSource& source)
{
    // Once a stream has reported its end it is not read again: a terminal
    // or a pipe could otherwise hand over more after the end was seen.
    if (source.ended) return false;
    std::size_t count = io::read(source.stream, source.buffer, source.capacity);
    if (count < source.capacity) {
        source.ended = true;
        source.failed = io::readFailed(source.stream);
    }
    source.next = source.buffer;
    source.end = source.buffer + count;
    return count > 0;
}

void closeSource(ByteSource& source)
{
    if (source.stream != nullptr) io::close(source.stream);
    source.stream = nullptr;
}

ByteSink sinkOverStream(io::Stream* stream, unsigned char* buffer, std::size_t capacity)
{
    return ByteSink{stream, buffer, capacity, 0, false, false};
}

ByteSink sinkOverBytes(unsigned char* buffer, std::size_t capacity)
{
    return sinkOverStream(nullptr, buffer, capacity);
}

bool flushSink(ByteSink& sink)
{
    if (sink.length > 0) {
        // After a failed write the rest is dropped: a full disk does not
        // become less full, and the run ends with the failure reported.
        if (sink.stream == nullptr || (!sink.failed && !io::write(sink.stream, sink.buffer, sink.length)))
            sink.failed = true;
        sink.holdsOutput = true;
        sink.length = 0;
    }
    return !sink.failed;
}

bool finishSink(ByteSink& sink)
{
    bool written = flushSink(sink);
    bool closed = io::close(sink.stream);
    // A dump that printed nothing leaves standard output no result whose
    // close could fail.
    return sink.holdsOutput ? closed && written : written;
}

void writeBytes(ByteSink& sink, const unsigned char* bytes, std::size_t size)
{
    while (size > 0) {
        if (sink.length == sink.capacity) flushSink(sink);
        std::size_t room = sink.capacity - sink.length;
        std::size_t count = size < room ? size : room;
        std::memcpy(sink.buffer + sink.length, bytes, count);
        sink.length += count;
        bytes += count;
        size -= count;
    }
}

void writeText(ByteSink& sink, const char* text)
{
    writeBytes(sink, reinterpret_cast<const unsigned char*>(text), std::strlen(text));
}

void writeDecimal(ByteSink& sink, long value)
{
    unsigned long magnitude = static_cast<unsigned long>(value);
    if (value < 0) {
        writeByte(sink, '-');
        magnitude = 0ul - magnitude;
    }
    char digits[24];  // enough for 64 bits
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0) writeByte(sink, static_cast<unsigned char>(digits[--count]));
}
