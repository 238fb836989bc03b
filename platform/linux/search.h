// The forward conversion's table searches, one for each instruction set:
// the lowest index i of 0..127 with table[i] == value, or notInTable.
//
// Each is one linear pass that compares many entries at once: the
// entries' compare results, packed to one bit each, make two 64-bit
// masks, the lowest set bit of which is the entry. No branch depends on
// where the entry stands: that is as hard to predict as the next letter
// of the text, and a mispredicted branch costs more than the compares it
// saves.
//
// Which instructions a search uses follows from its name alone, never from
// the flags its caller's file is compiled with: the AVX2 search carries
// its instruction set as a target attribute, and may only be called where
// the processor has been asked for AVX2 (blocks.cpp asks).
#ifndef VARURORU_SEARCH_H
#define VARURORU_SEARCH_H

#include <cstdint>

#include <immintrin.h>

namespace search {

constexpr int notInTable = -1;

inline int lowestSetBit(std::uint64_t first, std::uint64_t second)
{
    if ((first | second) == 0) return notInTable;
    bool inFirst = first != 0;
    return __builtin_ctzll(inFirst ? first : second) + (inFirst ? 0 : 64);
}

// SSE2, which every x86-64 processor has, over the table as it is.
inline int firstEntryInTableSse2(const std::uint16_t* table, std::uint16_t value)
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

// The table as the AVX2 search takes it. The pack of two compares works in
// 128-bit lanes: of the entries in the two registers a, b it makes a0-7
// b0-7 a8-15 b8-15. With each 32 entries loaded as 0-7 16-23 and 8-15
// 24-31, it makes them in entry order.
struct ArrangedTable {
    alignas(32) std::uint16_t entries[128];
};

inline void arrangeForAvx2(const std::uint16_t* table, ArrangedTable& arranged)
{
    constexpr int from[4] = {0, 16, 8, 24};
    for (int quarter = 0; quarter < 4; ++quarter)
        for (int part = 0; part < 4; ++part)
            for (int i = 0; i < 8; ++i)
                arranged.entries[quarter * 32 + part * 8 + i] = table[quarter * 32 + from[part] + i];
}

// AVX2, over the arranged table.
__attribute__((target("avx2"))) inline int firstEntryInArrangedTableAvx2(const ArrangedTable& arranged,
                                                                          std::uint16_t value)
{
    const __m256i wanted = _mm256_set1_epi16(static_cast<short>(value));
    std::uint64_t masks[4];
    for (int quarter = 0; quarter < 4; ++quarter) {
        const auto* entries = reinterpret_cast<const __m256i*>(arranged.entries + quarter * 32);
        __m256i first = _mm256_cmpeq_epi16(_mm256_load_si256(entries), wanted);
        __m256i second = _mm256_cmpeq_epi16(_mm256_load_si256(entries + 1), wanted);
        masks[quarter] = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_packs_epi16(first, second)));
    }
    return lowestSetBit(masks[0] | masks[1] << 32, masks[2] | masks[3] << 32);
}

// The table as the letter blocks of the forward conversion search it: each
// entry of U+0080..U+07FF as its two-byte UTF-8 form, the lead byte low,
// as a 16-bit load from the text gives it; every other entry as 0, which
// no such load gives (its lead byte is C2..DF). An entry and its form
// stand at the same index, so a search of the forms is the search of the
// entries, lowest index first, for the code points of two-byte sequences.
inline std::uint16_t twoByteForm(std::uint16_t entry)
{
    if (entry < 0x80 || entry > 0x7FF) return 0;
    return static_cast<std::uint16_t>((0xC0 | entry >> 6) | (0x80 | (entry & 0x3F)) << 8);
}

// An arranged table in the eight registers that hold it, loaded once for
// many searches.
struct TableInRegisters {
    __m256i parts[8];
};

__attribute__((target("avx2"), always_inline)) inline TableInRegisters loadArrangedAvx2(
    const ArrangedTable& arranged)
{
    TableInRegisters table;
    for (int part = 0; part < 8; ++part)
        table.parts[part] = _mm256_load_si256(reinterpret_cast<const __m256i*>(arranged.entries) + part);
    return table;
}

// The AVX2 search over an arranged table held in registers, for callers
// that check the result later: the index, or 128 where the table lacks
// the value. It needs BMI1, whose tzcnt gives 64 for no bit at all.
__attribute__((target("avx2,bmi"), always_inline)) inline unsigned entryOrPastInRegistersAvx2(
    const TableInRegisters& table, std::uint16_t value)
{
    const __m256i wanted = _mm256_set1_epi16(static_cast<short>(value));
    std::uint64_t masks[4];
    for (int quarter = 0; quarter < 4; ++quarter) {
        __m256i first = _mm256_cmpeq_epi16(table.parts[2 * quarter], wanted);
        __m256i second = _mm256_cmpeq_epi16(table.parts[2 * quarter + 1], wanted);
        masks[quarter] = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_packs_epi16(first, second)));
    }
    unsigned low = static_cast<unsigned>(_tzcnt_u64(masks[0] | masks[1] << 32));
    unsigned high = static_cast<unsigned>(_tzcnt_u64(masks[2] | masks[3] << 32));
    // Entries 64..127 count only where none of 0..63 is equal.
    return low + (high & (0u - (low >> 6)));
}

}  // namespace search

#endif
