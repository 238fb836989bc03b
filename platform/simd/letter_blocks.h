// The forward conversion in letter blocks of 64 bytes, one algorithm for
// each instruction set that has the shuffles it needs, AVX2 on x86-64 and
// WebAssembly's SIMD: the variants differ only in their vector steps,
// which each file that includes this header gives as a Steps type, and
// the search of the sequence-at-a-time steps (block_steps.h) that take
// the other blocks.
//
// A block of ASCII and the two-byte letters of European and Cyrillic text
// is converted up to the first letter the table lacks, each letter found
// by a pass over the letter table (arranged_table.h), four letters a
// turn, and is then copied a stretch at a time (a letter or two, as in
// Latin text) or packed without its continuation bytes.
//
// The including file defines VARURORU_LETTER_STEP, the attributes of every
// piece here: always_inline, and its instruction sets as a target
// attribute where its compiler takes them, so that no compile flag of the
// file decides what they use and every piece runs in the instruction set
// of the variant it is inlined into.
#ifndef VARURORU_LETTER_BLOCKS_H
#define VARURORU_LETTER_BLOCKS_H

#ifndef VARURORU_LETTER_STEP
#error "define VARURORU_LETTER_STEP as the attributes of the variant's pieces"
#endif

#include <cstdint>
#include <cstring>

#include "arranged_table.h"
#include "block_steps.h"

namespace blocks {

namespace letters {

// Where the bytes of a forward block go when it is packed eight at a time:
// for each mask of the bytes of eight that stay, their places in order;
// the places beyond are 0x80, which a shuffle makes zero.
struct PackControls {
    unsigned char places[256][8];
};

constexpr PackControls makePackControls()
{
    PackControls controls{};
    for (int kept = 0; kept < 256; ++kept) {
        int count = 0;
        for (int place = 0; place < 8; ++place)
            if ((kept >> place & 1) != 0) controls.places[kept][count++] = static_cast<unsigned char>(place);
        for (; count < 8; ++count) controls.places[kept][count] = 0x80;
    }
    return controls;
}

alignas(64) inline constexpr PackControls packControls = makePackControls();

// What convertLetterBlock made of a block.
enum class LetterBlock {
    whole,     // converted whole; the next block may follow
    stopped,   // converted up to a letter the table lacks, for the engine
    notLetters // more than ASCII and two-byte letters: left to the steps
};

// The next Count letters of a block, one, two or four, whose leads stand
// in leads, which loses them: each lead's place in letters takes its
// letter's byte, or 0 where the table lacks it. Tells whether the table
// holds them all. A turn with fewer left searches the block's last
// letter again, at last, its place: no branch on how many are left.
template <typename Steps, int Quarters, int Count>
VARURORU_LETTER_STEP inline bool convertLetters(const typename Steps::Table& forms, const search::LetterTable& table,
                                                const unsigned char* next, std::uint64_t& leads, std::uint64_t last,
                                                unsigned char* letters)
{
    static_assert(Count == 1 || Count == 2 || Count == 4, "a turn's bytes come back in one word");
    unsigned places[Count];
    std::uint16_t letterForms[Count];
    for (int i = 0; i < Count; ++i) {
        places[i] = static_cast<unsigned>(__builtin_ctzll(leads | last));
        leads &= leads - 1;
        std::memcpy(&letterForms[i], next + places[i], 2);
    }
    const std::uint64_t bytes = Steps::template letterBytes<Quarters, Count>(forms, table, letterForms);
    for (int i = 0; i < Count; ++i) letters[places[i]] = static_cast<unsigned char>(bytes >> 16 * i);
    // Every byte the table holds is 80..FF.
    constexpr std::uint64_t held = Count == 4 ? 0x0080008000800080 : Count == 2 ? 0x00800080 : 0x0080;
    return (bytes & held) == held;
}

// One forward block: the 64 bytes at next, with 64 bytes of room at to;
// spare says that 128 bytes of input stand at next and 128 bytes of room
// at to. A block of ASCII and two-byte letters alone is converted up to
// the first letter the table lacks, moving both pointers, and may have
// stored anywhere in the room; any other block is left as it is, with
// neither pointer moved and nothing stored.
template <typename Steps, int Quarters>
VARURORU_LETTER_STEP inline LetterBlock convertLetterBlock(const typename Steps::Table& forms,
                                                           const search::LetterTable& table,
                                                           const unsigned char*& next, unsigned char*& to, bool spare)
{
    const typename Steps::Block block = Steps::load(next);
    const std::uint64_t high = Steps::highBytes(block);
    if (high == 0) {
        Steps::store(to, block);
        next += forwardBlock;
        to += forwardBlock;
        return LetterBlock::whole;
    }
    // Continuation bytes 80..BF, and the leads of U+0080..U+07FF, C2..DF:
    // C0 and C1, which lead only overlong forms, are not among them.
    const std::uint64_t continuations = Steps::continuationBytes(block);
    std::uint64_t leads = Steps::twoByteLeads(block);
    // Each high byte a lead directly followed by its continuation byte,
    // or a continuation byte directly behind its lead: a continuation
    // byte the engine would take blind, after a lead of three or four
    // bytes, or none at all, makes the block the steps' to redo. A lead
    // in the last place waits for the next block with its continuation.
    if ((continuations | leads) != high || continuations != leads << 1) return LetterBlock::notLetters;
    const int waiting = static_cast<int>(leads >> 63);
    leads &= ~std::uint64_t{0} >> waiting;
    const std::uint64_t letterLeads = leads;
    int converted = forwardBlock - waiting;  // the places converted, from the first

    // The block with each lead replaced by its letter's byte, then packed
    // without the continuation bytes, or copied a stretch at a time: no
    // branch for where the spaces and marks between the letters stand.
    alignas(32) unsigned char letters[forwardBlock];
    Steps::store(letters, block);
    // Blocks of Latin text hold a letter or two: one turn, of one or two.
    // A block whose only lead waits has no letter at all. Other blocks
    // start with a turn of two, in which, in text the code page mostly
    // lacks, the block's first letter is found missing and the rest is
    // not searched; then they go on four letters a turn.
    const std::uint64_t last = leads == 0 ? 0 : std::uint64_t{1} << (63 - __builtin_clzll(leads));
    const int count = __builtin_popcountll(leads);
    const bool few = count <= 2;
    bool held = count == 0 || (count == 1 ? convertLetters<Steps, Quarters, 1>(forms, table, next, leads, last, letters)
                                          : convertLetters<Steps, Quarters, 2>(forms, table, next, leads, last, letters));
    while (leads != 0 && held) held = convertLetters<Steps, Quarters, 4>(forms, table, next, leads, last, letters);
    if (!held) {
        // A letter the table lacks: the block ends before the first, for
        // the engine to escape or drop. Its byte is 0, where every letter
        // found is 80..FF and every lead not searched is still C2..DF.
        const std::uint64_t missing = Steps::zeroBytes(letters) & letterLeads;
        converted = __builtin_ctzll(missing);
    }
    // The places before converted, 0..64, with no branch: whether a lead
    // waits at the block's end is as random as the text, and two blocks
    // of Russian text in five end so.
    const std::uint64_t before =
        ((std::uint64_t{1} << (converted & 63)) - 1) | (std::uint64_t{0} - static_cast<std::uint64_t>(converted >> 6));
    std::uint64_t written = letterLeads & before;
    if (spare && few) {
        // A letter or two, as in most blocks of Latin text: the block
        // copied from the input a stretch at a time, each letter's byte
        // at its place and the stretch behind it moved back over the
        // continuation byte. Two copies of 64 bytes cost less than four
        // shuffles.
        const unsigned char* from = next;
        for (;;) {
            Steps::copySixtyFour(from, to);
            if (written == 0) break;
            const unsigned place = static_cast<unsigned>(__builtin_ctzll(written));
            written &= written - 1;
            to += next + place - from;
            *to++ = letters[place];
            from = next + place + 2;
        }
        to += next + converted - from;
    } else {
        // The places beyond those converted are packed too, as kept by
        // none, which leaves the count of shuffles fixed.
        const std::uint64_t kept = ~continuations & before;
        for (int sixteen = 0; sixteen < 4; ++sixteen)
            to = Steps::packSixteen(letters + 16 * sixteen, static_cast<unsigned>(kept >> 16 * sixteen), to);
    }
    next += converted;
    return converted == forwardBlock - waiting ? LetterBlock::whole : LetterBlock::stopped;
}

// The forward variant over a letter table of Quarters quarters or fewer,
// with Search, a search of the sequence-at-a-time steps, for the blocks of
// other sequences and what is left at the end.
template <typename Steps, int Quarters, typename Search>
VARURORU_LETTER_STEP inline void forwardInQuarters(const profile::BlockTables& tables, const Search& searchOne,
                                                   const unsigned char*& in, const unsigned char* inEnd,
                                                   unsigned char*& out, unsigned char* outEnd)
{
    // The letter table in registers for the whole call.
    const typename Steps::Table forms = Steps::loadTable(tables.letters);
    const unsigned char* next = in;
    unsigned char* to = out;
    for (;;) {
        if (inEnd - next >= forwardBlock && outEnd - to >= forwardBlock) {
            const bool spare = inEnd - next >= 2 * forwardBlock && outEnd - to >= 2 * forwardBlock;
            const LetterBlock block = convertLetterBlock<Steps, Quarters>(forms, tables.letters, next, to, spare);
            if (block == LetterBlock::whole) continue;
            if (block == LetterBlock::stopped) break;
        }
        if (next == inEnd) break;
        const unsigned char* limit = inEnd - next < forwardBlock ? inEnd : next + forwardBlock;
        if (!convertSequences(searchOne, next, limit, inEnd, to, outEnd)) break;
    }
    in = next;
    out = to;
}

// The forward variant of Steps, over as many quarters of the letter table
// as this conversion's table fills. Most code pages hold no more than 96
// two-byte letters (866 holds 76, 437 holds 66), whose pass is a quarter
// shorter; the Latin and Windows ones hold up to 106.
template <typename Steps, typename Search>
VARURORU_LETTER_STEP inline void forwardInLetterBlocks(const profile::BlockTables& tables, const Search& searchOne,
                                                       const unsigned char*& in, const unsigned char* inEnd,
                                                       unsigned char*& out, unsigned char* outEnd)
{
    if (tables.letters.quarters <= 3)
        forwardInQuarters<Steps, 3>(tables, searchOne, in, inEnd, out, outEnd);
    else
        forwardInQuarters<Steps, 4>(tables, searchOne, in, inEnd, out, outEnd);
}

}  // namespace letters

}  // namespace blocks

#endif
