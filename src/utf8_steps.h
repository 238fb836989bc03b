// The steps the conversions are made of, shared by the engine and the
// platforms' block converters: a code page byte's code point, a lead byte,
// and a UTF-8 form.
#ifndef VARURORU_UTF8_STEPS_H
#define VARURORU_UTF8_STEPS_H

#include <cstddef>
#include <cstdint>

#include "codepages.h"
#include "profile_contract.h"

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

#endif
