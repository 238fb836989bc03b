// The block converters of the Linux build (blocks.h tells what each takes
// on), in two variants each: SSE2, which every x86-64 processor has, and
// AVX2 with BMI1 and POPCNT. The processor is asked at each call, and the
// answer, not any compile flag, decides which variant runs: the AVX2 ones
// carry their instruction sets as target attributes, and so does every
// piece inlined into them.
//
// Forward, the AVX2 variant goes through the text in blocks of 64 bytes
// made of ASCII and the two-byte letters of European and Cyrillic text
// alone, and leaves every other block to the sequence-at-a-time steps
// below, which both variants share. Reverse, both go in blocks of 32 bytes.
#include "blocks.h"
#include "block_variants.h"

#include <cstddef>
#include <cstring>

#include "search.h"
#include "steps.h"

namespace {

constexpr std::ptrdiff_t forwardBlock = 64;
constexpr std::ptrdiff_t reverseBlock = 32;

// A reverse block writes at most three bytes a byte, and its last UTF-8
// form goes out in an 8-byte store.
constexpr std::ptrdiff_t reverseBlockRoom = reverseBlock * longestUtf8 + 8;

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

// One forward block: the 64 bytes at next, with 64 bytes of room at to.
// Converts it and tells so if it is made of ASCII and two-byte letters
// that the table holds alone; otherwise it has written somewhere in the
// 64 bytes of room, moved neither pointer, and the block is the
// sequence-at-a-time steps' to redo.
__attribute__((target("avx2,bmi,popcnt"), always_inline)) inline bool convertLetterBlock(
    const search::TableInRegisters& pairs, const unsigned char*& next, unsigned char*& to)
{
    const __m256i first = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(next));
    const __m256i second = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(next + 32));
    const std::uint64_t high = maskOf(first, second);
    if (high == 0) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), first);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 32), second);
        next += forwardBlock;
        to += forwardBlock;
        return true;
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
    if ((continuations | leads) != high || continuations != leads << 1) return false;
    const int waiting = static_cast<int>(leads >> 63);
    const std::uint64_t taken = ~std::uint64_t{0} >> waiting;
    leads &= taken;
    const std::uint64_t kept = ~continuations & taken;

    // The block with each lead replaced by its letter's byte, then packed
    // without the continuation bytes: no branch for where the spaces and
    // marks between the letters stand. Two letters a turn, whose searches
    // overlap; an odd letter out is searched twice. Whether the table
    // lacks any letter is asked once, for the whole block.
    alignas(32) unsigned char letters[forwardBlock];
    _mm256_store_si256(reinterpret_cast<__m256i*>(letters), first);
    _mm256_store_si256(reinterpret_cast<__m256i*>(letters + 32), second);
    // Blocks of Latin text hold a letter or two: one turn, and no loop
    // to mispredict. A block whose only lead waits has no letter at all.
    unsigned indexes = 0;
    if (leads != 0) do {
        const unsigned firstPlace = static_cast<unsigned>(_tzcnt_u64(leads));
        leads = _blsr_u64(leads);
        const unsigned secondPlace = leads != 0 ? static_cast<unsigned>(_tzcnt_u64(leads)) : firstPlace;
        leads = _blsr_u64(leads);
        std::uint16_t firstForm, secondForm;
        std::memcpy(&firstForm, next + firstPlace, 2);
        std::memcpy(&secondForm, next + secondPlace, 2);
        const unsigned firstIndex = search::entryOrPastInRegistersAvx2(pairs, firstForm);
        const unsigned secondIndex = search::entryOrPastInRegistersAvx2(pairs, secondForm);
        indexes |= firstIndex | secondIndex;
        letters[firstPlace] = static_cast<unsigned char>(firstTableByte + firstIndex);
        letters[secondPlace] = static_cast<unsigned char>(firstTableByte + secondIndex);
    } while (leads != 0);
    // A letter the table lacks: the steps stop before it, for the engine
    // to escape or drop.
    if (indexes >= 128) return false;
    unsigned char* end = to;
    for (int sixteen = 0; sixteen < 4; ++sixteen)
        end = packSixteen(letters + 16 * sixteen, static_cast<unsigned>(kept >> 16 * sixteen), end);
    next += forwardBlock - waiting;
    to = end;
    return true;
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

struct Sse2ReverseBlock {
    static ReverseMasks masksOf(const unsigned char* block)
    {
        const __m128i backslash = _mm_set1_epi8('\\');
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16));
        return {static_cast<unsigned>(_mm_movemask_epi8(first) | _mm_movemask_epi8(second) << 16),
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(first, backslash)) |
                                      _mm_movemask_epi8(_mm_cmpeq_epi8(second, backslash)) << 16)};
    }
};

struct Avx2ReverseBlock {
    __attribute__((target("avx2"))) static ReverseMasks masksOf(const unsigned char* block)
    {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
        return {static_cast<unsigned>(_mm256_movemask_epi8(bytes)),
                static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\\'))))};
    }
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

}  // namespace

namespace blocks {

bool processorRunsAvx2Variants()
{
    // Tests of words the C runtime filled in at start-up: cheaper than a
    // guarded static, which would pull in the C++ runtime.
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("popcnt");
}

void forwardSse2(const profile::BlockTables& tables, const unsigned char*& in, const unsigned char* inEnd,
                 unsigned char*& out, unsigned char* outEnd)
{
    convertSequences(Sse2Search{tables.plain}, in, inEnd, inEnd, out, outEnd);
}

__attribute__((target("avx2,bmi,popcnt"))) void forwardAvx2(const profile::BlockTables& tables,
                                                            const unsigned char*& in, const unsigned char* inEnd,
                                                            unsigned char*& out, unsigned char* outEnd)
{
    // The table of forms in registers for the whole call, the table of
    // code points in memory for the odd three-byte letter.
    const search::TableInRegisters pairs = search::loadArrangedAvx2(tables.pairs);
    const Avx2Search searchOne{tables.arranged};
    const unsigned char* next = in;
    unsigned char* to = out;
    for (;;) {
        if (inEnd - next >= forwardBlock && outEnd - to >= forwardBlock && convertLetterBlock(pairs, next, to))
            continue;
        if (next == inEnd) break;
        const unsigned char* limit = inEnd - next < forwardBlock ? inEnd : next + forwardBlock;
        if (!convertSequences(searchOne, next, limit, inEnd, to, outEnd)) break;
    }
    in = next;
    out = to;
}

void reverseSse2(const profile::BlockTables& tables, const unsigned char*& in, const unsigned char* inEnd,
                 unsigned char*& out, unsigned char* outEnd)
{
    reverseInBlocks<Sse2ReverseBlock>(tables.utf8Forms, in, inEnd, out, outEnd);
}

__attribute__((target("avx2,bmi,popcnt"))) void reverseAvx2(const profile::BlockTables& tables,
                                                            const unsigned char*& in, const unsigned char* inEnd,
                                                            unsigned char*& out, unsigned char* outEnd)
{
    reverseInBlocks<Avx2ReverseBlock>(tables.utf8Forms, in, inEnd, out, outEnd);
}

void prepare(const std::uint16_t* lookuptable, profile::BlockTables& tables)
{
    std::memcpy(tables.plain, lookuptable, sizeof tables.plain);
    search::arrangeForAvx2(lookuptable, tables.arranged);
    std::uint16_t forms[128];
    for (int i = 0; i < 128; ++i) forms[i] = search::twoByteForm(lookuptable[i]);
    search::arrangeForAvx2(forms, tables.pairs);
    for (int byte = 0; byte < 256; ++byte) {
        unsigned char form[8] = {};
        unsigned char* end = encodeUtf8(form, codepointOf(byte, lookuptable));
        form[7] = static_cast<unsigned char>(end - form);
        std::memcpy(&tables.utf8Forms[byte], form, 8);
    }
}

void forward(const profile::BlockTables& tables, const unsigned char*& in, const unsigned char* inEnd,
             unsigned char*& out, unsigned char* outEnd)
{
    (processorRunsAvx2Variants() ? forwardAvx2 : forwardSse2)(tables, in, inEnd, out, outEnd);
}

void reverse(const profile::BlockTables& tables, const unsigned char*& in, const unsigned char* inEnd,
             unsigned char*& out, unsigned char* outEnd)
{
    (processorRunsAvx2Variants() ? reverseAvx2 : reverseSse2)(tables, in, inEnd, out, outEnd);
}

}  // namespace blocks
