// The lookuptable as the AVX2 searches take it (search_avx2.h): plain data,
// filled on any processor, so that the tables of a conversion can be made
// before the processor is asked what it runs.
#ifndef VARURORU_ARRANGED_TABLE_H
#define VARURORU_ARRANGED_TABLE_H

#include <cstdint>

namespace search {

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

}  // namespace search

#endif
