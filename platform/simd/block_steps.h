// The pieces the block converters of every instruction set share, x86's
// and WebAssembly's, inlined into each variant so that they run in its
// instruction set: the forward conversion a sequence at a time, and the
// reverse conversion in blocks of 32 bytes. blocks.h tells what each
// converter takes on.
//
// They need no vector instructions at all: every target builds them as
// they are, each variant with its own search and reverse masks.
#ifndef VARURORU_BLOCK_STEPS_H
#define VARURORU_BLOCK_STEPS_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "blocks.h"
#include "search_result.h"
#include "utf8_steps.h"

namespace blocks {

constexpr std::ptrdiff_t forwardBlock = 64;
constexpr std::ptrdiff_t reverseBlock = 32;

// A reverse block writes at most three bytes a byte, and its last UTF-8
// form goes out in an 8-byte store.
constexpr std::ptrdiff_t reverseBlockRoom = reverseBlock * longestUtf8 + 8;

// Copies one word of ASCII from next to out, if a whole word of it stands
// before stop; tells whether it did. ASCII stands for itself both ways.
inline bool copyAsciiWord(const unsigned char*& next, const unsigned char* stop, unsigned char*& out)
{
    using Word = std::uint64_t;
    constexpr Word highBits = ~Word{0} / 0xFF * 0x80;
    Word word;
    if (static_cast<std::size_t>(stop - next) < sizeof word) return false;
    std::memcpy(&word, next, sizeof word);
    if ((word & highBits) != 0) return false;
    std::memcpy(out, &word, sizeof word);
    next += sizeof word;
    out += sizeof word;
    return true;
}

inline bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The forward conversion a sequence at a time, with one of the searches,
// which takes a code point and gives the entry's index or
// search::notInTable: the sequences that start before limit, the last of
// which may end beyond it, before inEnd. Tells whether it got to limit;
// it stops short before anything it leaves to the engine, and when out
// is full. Inlined into each caller, so that the search is inlined in
// turn, in the caller's instruction set.
template <typename Search>
__attribute__((always_inline)) inline bool convertSequences(const Search& search, const unsigned char*& next,
                                                            const unsigned char* limit, const unsigned char* inEnd,
                                                            unsigned char*& to, unsigned char* outEnd)
{
    while (next < limit) {
        if (to == outEnd) return false;
        unsigned lead = *next;
        if (lead < 0x80) {
            std::size_t room = static_cast<std::size_t>(outEnd - to);
            std::size_t left = static_cast<std::size_t>(limit - next);
            const unsigned char* stop = next + (left < room ? left : room);
            while (copyAsciiWord(next, stop, to)) {
            }
            while (next != stop && *next < 0x80) *to++ = *next++;
            continue;
        }
        // Two bytes of U+0080..U+07FF (lead bytes C2..DF), the letters of
        // European and Cyrillic text, and three bytes of U+0800..U+FFFF.
        // Overlong forms of ASCII are left to the engine, which maps them
        // without a search.
        std::size_t left = static_cast<std::size_t>(inEnd - next);
        std::uint16_t codepoint;
        std::size_t length;
        if (lead >= 0xC2 && lead <= 0xDF) {
            if (left < 2 || !isContinuation(next[1])) return false;
            codepoint = static_cast<std::uint16_t>((lead & 0x1F) << 6 | (next[1] & 0x3F));
            length = 2;
        } else if ((lead & 0xF0) == 0xE0) {
            if (left < 3 || !isContinuation(next[1]) || !isContinuation(next[2])) return false;
            codepoint = static_cast<std::uint16_t>((lead & 0x0F) << 12 | (next[1] & 0x3F) << 6 | (next[2] & 0x3F));
            if (codepoint < 0x80) return false;
            length = 3;
        } else {
            return false;
        }
        int index = search(codepoint);
        if (index == search::notInTable) return false;
        *to++ = static_cast<unsigned char>(firstTableByte + index);
        next += length;
    }
    return true;
}

// The tables every variant works from: the plain table, and each byte's
// UTF-8 form with its length in the top byte, as an 8-byte load or store
// on a little-endian processor lays them out.
inline void prepareByteTables(const std::uint16_t* lookuptable, profile::BlockTables& tables)
{
    std::memcpy(tables.plain, lookuptable, sizeof tables.plain);
    for (int byte = 0; byte < 256; ++byte) {
        unsigned char form[8] = {};
        unsigned char* end = encodeUtf8(form, codepointOf(byte, lookuptable));
        form[7] = static_cast<unsigned char>(end - form);
        std::memcpy(&tables.utf8Forms[byte], form, 8);
    }
}

// The UTF-8 form of a byte, from utf8Forms, stored in 8 bytes at to;
// returns the end of the form.
inline unsigned char* storeForm(unsigned char* to, std::uint64_t form)
{
    std::memcpy(to, &form, 8);
    return to + (form >> 56);
}

// A reverse block of 32 bytes at next, with reverseBlockRoom at to, that
// is not all ASCII, whose high bytes and backslashes the masks hold.
// Tells whether the conversion goes on with the next block: it stops
// before a backslash.
__attribute__((always_inline)) inline bool convertReverseBlock(const std::uint64_t* forms, unsigned high,
                                                               unsigned backslashes, const unsigned char*& next,
                                                               unsigned char*& to)
{
    if (backslashes != 0) {
        const unsigned char* backslash = next + __builtin_ctz(backslashes);
        while (next != backslash) to = storeForm(to, forms[*next++]);
        return false;
    }
    // One or two high bytes: the block as it is, right up to the first of
    // them, which goes alone; the next block starts behind it.
    const unsigned rest = high & (high - 1);
    if ((rest & (rest - 1)) == 0) {
        std::memcpy(to, next, reverseBlock);
        const int ascii = __builtin_ctz(high);
        next += ascii;
        to = storeForm(to + ascii, forms[*next++]);
        return true;
    }
    // Two forms to a store, the second joined behind the first. The
    // second's length, on its top, is shifted out of the word; the
    // first's stays in the top byte, beyond the six that two forms fill
    // at most, where the next store or the room's slack takes it.
    for (int i = 0; i < reverseBlock; i += 2) {
        const std::uint64_t firstForm = forms[next[i]], secondForm = forms[next[i + 1]];
        const unsigned firstLength = static_cast<unsigned>(firstForm >> 56);
        const std::uint64_t both = firstForm | secondForm << 8 * firstLength;
        std::memcpy(to, &both, 8);
        to += firstLength + (secondForm >> 56);
    }
    next += reverseBlock;
    return true;
}

// The reverse conversion behind the blocks, a byte at a time, each form in
// a 4-byte store.
__attribute__((always_inline)) inline void convertReverseRest(const std::uint64_t* forms, const unsigned char*& next,
                                                              const unsigned char* inEnd, unsigned char*& to,
                                                              unsigned char* outEnd)
{
    while (next != inEnd && outEnd - to >= blocks::reverseRoom && *next != '\\') {
        const std::uint64_t form = forms[*next++];
        std::memcpy(to, &form, 4);
        to += form >> 56;
    }
}

// What a reverse block holds: a bit for each high byte and for each
// backslash, in the order of the bytes.
struct ReverseMasks {
    unsigned high;
    unsigned backslashes;
};

// The reverse conversion in blocks of 32 bytes, whose masks Block tells,
// then a byte at a time for what is left before the input's end, the
// room's or a backslash. Inlined into each variant, in its instruction set.
template <typename Block>
__attribute__((always_inline)) inline void reverseInBlocks(const std::uint64_t* forms, const unsigned char*& in,
                                                           const unsigned char* inEnd, unsigned char*& out,
                                                           unsigned char* outEnd)
{
    const unsigned char* next = in;
    unsigned char* to = out;
    while (inEnd - next >= reverseBlock && outEnd - to >= reverseBlockRoom) {
        const ReverseMasks masks = Block::masksOf(next);
        if ((masks.high | masks.backslashes) == 0) {
            std::memcpy(to, next, reverseBlock);
            next += reverseBlock;
            to += reverseBlock;
        } else if (!convertReverseBlock(forms, masks.high, masks.backslashes, next, to)) {
            break;
        }
    }
    convertReverseRest(forms, next, inEnd, to, outEnd);
    in = next;
    out = to;
}

}  // namespace blocks

#endif
