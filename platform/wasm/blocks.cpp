// The block converters of the WebAssembly build, in its SIMD: the same
// converters as the AVX2 variants of platform/x86 (platform/simd), in
// their vector steps of 128 bits. Forward, the letter blocks of letter_blocks.h with the
// sequence-at-a-time steps of block_steps.h behind them; reverse, the
// reverse blocks of block_steps.h. The module has no other variant, so
// the choice a conversion makes is always the same.
//
// Only the instructions of the SIMD that every browser with WebAssembly
// SIMD runs, none of relaxed SIMD: the page is one module for every
// browser, and the one shuffle here, i8x16.swizzle, zeroes the bytes its
// control puts out of range, which the packing needs and which relaxed
// SIMD's swizzle leaves to the machine.
#include <cstring>

#include <wasm_simd128.h>

#include "block_steps.h"
#include "blocks.h"
#include "search_wasm.h"

#define VARURORU_LETTER_STEP __attribute__((always_inline))
#include "letter_blocks.h"

namespace blocks {

namespace {

struct WasmSearch {
    const std::uint16_t* table;
    int operator()(std::uint16_t codepoint) const { return search::firstEntryInTableWasm(table, codepoint); }
};

// The mask of 16 bytes' top bits, at place, of a 64-bit mask.
inline std::uint64_t maskAt(v128_t bytes, int place)
{
    return static_cast<std::uint64_t>(wasm_i8x16_bitmask(bytes)) << place;
}

struct WasmReverseBlock {
    static ReverseMasks masksOf(const unsigned char* block)
    {
        const v128_t backslash = wasm_i8x16_splat('\\');
        const v128_t first = wasm_v128_load(block), second = wasm_v128_load(block + 16);
        return {static_cast<unsigned>(maskAt(first, 0) | maskAt(second, 16)),
                static_cast<unsigned>(maskAt(wasm_i8x16_eq(first, backslash), 0) |
                                      maskAt(wasm_i8x16_eq(second, backslash), 16))};
    }
};

// The letter blocks' vector steps: a block in four vectors, the letter
// table in sixteen.
struct WasmSteps {
    struct Block {
        v128_t parts[4];
    };
    struct Table {
        v128_t parts[16];
    };

    template <typename Bytes>
    static std::uint64_t maskOf(const Block& block, Bytes bytes)
    {
        std::uint64_t mask = 0;
        for (int part = 0; part < 4; ++part) mask |= maskAt(bytes(block.parts[part]), 16 * part);
        return mask;
    }

    static Block load(const unsigned char* from)
    {
        Block block;
        for (int part = 0; part < 4; ++part) block.parts[part] = wasm_v128_load(from + 16 * part);
        return block;
    }

    static void store(unsigned char* to, const Block& block)
    {
        for (int part = 0; part < 4; ++part) wasm_v128_store(to + 16 * part, block.parts[part]);
    }

    // As signed bytes the continuation bytes 80..BF are -128..-65, and the
    // leads C2..DF are -62..-33.
    static std::uint64_t highBytes(const Block& block)
    {
        return maskOf(block, [](v128_t bytes) { return bytes; });
    }

    static std::uint64_t continuationBytes(const Block& block)
    {
        return maskOf(block, [](v128_t bytes) { return wasm_i8x16_lt(bytes, wasm_i8x16_splat(-64)); });
    }

    static std::uint64_t twoByteLeads(const Block& block)
    {
        return maskOf(block, [](v128_t bytes) {
            return wasm_v128_and(wasm_i8x16_gt(bytes, wasm_i8x16_splat(-63)), wasm_i8x16_lt(bytes, wasm_i8x16_splat(-32)));
        });
    }

    static std::uint64_t zeroBytes(const unsigned char* bytes)
    {
        return maskOf(load(bytes), [](v128_t part) { return wasm_i8x16_eq(part, wasm_i8x16_splat(0)); });
    }

    static void copySixtyFour(const unsigned char* from, unsigned char* to) { store(to, load(from)); }

    // The 16 bytes at from, the ones kept as the low 16 bits of kept say,
    // packed to to; returns the end of what they fill. Writes 16 bytes.
    static unsigned char* packSixteen(const unsigned char* from, unsigned kept, unsigned char* to)
    {
        const unsigned lowKept = kept & 0xFF, highKept = kept >> 8 & 0xFF;
        std::uint64_t low, high;
        std::memcpy(&low, letters::packControls.places[lowKept], 8);
        std::memcpy(&high, letters::packControls.places[highKept], 8);
        // The high eight take their bytes from the high half; a place of
        // 0x80 stays out of range, where swizzle gives 0.
        const v128_t control = wasm_i8x16_add(wasm_u64x2_make(low, high), wasm_u64x2_make(0, 0x0808080808080808));
        const v128_t packed = wasm_i8x16_swizzle(wasm_v128_load(from), control);
        wasm_v128_store64_lane(to, packed, 0);
        to += __builtin_popcount(lowKept);
        wasm_v128_store64_lane(to, packed, 1);
        return to + __builtin_popcount(highKept);
    }

    static Table loadTable(const search::LetterTable& table)
    {
        Table forms;
        for (int part = 0; part < 16; ++part) forms.parts[part] = wasm_v128_load(table.forms.entries + 8 * part);
        return forms;
    }

    // The bytes of Count letters' forms, each in a 16-bit field of its
    // own, 0 where the table lacks the letter. The forms stand as the AVX2
    // search takes them (arranged_table.h): each quarter's vectors hold
    // its entries 0-7, 16-23, 8-15 and 24-31, so the first and third pack
    // to entries 0-15, the second and fourth to 16-31. Each compare
    // result keeps its entry's byte, and the one entry a form can equal
    // leaves the one byte that is not 0, folded out of the vector.
    template <int Quarters, int Count>
    static std::uint64_t letterBytes(const Table& forms, const search::LetterTable& table,
                                     const std::uint16_t* letterForms)
    {
        std::uint64_t bytes = 0;
        for (int i = 0; i < Count; ++i) {
            const v128_t wanted = wasm_i16x8_splat(static_cast<short>(letterForms[i]));
            v128_t found = wasm_i8x16_splat(0);
            for (int quarter = 0; quarter < Quarters; ++quarter) {
                const v128_t* parts = forms.parts + 4 * quarter;
                const v128_t low = wasm_i8x16_narrow_i16x8(wasm_i16x8_eq(parts[0], wanted), wasm_i16x8_eq(parts[2], wanted));
                const v128_t high = wasm_i8x16_narrow_i16x8(wasm_i16x8_eq(parts[1], wanted), wasm_i16x8_eq(parts[3], wanted));
                found = wasm_v128_or(found, wasm_v128_and(low, wasm_v128_load(table.bytes + 32 * quarter)));
                found = wasm_v128_or(found, wasm_v128_and(high, wasm_v128_load(table.bytes + 32 * quarter + 16)));
            }
            std::uint64_t word = wasm_u64x2_extract_lane(found, 0) | wasm_u64x2_extract_lane(found, 1);
            word |= word >> 32;
            word |= word >> 16;
            word |= word >> 8;
            bytes |= (word & 0xFF) << 16 * i;
        }
        return bytes;
    }
};

void forwardWasm(const profile::BlockTables& tables, const unsigned char*& in, const unsigned char* inEnd,
                 unsigned char*& out, unsigned char* outEnd)
{
    letters::forwardInLetterBlocks<WasmSteps>(tables, WasmSearch{tables.plain}, in, inEnd, out, outEnd);
}

void reverseWasm(const profile::BlockTables& tables, const unsigned char*& in, const unsigned char* inEnd,
                 unsigned char*& out, unsigned char* outEnd)
{
    reverseInBlocks<WasmReverseBlock>(tables.utf8Forms, in, inEnd, out, outEnd);
}

}  // namespace

void prepare(const std::uint16_t* lookuptable, profile::BlockTables& tables)
{
    prepareByteTables(lookuptable, tables);
    search::prepareLetterTable(lookuptable, tables.letters);
    tables.forward = forwardWasm;
    tables.reverse = reverseWasm;
}

}  // namespace blocks
