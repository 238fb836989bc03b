// The forward conversion's table search in SSE2, which every x86-64
// processor has and WebAssembly's SIMD provides as well: the lowest index
// i of 0..127 with table[i] == value, or notInTable.
//
// It is one linear pass that compares many entries at once: the entries'
// compare results, packed to one bit each, make two 64-bit masks, the
// lowest set bit of which is the entry. No branch depends on where the
// entry stands: that is as hard to predict as the next letter of the text,
// and a mispredicted branch costs more than the compares it saves.
#ifndef VARURORU_SEARCH_SSE2_H
#define VARURORU_SEARCH_SSE2_H

#include <cstdint>

#include <emmintrin.h>

#include "search_result.h"

namespace search {

// Over the table as it is.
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

}  // namespace search

#endif
