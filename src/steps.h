// The steps the conversions are made of: a lead byte, a UTF-8 form, a run
// of ASCII, a table search, and the forward conversion from buffer to
// buffer. They have internal linkage on purpose: a translation unit may be
// compiled for another instruction set (the Linux build compiles the bulk
// step once more for wider vectors), and each must keep its own copies.
#ifndef VARURORU_STEPS_H
#define VARURORU_STEPS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bytestream.h"
#include "codepages.h"
#include "profile.h"
#include "varuroru.h"

namespace {

// The code point of a code page byte.
inline std::uint16_t codepointOf(int byte, const std::uint16_t* lookuptable)
{
    return byte < 0x80 ? static_cast<std::uint16_t>(byte) : lookuptable[byte - firstTableByte];
}

// The first byte of a UTF-8 sequence: sets value to its payload bits and
// returns the number of continuation bytes it announces, or -1 for a byte
// that can't start a sequence (0x80..0xBF, 0xF8..0xFF).
inline int leadByte(int lead, long& value)
{
    if ((lead & 0x80) == 0) {
        value = lead;
        return 0;
    }
    if ((lead & 0xE0) == 0xC0) {
        value = lead & 0x1F;
        return 1;
    }
    if ((lead & 0xF0) == 0xE0) {
        value = lead & 0x0F;
        return 2;
    }
    if ((lead & 0xF8) == 0xF0) {
        value = lead & 0x07;
        return 3;
    }
    return -1;
}

constexpr std::size_t longestSequence = 4;
constexpr std::size_t longestEscape = 8;  // \u1FFFFF
constexpr std::size_t longestUtf8 = 3;    // of a code point up to U+FFFF
static_assert(profile::outputBufferSize >= longestEscape, "an escape fits the output buffer");

// The UTF-8 form of a code point, one to three bytes, written at out;
// returns the end of what it wrote.
inline unsigned char* encodeUtf8(unsigned char* out, std::uint16_t codepoint)
{
    if (codepoint < 0x80) {
        *out++ = static_cast<unsigned char>(codepoint);
    } else if (codepoint < 0x800) {
        *out++ = static_cast<unsigned char>(0xC0 | (codepoint >> 6));
        *out++ = static_cast<unsigned char>(0x80 | (codepoint & 0x3F));
    } else {
        *out++ = static_cast<unsigned char>(0xE0 | (codepoint >> 12));
        *out++ = static_cast<unsigned char>(0x80 | ((codepoint >> 6) & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (codepoint & 0x3F));
    }
    return out;
}

// Copies one word of ASCII from next to out, if a whole word of it stands
// before stop; tells whether it did. ASCII stands for itself in both
// directions.
inline bool copyAsciiWord(const unsigned char*& next, const unsigned char* stop, unsigned char*& out)
{
    using Word = unsigned long;
    constexpr Word highBits = ~Word{0} / 0xFF * 0x80;
    Word word;
    if (static_cast<std::size_t>(stop - next) < sizeof word) return false;
    std::memcpy(&word, next, sizeof word);
    if ((word & highBits) != 0) return false;
    std::memcpy(out, &word, sizeof word);
    next += sizeof word;
    out += sizeof word;
    return true;
}

// Copies the ASCII bytes from next, up to stop, to out, a word at a time
// while it can; returns the end of the run, the first byte of 0x80 or
// above or stop.
inline const unsigned char* copyAscii(const unsigned char* next, const unsigned char* stop, unsigned char*& out)
{
    while (copyAsciiWord(next, stop, out)) {
    }
    while (next != stop && *next < 0x80) *out++ = *next++;
    return next;
}

// The byte that stands for a code point in the table; see unicodeToCodepage.
inline int mapToCodepage(long unicodeToken, const std::uint16_t* lookuptable)
{
    if (unicodeToken < 0x80) return static_cast<int>(unicodeToken);
    // A 16-bit entry never equals a value above 0xFFFF.
    if (unicodeToken <= 0xFFFF) {
        int index = profile::firstEntryOf(lookuptable, static_cast<std::uint16_t>(unicodeToken));
        if (index >= 0) return firstTableByte + index;
    }
    // Dropped only when the table lacks it, wherever it stands in the text.
    if (unicodeToken == 0xFEFF) return writeNothing;
    return writeEscape;
}

// The forward conversion of the sequences at the front of the input buffer,
// from buffer to buffer, for as long as a whole sequence is sure to lie in
// the input buffer and the output buffer has room for the longest escape.
// What is left near the ends of the buffers goes the byte-at-a-time way,
// which gives the same bytes.
inline void convertBufferedSequences(ByteSource& input, const std::uint16_t* lookuptable, ByteSink& output)
{
    const unsigned char* next = input.next;
    const unsigned char* const end = input.end;
    unsigned char* out = output.buffer + output.length;
    unsigned char* const outEnd = output.buffer + output.capacity;
    if (static_cast<std::size_t>(end - next) < longestSequence ||
        static_cast<std::size_t>(outEnd - out) < longestEscape)
        return;
    // The last places a sequence may start and an escape may be written.
    const unsigned char* const lastStart = end - longestSequence;
    unsigned char* const lastOut = outEnd - longestEscape;
    while (next <= lastStart && out <= lastOut) {
        if (*next < 0x80) {
            std::size_t room = static_cast<std::size_t>(outEnd - out);
            std::size_t left = static_cast<std::size_t>(end - next);
            next = copyAscii(next, next + (left < room ? left : room), out);
            continue;
        }
        // Two bytes of U+0080..U+07FF (lead bytes C2..DF), the common case
        // of European letters, are taken apart here; the rest, overlong
        // forms of ASCII among them, as readUnicodeToken does.
        if (static_cast<unsigned>(*next - 0xC2) <= 0xDF - 0xC2) {
            auto unicodeToken = static_cast<std::uint16_t>((*next & 0x1F) << 6 | (next[1] & 0x3F));
            int index = profile::firstEntryOf(lookuptable, unicodeToken);
            if (index >= 0) {
                *out++ = static_cast<unsigned char>(firstTableByte + index);
                next += 2;
                continue;
            }
        }
        long unicodeToken;
        int continuationBytes = leadByte(*next++, unicodeToken);
        if (continuationBytes < 0) {
            *out++ = '?';
            continue;
        }
        for (; continuationBytes > 0; --continuationBytes) unicodeToken = (unicodeToken << 6) | (*next++ & 0x3F);
        int mapped = mapToCodepage(unicodeToken, lookuptable);
        if (mapped >= 0) {
            *out++ = static_cast<unsigned char>(mapped);
        } else if (mapped == writeEscape) {
            output.length = static_cast<std::size_t>(out - output.buffer);
            writeEscapeForm(output, unicodeToken);
            out = output.buffer + output.length;
        }
    }
    output.length = static_cast<std::size_t>(out - output.buffer);
    input.next = next;
}

}  // namespace

#endif
