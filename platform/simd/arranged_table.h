// The lookuptable as the AVX2 searches take it (search_avx2.h): plain data,
// filled on any processor, so that the tables of a conversion can be made
// before the processor is asked what it runs.
#ifndef VARURORU_ARRANGED_TABLE_H
#define VARURORU_ARRANGED_TABLE_H

#include <cstdint>

#include "codepages.h"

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

// Each entry of U+0080..U+07FF as its two-byte UTF-8 form, the lead byte
// low, as a 16-bit load from the text gives it; 0 for every other entry,
// which no such load gives (its lead byte is C2..DF).
inline std::uint16_t twoByteForm(std::uint16_t entry)
{
    if (entry < 0x80 || entry > 0x7FF) return 0;
    return static_cast<std::uint16_t>((0xC0 | entry >> 6) | (0x80 | (entry & 0x3F)) << 8);
}

// The table as the letter blocks of the forward conversion search it: the
// entries a two-byte letter can equal, those of U+0080..U+07FF, alone and
// in table order, as their two-byte forms, arranged for the AVX2 search,
// and the code page byte of each beside it in the order of the entries.
// A pass over them is the pass over the table for such a letter, with the
// entries that can't match it left out: Russian text into 866 compares
// 96 entries a letter, not 128. The places past the forms hold form 0 and
// byte 0. A form the table holds twice keeps its first entry alone, as
// the lowest index wins.
struct LetterTable {
    ArrangedTable forms;
    alignas(32) unsigned char bytes[128];
    int quarters;  // the quarters of 32 places that hold forms, 0..4
};

inline void prepareLetterTable(const std::uint16_t* table, LetterTable& letters)
{
    std::uint16_t forms[128] = {};
    int count = 0;
    for (int i = 0; i < 128; ++i) {
        const std::uint16_t form = twoByteForm(table[i]);
        bool seen = false;
        for (int j = 0; j < count; ++j) seen = seen || forms[j] == form;
        if (form == 0 || seen) continue;
        letters.bytes[count] = static_cast<unsigned char>(firstTableByte + i);
        forms[count++] = form;
    }
    for (int j = count; j < 128; ++j) letters.bytes[j] = 0;
    letters.quarters = (count + 31) / 32;
    arrangeForAvx2(forms, letters.forms);
}

}  // namespace search

#endif
