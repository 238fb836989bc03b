// What both fuzz targets share: the code page a fuzz input picks, and the
// conversions run on memory alone.
#ifndef VARURORU_FUZZ_COMMON_H
#define VARURORU_FUZZ_COMMON_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bytestream.h"
#include "codepages.h"
#include "engine.h"

// Fuzz inputs are kept to this size; the output buffers have room for the
// most a conversion can write for it (an escape with its trace lines is a
// few hundred bytes per input byte).
constexpr std::size_t maxInput = 4096;
constexpr std::size_t maxOutput = maxInput * 512;

// A fuzz input: its first byte picks one of the twelve code pages, the
// rest is the text. False for an input too short or too long to be one.
inline bool takeInput(const std::uint8_t*& data, std::size_t& size, std::uint16_t* lookuptable, const char*& encid)
{
    if (size < 1 || size > maxInput + 1) return false;
    encid = registry[data[0] % codePageCount].encid;
    std::memcpy(lookuptable, defaultTable, tableSize * sizeof *lookuptable);
    if (loadlookuptable(encid, lookuptable) != tableLoaded) std::abort();
    ++data;
    --size;
    return true;
}

using Conversion = void (*)(ByteSource&, const std::uint16_t*, ByteSink&);

// Runs a conversion over bytes into buffer; returns the length written.
inline std::size_t convert(Conversion conversion, const std::uint16_t* lookuptable, const std::uint8_t* bytes,
                           std::size_t size, unsigned char* buffer)
{
    ByteSource input = sourceOverBytes(bytes, size);
    ByteSink output = sinkOverBytes(buffer, maxOutput);
    conversion(input, lookuptable, output);
    if (output.failed) {
        std::fprintf(stderr, "output of %zu bytes overflowed its buffer\n", size);
        std::abort();
    }
    return output.length;
}

namespace {

// The output buffers of every small size, each ending where this array
// ends, for AddressSanitizer to see a store past it. A global, not a
// static local of an inline function: those it leaves without the guard
// zone behind them.
constexpr std::size_t largestSmallBuffer = 64;
unsigned char smallBuffers[largestSmallBuffer];

// Runs a conversion over bytes into one of the small buffers, of a size
// the input chooses. A buffer without a stream is emptied when it fills
// and the conversion stops, so each size puts the end of the buffer at
// another place in the output: over the inputs, an escape of eight bytes
// (\u1FFFFF) meets it with each number of bytes left. Eight is the least
// room the program's buffers have. One size an input, not every size:
// each conversion prepares its block tables anew, and every size for every
// input would leave the fuzzer a twentieth of its runs.
void convertIntoSmallBuffers(Conversion conversion, const std::uint16_t* lookuptable, const std::uint8_t* bytes,
                             std::size_t size)
{
    std::size_t choice = size;
    for (std::size_t i = 0; i < size; ++i) choice = choice * 31 + bytes[i];
    std::size_t capacity = 8 + choice % (largestSmallBuffer - 7);
    ByteSource input = sourceOverBytes(bytes, size);
    ByteSink output = sinkOverBytes(smallBuffers + largestSmallBuffer - capacity, capacity);
    conversion(input, lookuptable, output);
}

}  // namespace

// Stops the run with the two byte strings in hex when they differ.
inline void expectSame(const char* what, const char* encid, const unsigned char* expected, std::size_t expectedSize,
                       const unsigned char* actual, std::size_t actualSize)
{
    if (expectedSize == actualSize && std::memcmp(expected, actual, actualSize) == 0) return;
    std::fprintf(stderr, "%s, encid %s:\nexpected", what, encid);
    for (std::size_t i = 0; i < expectedSize; ++i) std::fprintf(stderr, " %02X", expected[i]);
    std::fprintf(stderr, "\nactual  ");
    for (std::size_t i = 0; i < actualSize; ++i) std::fprintf(stderr, " %02X", actual[i]);
    std::fprintf(stderr, "\n");
    std::abort();
}

// Converts bytes by one conversion and the result by the other; stops the
// run unless that gives the bytes back.
inline void expectRoundTrip(const char* what, const char* encid, const std::uint16_t* lookuptable, Conversion there,
                            Conversion back, const std::uint8_t* bytes, std::size_t size)
{
    static unsigned char converted[maxOutput];
    static unsigned char restored[maxOutput];
    std::size_t convertedSize = convert(there, lookuptable, bytes, size, converted);
    std::size_t restoredSize = convert(back, lookuptable, converted, convertedSize, restored);
    expectSame(what, encid, bytes, size, restored, restoredSize);
}

#endif
