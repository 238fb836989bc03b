// The Linux build's profile: the settings in which the two builds differ.
#ifndef VARURORU_PROFILE_H
#define VARURORU_PROFILE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <emmintrin.h>

#ifndef VARURORU_TRACE
#define VARURORU_TRACE 1
#endif

namespace profile {

// The reverse conversion traces its escape handling on standard output.
constexpr bool traceEscapes = VARURORU_TRACE != 0;

// The reverse conversion writes code point 13 like any other.
constexpr bool dropCarriageReturn = false;

// An escape formats the code point as the platform's unsigned int, which is
// 32 bits here, so it keeps all of a code point's 21 bits.
using EscapeValue = unsigned int;
static_assert(sizeof(EscapeValue) * 8 >= 21, "escapes hold whole code points");

// A forward-conversion unicodeToken is a long: 64 bits here.
static_assert(sizeof(long) == 8, "the Linux build is LP64");

// Sizes of the program's own input and output buffers.
constexpr std::size_t inputBufferSize = 64 * 1024;
constexpr std::size_t outputBufferSize = 64 * 1024;

// Whether the forward conversion works from buffer to buffer where it can,
// at the price of a few hundred bytes of code.
constexpr bool convertsInBulk = true;

// The forward conversion's table search: the lowest index i of 0..127
// with table[i] == value, or -1. One linear pass with SSE2, which every
// x86-64 processor has, eight entries to a compare. Neither the pass nor
// the choice of the half that holds the entry ends in a branch: where a
// letter stands in the table is as hard to predict as the next letter of
// the text, and a mispredicted branch costs more than the compares left.
inline int firstEntryOf(const std::uint16_t* table, std::uint16_t value)
{
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(value));
    std::uint64_t found[2];
    for (int half = 0; half < 2; ++half) {
        std::uint64_t bits = 0;
        for (int group = 0; group < 4; ++group) {
            const std::uint16_t* entries = table + half * 64 + group * 16;
            __m128i low = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(entries)), wanted);
            __m128i high = _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(entries + 8)), wanted);
            // Packed to bytes of 0xFF or 0, in entry order: the top bits
            // give one bit per entry.
            std::uint64_t mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
            bits |= mask << (group * 16);
        }
        found[half] = bits;
    }
    if ((found[0] | found[1]) == 0) return -1;
    bool inFirstHalf = found[0] != 0;
    std::uint64_t bits = inFirstHalf ? found[0] : found[1];
    return __builtin_ctzll(bits) + (inFirstHalf ? 0 : 64);
}

}  // namespace profile

namespace io {
using Stream = std::FILE;
}

#endif
