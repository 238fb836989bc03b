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

// The AVX2 search of a letter table (arranged_table.h) whose first
// Quarters quarters are held in registers, for one two-byte form: four
// sums of eight bytes each, of which one holds the code page byte of the
// form's entry and the others 0; all four 0 where the table lacks it.
// Each entry's compare result keeps its byte, and the one entry a form can
// equal leaves the one byte that is not 0: no branch, and no bit to find.
template <int Quarters>
__attribute__((target("avx2"), always_inline)) inline __m256i letterSumsInRegistersAvx2(const TableInRegisters& table,
                                                                                        const LetterTable& letters,
                                                                                        std::uint16_t form)
{
    const __m256i wanted = _mm256_set1_epi16(static_cast<short>(form));
    __m256i found = _mm256_setzero_si256();
    for (int quarter = 0; quarter < Quarters; ++quarter) {
        const __m256i equal = _mm256_packs_epi16(_mm256_cmpeq_epi16(table.parts[2 * quarter], wanted),
                                                 _mm256_cmpeq_epi16(table.parts[2 * quarter + 1], wanted));
        const __m256i bytes = _mm256_load_si256(reinterpret_cast<const __m256i*>(letters.bytes) + quarter);
        found = _mm256_or_si256(found, _mm256_and_si256(equal, bytes));
    }
    return _mm256_sad_epu8(found, _mm256_setzero_si256());
}

}  // namespace search

#endif
