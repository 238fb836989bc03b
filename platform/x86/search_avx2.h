// The forward conversion's table searches in AVX2: the lowest index i of
// 0..127 with table[i] == value, or search::notInTable. They work as the
// SSE2 search does (search_sse2.h), a register of 16 entries at a time.
//
// Which instructions a search uses follows from its name alone, never from
// the flags its caller's file is compiled with: each carries its
// instruction set as a target attribute, and may only be called where the
// processor has been asked for AVX2 (blocks.cpp asks, once a conversion).
#ifndef VARURORU_SEARCH_AVX2_H
#define VARURORU_SEARCH_AVX2_H

#include <cstdint>

#include <immintrin.h>

#include "arranged_table.h"
#include "search_sse2.h"

namespace search {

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
