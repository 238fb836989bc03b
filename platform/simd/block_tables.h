// What the block converters work from, filled once per conversion by
// blocks::prepare, which also picks, once, the variant of each converter
// that the processor runs: the one definition for every build that has
// them, x86-64 and WebAssembly alike, whose profiles name it as their
// profile::BlockTables.
#ifndef VARURORU_BLOCK_TABLES_H
#define VARURORU_BLOCK_TABLES_H

#include <cstdint>

#include "arranged_table.h"
#include "block_converter.h"

namespace blocks {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "a form's length is read from the top byte of its word");

struct Tables {
    search::ArrangedTable arranged;  // the lookuptable for the AVX2 search
    search::LetterTable letters;     // ... as the AVX2 letter blocks search it (arranged_table.h)
    std::uint16_t plain[128];        // ... and as it is, for the SSE2 search
    // Each byte's UTF-8 form in the low bytes and its length in the top
    // byte, as an 8-byte load or store on a little-endian processor (x86
    // and WebAssembly both are) lays them out.
    std::uint64_t utf8Forms[256];
    // The converters of the variant chosen for this processor.
    ConverterOver<Tables>* forward;
    ConverterOver<Tables>* reverse;
};

}  // namespace blocks

#endif
