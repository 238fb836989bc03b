// The block converters of the Linux build (blocks.h tells what each takes
// on). The forward one searches the table in the widest vectors the
// processor has: the processor is asked at each call, and the answer, not
// any compile flag, decides which search runs.
#include "blocks.h"
#include "block_variants.h"

#include <cstddef>
#include <cstring>

#include "search.h"
#include "steps.h"

namespace {

// Copies one word of ASCII from next to out, if a whole word of it stands
// before stop; tells whether it did. ASCII stands for itself both ways.
inline bool copyAsciiWord(const unsigned char*& next, const unsigned char* stop, unsigned char*& out)
{
    using Word = unsigned long;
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

// The forward conversion with one of the searches, which takes a code
// point and gives the entry's index or search::notInTable. Inlined into
// each caller, so that the search is inlined in turn, in the caller's
// instruction set.
template <typename Search>
__attribute__((always_inline)) inline void forwardWith(const Search& search, const unsigned char*& in,
                                                       const unsigned char* inEnd, unsigned char*& out,
                                                       unsigned char* outEnd)
{
    const unsigned char* next = in;
    unsigned char* to = out;
    while (next != inEnd && to != outEnd) {
        unsigned lead = *next;
        if (lead < 0x80) {
            std::size_t room = static_cast<std::size_t>(outEnd - to);
            std::size_t left = static_cast<std::size_t>(inEnd - next);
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
            if (left < 2 || !isContinuation(next[1])) break;
            codepoint = static_cast<std::uint16_t>((lead & 0x1F) << 6 | (next[1] & 0x3F));
            length = 2;
        } else if ((lead & 0xF0) == 0xE0) {
            if (left < 3 || !isContinuation(next[1]) || !isContinuation(next[2])) break;
            codepoint = static_cast<std::uint16_t>((lead & 0x0F) << 12 | (next[1] & 0x3F) << 6 | (next[2] & 0x3F));
            if (codepoint < 0x80) break;
            length = 3;
        } else {
            break;
        }
        int index = search(codepoint);
        if (index == search::notInTable) break;
        *to++ = static_cast<unsigned char>(firstTableByte + index);
        next += length;
    }
    in = next;
    out = to;
}

struct Sse2Search {
    const std::uint16_t* table;
    int operator()(std::uint16_t codepoint) const { return search::firstEntryInTableSse2(table, codepoint); }
};

struct Avx2Search {
    const search::ArrangedTable& arranged;
    __attribute__((target("avx2"))) int operator()(std::uint16_t codepoint) const
    {
        return search::firstEntryInArrangedTableAvx2(arranged, codepoint);
    }
};

}  // namespace

namespace blocks {

void forwardSse2(const profile::BlockTables& tables, const unsigned char*& in, const unsigned char* inEnd,
                 unsigned char*& out, unsigned char* outEnd)
{
    forwardWith(Sse2Search{tables.plain}, in, inEnd, out, outEnd);
}

__attribute__((target("avx2"))) void forwardAvx2(const profile::BlockTables& tables, const unsigned char*& in,
                                                 const unsigned char* inEnd, unsigned char*& out,
                                                 unsigned char* outEnd)
{
    forwardWith(Avx2Search{tables.arranged}, in, inEnd, out, outEnd);
}

void prepare(const std::uint16_t* lookuptable, profile::BlockTables& tables)
{
    std::memcpy(tables.plain, lookuptable, sizeof tables.plain);
    search::arrangeForAvx2(lookuptable, tables.arranged);
    for (int byte = 0; byte < 256; ++byte) {
        unsigned char* form = tables.utf8Forms[byte];
        unsigned char* end = encodeUtf8(form, codepointOf(byte, lookuptable));
        form[3] = static_cast<unsigned char>(end - form);
    }
}

void forward(const profile::BlockTables& tables, const unsigned char*& in, const unsigned char* inEnd,
             unsigned char*& out, unsigned char* outEnd)
{
    // A test of a word the C runtime filled in at start-up: cheaper than a
    // guarded static, which would pull in the C++ runtime.
    if (__builtin_cpu_supports("avx2"))
        forwardAvx2(tables, in, inEnd, out, outEnd);
    else
        forwardSse2(tables, in, inEnd, out, outEnd);
}

void reverse(const profile::BlockTables& tables, const unsigned char*& in, const unsigned char* inEnd,
             unsigned char*& out, unsigned char* outEnd)
{
    // In stretches that surely fit: ASCII goes a word at a time and every
    // other byte as its whole UTF-8 form, stored with its length as one
    // 4-byte word; neither writes more than three bytes a byte, plus one.
    const unsigned char* next = in;
    unsigned char* to = out;
    while (next != inEnd && outEnd - to >= reverseRoom) {
        std::size_t fits = static_cast<std::size_t>(outEnd - to - 1) / longestUtf8;
        std::size_t left = static_cast<std::size_t>(inEnd - next);
        const unsigned char* stop = next + (left < fits ? left : fits);
        const void* backslash = std::memchr(next, '\\', static_cast<std::size_t>(stop - next));
        if (backslash != nullptr) stop = static_cast<const unsigned char*>(backslash);
        while (next != stop) {
            if (copyAsciiWord(next, stop, to)) continue;
            const unsigned char* form = tables.utf8Forms[*next++];
            std::memcpy(to, form, 4);
            to += form[3];
        }
        if (backslash != nullptr) break;
    }
    in = next;
    out = to;
}

}  // namespace blocks
