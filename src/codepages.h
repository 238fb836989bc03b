// Code page tables.
//
// A table ("lookuptable") is 128 unsigned 16-bit Unicode code points:
// entry i holds the code point of code page byte 128 + i, so byte 0x80 is
// entry 0 and byte 0xFF entry 127. Bytes 0x00..0x7F are ASCII in every code
// page and are never stored. Two rules hold in every table:
//   - U+003F ("?") marks a byte that a Windows code page leaves undefined;
//     it is the only value below U+0080 a table holds;
//   - no code point at or above U+0080 appears twice, so a search for one
//     finds at most one byte.
//
// Only code page 437 is held whole (defaultTable). Every other table is a
// derivation step: an optional base code page, built first, then a short
// list of (byte, code point) writes over it.
#ifndef VARURORU_CODEPAGES_H
#define VARURORU_CODEPAGES_H

#include <cstdint>

constexpr int tableSize = 128;
constexpr int firstTableByte = 0x80;

// The upper half of code page 437. run copies it into its lookuptable at
// the start of every run; loadlookuptable expects to find it there.
extern const std::uint16_t defaultTable[tableSize];

// loadlookuptable's results.
constexpr int tableLoaded = 0;
constexpr int unknownEncid = -1;  // no entry has been written

// Rewrites the table, which must hold defaultTable on entry, into the code
// page named by encid ("437", "775", ..., "kam", "maz", matched exactly).
int loadlookuptable(const char* encid, std::uint16_t* lookuptable);

// One derivation write: lookuptable[byte - 0x80] = codepoint. Packed, 3
// bytes and not 4: the writes are most of the DOS program's tables, and a
// byte of padding each would be some 500 bytes of its 8,192. Every
// processor the programs run on loads the code point from any address.
struct [[gnu::packed]] TableWrite {
    std::uint8_t byte;
    std::uint16_t codepoint;
};
static_assert(sizeof(TableWrite) == 3, "a derivation write takes no padding");

// One row of the registry: the encid word, the description the list text
// gives it, the encid it is built on (or nullptr for a step over the
// default table) and its writes. The word is held in the row and the
// pointers come first, which packs a row into 20 bytes in the DOS build.
constexpr int longestEncid = 4;
struct CodePage {
    const char* description;
    const char* base;
    const TableWrite* writes;
    std::uint8_t writeCount;
    char encid[longestEncid + 1];
};

// In the order of the list text.
constexpr int codePageCount = 12;
extern const CodePage registry[codePageCount];

#endif
