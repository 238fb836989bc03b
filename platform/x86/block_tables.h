// What the x86 block converters work from, filled once per conversion by
// blocks::prepare, which also picks, once, the variant of each converter
// that the processor runs.
#ifndef VARURORU_BLOCK_TABLES_H
#define VARURORU_BLOCK_TABLES_H

#include <cstdint>

#include "arranged_table.h"

namespace x86 {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a form's length is read from the top byte of its word");

struct BlockTables {
    search::ArrangedTable arranged;  // the lookuptable for the AVX2 search
    search::LetterTable letters;     // ... as the letter blocks search it (arranged_table.h)
    std::uint16_t plain[128];        // ... and as it is, for the SSE2 one
    // Each byte's UTF-8 form in the low bytes and its length in the top
    // byte, as an 8-byte load or store on a little-endian processor (x86
    // and WebAssembly both are) lays them out.
    std::uint64_t utf8Forms[256];
    // The converters of the variant chosen for this processor.
    void (*forward)(const BlockTables& tables, const unsigned char*& in, const unsigned char* inEnd,
                    unsigned char*& out, unsigned char* outEnd);
    void (*reverse)(const BlockTables& tables, const unsigned char*& in, const unsigned char* inEnd,
                    unsigned char*& out, unsigned char* outEnd);
};

}  // namespace x86

#endif
