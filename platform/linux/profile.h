// The Linux build's profile: the settings in which the two builds differ.
#ifndef VARURORU_PROFILE_H
#define VARURORU_PROFILE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <immintrin.h>

#ifndef VARURORU_TRACE
#define VARURORU_TRACE 1
#endif

struct ByteSource;
struct ByteSink;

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

// The forward conversion from buffer to buffer, in the widest vectors the
// processor has (bulk.cpp).
void convertSequencesInBulk(ByteSource& input, const std::uint16_t* lookuptable, ByteSink& output);

// The forward conversion's table search: the lowest index i of 0..127
// with table[i] == value, or -1. One linear pass that compares many
// entries at once: the entries' compare results, packed to one bit each,
// make two 64-bit masks, the lowest set bit of which is the entry. No
// branch depends on where the entry stands: that is as hard to predict as
// the next letter of the text, and a mispredicted branch costs more than
// the compares it saves.
//
// Internal linkage: bulk_avx2.cpp compiles it for AVX2, every other file
// for SSE2, which every x86-64 processor has.
namespace {

inline int lowestSetBit(std::uint64_t first, std::uint64_t second)
{
    if ((first | second) == 0) return -1;
    bool inFirst = first != 0;
    return __builtin_ctzll(inFirst ? first : second) + (inFirst ? 0 : 64);
}

#ifdef __AVX2__
// The AVX2 search takes the table arranged for it (see arrangeForAvx2).
inline int firstEntryOf(const std::uint16_t* arranged, std::uint16_t value)
{
    const __m256i wanted = _mm256_set1_epi16(static_cast<short>(value));
    std::uint64_t masks[4];
    for (int quarter = 0; quarter < 4; ++quarter) {
        const auto* entries = reinterpret_cast<const __m256i*>(arranged + quarter * 32);
        __m256i first = _mm256_cmpeq_epi16(_mm256_load_si256(entries), wanted);
        __m256i second = _mm256_cmpeq_epi16(_mm256_load_si256(entries + 1), wanted);
        masks[quarter] = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_packs_epi16(first, second)));
    }
    return lowestSetBit(masks[0] | masks[1] << 32, masks[2] | masks[3] << 32);
}

// The pack of two compares works in 128-bit lanes: of the entries in the
// two registers a, b it makes a0-7 b0-7 a8-15 b8-15. With each 32 entries
// loaded as 0-7 16-23 and 8-15 24-31, it makes them in entry order.
inline void arrangeForAvx2(const std::uint16_t* table, std::uint16_t* arranged)
{
    constexpr int from[4] = {0, 16, 8, 24};
    for (int quarter = 0; quarter < 4; ++quarter)
        for (int part = 0; part < 4; ++part)
            for (int i = 0; i < 8; ++i)
                arranged[quarter * 32 + part * 8 + i] = table[quarter * 32 + from[part] + i];
}
#else
inline int firstEntryOf(const std::uint16_t* table, std::uint16_t value)
{
    const __m128i wanted = _mm_set1_epi16(static_cast<short>(value));
    std::uint64_t masks[2] = {0, 0};
    for (int group = 0; group < 8; ++group) {
        const auto* entries = reinterpret_cast<const __m128i*>(table + group * 16);
        __m128i first = _mm_cmpeq_epi16(_mm_loadu_si128(entries), wanted);
        __m128i second = _mm_cmpeq_epi16(_mm_loadu_si128(entries + 1), wanted);
        std::uint64_t mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(first, second)));
        masks[group / 4] |= mask << (group % 4 * 16);
    }
    return lowestSetBit(masks[0], masks[1]);
}
#endif

}  // namespace

}  // namespace profile

namespace io {
using Stream = std::FILE;
}

#endif
