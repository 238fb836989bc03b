// The program's own fixed buffers between the streams and the conversions.
// Input is taken a byte at a time from a buffer filled by block reads; output
// is gathered in a buffer written out in blocks. Both read and write strictly
// forwards: nothing is pushed back, nothing is sought.
//
// A source or sink without a stream works on memory alone, which is how the
// tests and fuzzers drive the conversions.
#ifndef VARURORU_BYTESTREAM_H
#define VARURORU_BYTESTREAM_H

#include <cstddef>

#include "streams.h"

// What readByte yields once the input is used up.
constexpr int endOfInput = -1;

struct ByteSource {
    io::Stream* stream;  // nullptr: the bytes from next to end are the whole input
    unsigned char* buffer;
    std::size_t capacity;
    const unsigned char* next;
    const unsigned char* end;
    bool ended;   // the stream has reported its end; it is not read again
    bool failed;  // ... and that end was a read error
};

ByteSource sourceOverStream(io::Stream* stream, unsigned char* buffer, std::size_t capacity);
ByteSource sourceOverBytes(const unsigned char* bytes, std::size_t size);

// Refills an empty buffer; false at the end of the input.
bool refill(ByteSource& source);

// The next byte, 0..255, or endOfInput at the end of the input and after a
// read error, however often it is asked again.
inline int readByte(ByteSource& source)
{
    if (source.next == source.end && !refill(source)) return endOfInput;
    return *source.next++;
}

// Closes the source's stream, if it has one.
void closeSource(ByteSource& source);

struct ByteSink {
    io::Stream* stream;  // nullptr: a full buffer is emptied to take more, and
                         // failed is set: the earlier output is lost
    unsigned char* buffer;
    std::size_t capacity;
    std::size_t length;
    bool failed;       // some output could not be written; it stays set
    bool holdsOutput;  // the stream holds output of the run, so its close
                       // counts: bytes handed to it, or a result (holdResult)
};

ByteSink sinkOverStream(io::Stream* stream, unsigned char* buffer, std::size_t capacity);
ByteSink sinkOverBytes(unsigned char* buffer, std::size_t capacity);

// Writes out and empties the buffer; false once any write has failed.
bool flushSink(ByteSink& sink);

// The end of a sink over a stream: writes out the buffer and closes the
// stream, which every run asks; false once any write has failed, or when
// the close fails of a stream that holds output of the run. Some systems
// (NFS, FUSE, disk quotas) tell a failed write only at the close.
bool finishSink(ByteSink& sink);

// Makes the stream the holder of a result, an empty one too: a conversion
// of nothing has still written its result, and fails where the stream's
// close says it went nowhere (a standard output closed at the start).
inline void holdResult(ByteSink& sink)
{
    sink.holdsOutput = true;
}

inline void writeByte(ByteSink& sink, unsigned char byte)
{
    if (sink.length == sink.capacity) flushSink(sink);
    sink.buffer[sink.length++] = byte;
}

void writeBytes(ByteSink& sink, const unsigned char* bytes, std::size_t size);
void writeText(ByteSink& sink, const char* text);

// value in decimal, a minus sign in front when negative (printf's "%d").
void writeDecimal(ByteSink& sink, long value);

#endif
