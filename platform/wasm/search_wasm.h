// The forward conversion's table search in WebAssembly's SIMD: the lowest
// index i of 0..127 with table[i] == value, or search::notInTable. It is
// the pass of search_sse2.h, in the same vector steps: the compares of
// eight entries at a time, packed to a byte each and to one bit each.
#ifndef VARURORU_SEARCH_WASM_H
#define VARURORU_SEARCH_WASM_H

#include <cstdint>

#include <wasm_simd128.h>

#include "search_result.h"

namespace search {

// Over the table as it is.
inline int firstEntryInTableWasm(const std::uint16_t* table, std::uint16_t value)
{
    const v128_t wanted = wasm_i16x8_splat(static_cast<short>(value));
    std::uint64_t masks[2] = {0, 0};
    for (int group = 0; group < 8; ++group) {
        const v128_t first = wasm_i16x8_eq(wasm_v128_load(table + group * 16), wanted);
        const v128_t second = wasm_i16x8_eq(wasm_v128_load(table + group * 16 + 8), wanted);
        const std::uint64_t mask = wasm_i8x16_bitmask(wasm_i8x16_narrow_i16x8(first, second));
        masks[group / 4] |= mask << (group % 4 * 16);
    }
    return lowestSetBit(masks[0], masks[1]);
}

}  // namespace search

#endif
