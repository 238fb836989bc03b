// The AVX2 variants of the block converters, for processors with AVX2,
// BMI1 and POPCNT. Each carries its instruction sets as target
// attributes, and so does every piece inlined into it: no compile flag of
// this file decides what they use, and blocks::prepare picks them only
// where the processor has all three.
//
// Forward, the AVX2 variant goes through the text in blocks of 64 bytes
// made of ASCII and the two-byte letters of European and Cyrillic text,
// up to the first letter the table lacks, and leaves every other block to
// the sequence-at-a-time steps (block_steps.h), which both variants share.
#include <cstring>

#include <immintrin.h>

#include "block_steps.h"
#include "block_variants.h"
#include "search_avx2.h"

namespace blocks {

namespace {

struct Avx2Search {
    const search::ArrangedTable& arranged;
    __attribute__((target("avx2"))) int operator()(std::uint16_t codepoint) const
    {
        return search::firstEntryInArrangedTableAvx2(arranged, codepoint);
    }
};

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

alignas(64) constexpr PackControls packControls = makePackControls();

__attribute__((target("avx2"), always_inline)) inline std::uint64_t maskOf(__m256i first, __m256i second)
{
    return static_cast<std::uint32_t>(_mm256_movemask_epi8(first)) |
           static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(second))) << 32;
}

// The 16 bytes at from, the ones kept as the low 16 bits of kept say,
// packed to to; returns the end of what they fill. Writes 16 bytes.
__attribute__((target("avx2,popcnt"), always_inline)) inline unsigned char* packSixteen(const unsigned char* from,
                                                                                        unsigned kept,
                                                                                        unsigned char* to)
{
    unsigned lowKept = kept & 0xFF, highKept = kept >> 8 & 0xFF;
    __m128i control =
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(packControls.places[lowKept])),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i*>(packControls.places[highKept])));
    // The high eight take their bytes from the high half.
    control = _mm_add_epi8(control, _mm_set_epi64x(0x0808080808080808, 0));
    __m128i packed = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), control);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), packed);
    to += __builtin_popcount(lowKept);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_unpackhi_epi64(packed, packed));
    return to + __builtin_popcount(highKept);
}

// What convertLetterBlock made of a block.
enum class LetterBlock {
    whole,     // converted whole; the next block may follow
    stopped,   // converted up to a letter the table lacks, for the engine
    notLetters // more than ASCII and two-byte letters: left to the steps
};

// The next Count letters of a block, one, two or four, whose leads stand in
// leads, which loses them: each lead's place in letters takes its
// letter's byte, or 0 where the table lacks it. Tells whether the table
// holds them all. A turn with fewer left searches the block's last
// letter again, at last, its place: no branch on how many are left.
template <int Quarters, int Count>
__attribute__((target("avx2,bmi"), always_inline)) inline bool convertLetters(
    const search::TableInRegisters& forms, const search::LetterTable& table, const unsigned char* next,
    std::uint64_t& leads, std::uint64_t last, unsigned char* letters)
{
    static_assert(Count == 1 || Count == 2 || Count == 4, "the sums of up to four letters share one fold");
    unsigned places[Count];
    __m256i all = _mm256_setzero_si256();
    for (int i = 0; i < Count; ++i) {
        places[i] = static_cast<unsigned>(_tzcnt_u64(leads | last));
        leads = _blsr_u64(leads);
        std::uint16_t form;
        std::memcpy(&form, next + places[i], 2);
        // Each letter's sums in a 16-bit field of their own.
        const __m256i sums = search::letterSumsInRegistersAvx2<Quarters>(forms, table, form);
        all = _mm256_or_si256(all, i == 0 ? sums : _mm256_slli_epi64(sums, 16 * i));
    }
    // The four sums of each letter folded into one.
    const __m128i half = _mm_or_si128(_mm256_castsi256_si128(all), _mm256_extracti128_si256(all, 1));
    const auto bytes = static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_or_si128(half, _mm_unpackhi_epi64(half, half))));
    for (int i = 0; i < Count; ++i) letters[places[i]] = static_cast<unsigned char>(bytes >> 16 * i);
    // Every byte the table holds is 80..FF.
    constexpr std::uint64_t held = Count == 4 ? 0x0080008000800080 : Count == 2 ? 0x00800080 : 0x0080;
    return (bytes & held) == held;
}

// 64 bytes from from to to.
__attribute__((target("avx2"), always_inline)) inline void copySixtyFour(const unsigned char* from, unsigned char* to)
{
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), low);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 32), high);
}

// One forward block: the 64 bytes at next, with 64 bytes of room at to;
// spare says that 128 bytes of input stand at next and 128 bytes of room
// at to. A block of ASCII and two-byte letters alone is converted up to
// the first letter the table lacks, moving both pointers, and may have
// stored anywhere in the room; any other block is left as it is, with
// neither pointer moved and nothing stored.
template <int Quarters>
__attribute__((target("avx2,bmi,popcnt"), always_inline)) inline LetterBlock convertLetterBlock(
    const search::TableInRegisters& forms, const search::LetterTable& table, const unsigned char*& next,
    unsigned char*& to, bool spare)
{
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(next));
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(next + 32));
    const std::uint64_t high = maskOf(first, second);
    if (high == 0) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), first);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 32), second);
        next += forwardBlock;
        to += forwardBlock;
        return LetterBlock::whole;
    }
    // As signed bytes the continuation bytes 80..BF are -128..-65, and the
    // leads of U+0080..U+07FF, C2..DF, are -62..-33: C0 and C1, which lead
    // only overlong forms, are not among them.
    const __m256i belowC0 = _mm256_set1_epi8(-64), aboveC1 = _mm256_set1_epi8(-63), belowE0 = _mm256_set1_epi8(-32);
    const std::uint64_t continuations =
        maskOf(_mm256_cmpgt_epi8(belowC0, first), _mm256_cmpgt_epi8(belowC0, second));
    std::uint64_t leads = maskOf(_mm256_and_si256(_mm256_cmpgt_epi8(first, aboveC1), _mm256_cmpgt_epi8(belowE0, first)),
                                 _mm256_and_si256(_mm256_cmpgt_epi8(second, aboveC1), _mm256_cmpgt_epi8(belowE0, second)));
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
    _mm256_store_si256(reinterpret_cast<__m256i*>(letters), first);
    _mm256_store_si256(reinterpret_cast<__m256i*>(letters + 32), second);
    // Blocks of Latin text hold a letter or two: one turn, of one or two.
    // A block whose only lead waits has no letter at all. Other blocks
    // start with a turn of two, in which, in text the code page mostly
    // lacks, the block's first letter is found missing and the rest is
    // not searched; then they go on four letters a turn.
    const std::uint64_t last = leads == 0 ? 0 : std::uint64_t{1} << (63 - __builtin_clzll(leads));
    const auto count = _mm_popcnt_u64(leads);
    const bool few = count <= 2;
    bool held = count == 0 || (count == 1 ? convertLetters<Quarters, 1>(forms, table, next, leads, last, letters)
                                          : convertLetters<Quarters, 2>(forms, table, next, leads, last, letters));
    while (leads != 0 && held) held = convertLetters<Quarters, 4>(forms, table, next, leads, last, letters);
    if (!held) {
        // A letter the table lacks: the block ends before the first, for
        // the engine to escape or drop. Its byte is 0, where every letter
        // found is 80..FF and every lead not searched is still C2..DF.
        const __m256i zero = _mm256_setzero_si256();
        const std::uint64_t missing =
            maskOf(_mm256_cmpeq_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(letters)), zero),
                   _mm256_cmpeq_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(letters + 32)), zero)) &
            letterLeads;
        converted = static_cast<int>(_tzcnt_u64(missing));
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
            copySixtyFour(from, to);
            if (written == 0) break;
            const unsigned place = static_cast<unsigned>(_tzcnt_u64(written));
            written = _blsr_u64(written);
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
            to = packSixteen(letters + 16 * sixteen, static_cast<unsigned>(kept >> 16 * sixteen), to);
    }
    next += converted;
    return converted == forwardBlock - waiting ? LetterBlock::whole : LetterBlock::stopped;
}

struct Avx2ReverseBlock {
    __attribute__((target("avx2"))) static ReverseMasks masksOf(const unsigned char* block)
    {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
        return {static_cast<unsigned>(_mm256_movemask_epi8(bytes)),
                static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\\'))))};
    }
};

}  // namespace

void prepareAvx2(const std::uint16_t* lookuptable, profile::BlockTables& tables)
{
    search::arrangeForAvx2(lookuptable, tables.arranged);
    search::prepareLetterTable(lookuptable, tables.letters);
}

namespace {

// The forward variant over a letter table of Quarters quarters or fewer.
template <int Quarters>
__attribute__((target("avx2,bmi,popcnt"), always_inline)) inline void forwardInBlocks(
    const profile::BlockTables& tables, const unsigned char*& in, const unsigned char* inEnd, unsigned char*& out,
    unsigned char* outEnd)
{
    // The letter table in registers for the whole call, the table of code
    // points in memory for the odd three-byte letter.
    const search::TableInRegisters forms = search::loadArrangedAvx2(tables.letters.forms);
    const Avx2Search searchOne{tables.arranged};
    const unsigned char* next = in;
    unsigned char* to = out;
    for (;;) {
        if (inEnd - next >= forwardBlock && outEnd - to >= forwardBlock) {
            const bool spare = inEnd - next >= 2 * forwardBlock && outEnd - to >= 2 * forwardBlock;
            const LetterBlock block = convertLetterBlock<Quarters>(forms, tables.letters, next, to, spare);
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

}  // namespace

__attribute__((target("avx2,bmi,popcnt"))) void forwardAvx2(const profile::BlockTables& tables,
                                                            const unsigned char*& in, const unsigned char* inEnd,
                                                            unsigned char*& out, unsigned char* outEnd)
{
    // Most code pages hold no more than 96 two-byte letters (866 holds 76,
    // 437 holds 66); the Latin and Windows ones hold up to 106.
    if (tables.letters.quarters <= 3)
        forwardInBlocks<3>(tables, in, inEnd, out, outEnd);
    else
        forwardInBlocks<4>(tables, in, inEnd, out, outEnd);
}

__attribute__((target("avx2,bmi,popcnt"))) void reverseAvx2(const profile::BlockTables& tables,
                                                            const unsigned char*& in, const unsigned char* inEnd,
                                                            unsigned char*& out, unsigned char* outEnd)
{
    reverseInBlocks<Avx2ReverseBlock>(tables.utf8Forms, in, inEnd, out, outEnd);
}

}  // namespace blocks
