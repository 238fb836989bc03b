// The DOS program's profile: its settings of the names profile_contract.h
// lists.
//
// The program is a tiny-model .COM: code, data, BSS and stack share one
// 64 KB segment, so every buffer here is counted against that segment.
#ifndef VARURORU_PROFILE_H
#define VARURORU_PROFILE_H

#include <cstddef>
#include <cstdint>

namespace profile {

// No trace: the trace lines are a debugging aid of the Linux program.
constexpr bool traceEscapes = false;

// Standard output turns every LF into CR LF; a CR of the input written as
// well would double the CR of every CR LF line end.
constexpr bool dropCarriageReturn = true;

// An escape formats the code point as DOS's unsigned int, 16 bits, so a
// code point above U+FFFF leaves only its low 16 bits. g++ -m16 has a
// 32-bit int, hence a type of the stated width instead of unsigned int.
using EscapeValue = std::uint16_t;
static_assert(sizeof(EscapeValue) * 8 == 16, "escapes hold the low 16 bits");

// A forward-conversion unicodeToken is a long and must hold 21 bits whole.
static_assert(sizeof(long) == 4, "long is 32 bits, as in a DOS compiler");

// Pointers are 32 bits wide in -m16 code, but every address is an offset
// into the one segment; a size_t count never needs more than 16 bits.
static_assert(sizeof(void*) == 4 && sizeof(std::size_t) == 4, "g++ -m16 code model");

// No test whether the input file is standard output: DOS gives an open
// file no identity, such as an inode, by which two handles could be
// compared. io::inputIsOutput is left undefined and never called.
constexpr bool refusesInputAsOutput = false;

// Sizes of the program's own input and output buffers: a few sectors
// each, which keeps int 21h calls rare without crowding the segment.
constexpr std::size_t inputBufferSize = 4 * 1024;
constexpr std::size_t outputBufferSize = 4 * 1024;
static_assert(inputBufferSize + outputBufferSize <= 16 * 1024, "the buffers leave room in the 64 KB segment");

// Standard output keeps bytes (the text stream touches LF alone): a
// forward conversion's need no telling.
inline void beforeForwardConversion(const std::uint16_t*) {}

// No block converters: both conversions go a byte at a time, which keeps
// the program within the size of a small .COM. The converters that
// blocks.h declares are therefore never defined here; the engine's calls
// to them sit behind this switch and are never compiled.
constexpr bool convertsInBlocks = false;
struct BlockTables {};

// The forward conversion's table search: the lowest index i of 0..127
// with table[i] == value, or -1. The plain linear pass: on a 386 a
// smaller loop is a faster one.
inline int firstEntryOf(const std::uint16_t* table, std::uint16_t value)
{
    for (int i = 0; i < 128; ++i)
        if (table[i] == value) return i;
    return -1;
}

}  // namespace profile

#endif
