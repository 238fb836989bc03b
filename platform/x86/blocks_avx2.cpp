// The AVX2 variants of the block converters, for processors with AVX2,
// BMI1 and POPCNT. Each carries its instruction sets as target
// attributes, and so does every piece inlined into it: no compile flag of
// this file decides what they use, and blocks::prepare picks them only
// where the processor has all three.
//
// Forward, the AVX2 variant goes through the text in the letter blocks of
// letter_blocks.h, over the vector steps below, and leaves every other
// block to the sequence-at-a-time steps (block_steps.h), which all the
// variants share.
#include <cstring>

#include <immintrin.h>

#include "block_steps.h"
#include "block_variants.h"
#include "search_avx2.h"

#define VARURORU_LETTER_STEP __attribute__((target("avx2,bmi,popcnt"), always_inline))
#include "letter_blocks.h"

namespace blocks {

namespace {

struct Avx2Search {
    const search::ArrangedTable& arranged;
    __attribute__((target("avx2"))) int operator()(std::uint16_t codepoint) const
    {
        return search::firstEntryInArrangedTableAvx2(arranged, codepoint);
    }
};

// The letter blocks' vector steps in AVX2: a block in two registers.
struct Avx2Steps {
    struct Block {
        __m256i first, second;
    };
    using Table = search::TableInRegisters;

    VARURORU_LETTER_STEP static std::uint64_t maskOf(__m256i first, __m256i second)
    {
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(first)) |
               static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(second))) << 32;
    }

    VARURORU_LETTER_STEP static Block load(const unsigned char* from)
    {
        return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)),
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32))};
    }

    VARURORU_LETTER_STEP static void store(unsigned char* to, const Block& block)
    {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), block.first);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 32), block.second);
    }

    // The masks of a block's bytes, one bit a byte in their order. As
    // signed bytes the continuation bytes 80..BF are -128..-65, and the
    // leads C2..DF are -62..-33.
    VARURORU_LETTER_STEP static std::uint64_t highBytes(const Block& block) { return maskOf(block.first, block.second); }

    VARURORU_LETTER_STEP static std::uint64_t continuationBytes(const Block& block)
    {
        const __m256i belowC0 = _mm256_set1_epi8(-64);
        return maskOf(_mm256_cmpgt_epi8(belowC0, block.first), _mm256_cmpgt_epi8(belowC0, block.second));
    }

    VARURORU_LETTER_STEP static std::uint64_t twoByteLeads(const Block& block)
    {
        const __m256i aboveC1 = _mm256_set1_epi8(-63), belowE0 = _mm256_set1_epi8(-32);
        auto leads = [&](__m256i bytes) VARURORU_LETTER_STEP {
            return _mm256_and_si256(_mm256_cmpgt_epi8(bytes, aboveC1), _mm256_cmpgt_epi8(belowE0, bytes));
        };
        return maskOf(leads(block.first), leads(block.second));
    }

    VARURORU_LETTER_STEP static std::uint64_t zeroBytes(const unsigned char* bytes)
    {
        const __m256i zero = _mm256_setzero_si256();
        const Block block = load(bytes);
        return maskOf(_mm256_cmpeq_epi8(block.first, zero), _mm256_cmpeq_epi8(block.second, zero));
    }

    VARURORU_LETTER_STEP static void copySixtyFour(const unsigned char* from, unsigned char* to) { store(to, load(from)); }

    // The 16 bytes at from, the ones kept as the low 16 bits of kept say,
    // packed to to; returns the end of what they fill. Writes 16 bytes.
    VARURORU_LETTER_STEP static unsigned char* packSixteen(const unsigned char* from, unsigned kept, unsigned char* to)
    {
        const unsigned lowKept = kept & 0xFF, highKept = kept >> 8 & 0xFF;
        __m128i control = _mm_unpacklo_epi64(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(letters::packControls.places[lowKept])),
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(letters::packControls.places[highKept])));
        // The high eight take their bytes from the high half.
        control = _mm_add_epi8(control, _mm_set_epi64x(0x0808080808080808, 0));
        const __m128i packed = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)), control);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to), packed);
        to += __builtin_popcount(lowKept);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_unpackhi_epi64(packed, packed));
        return to + __builtin_popcount(highKept);
    }

    VARURORU_LETTER_STEP static Table loadTable(const search::LetterTable& table)
    {
        return search::loadArrangedAvx2(table.forms);
    }

    // The bytes of Count letters' forms, each in a 16-bit field of its
    // own, 0 where the table lacks the letter: the sums of each letter's
    // search side by side, then folded, once for all of them.
    template <int Quarters, int Count>
    VARURORU_LETTER_STEP static std::uint64_t letterBytes(const Table& forms, const search::LetterTable& table,
                                                          const std::uint16_t* letterForms)
    {
        __m256i all = _mm256_setzero_si256();
        for (int i = 0; i < Count; ++i) {
            const __m256i sums = search::letterSumsInRegistersAvx2<Quarters>(forms, table, letterForms[i]);
            all = _mm256_or_si256(all, i == 0 ? sums : _mm256_slli_epi64(sums, 16 * i));
        }
        const __m128i half = _mm_or_si128(_mm256_castsi256_si128(all), _mm256_extracti128_si256(all, 1));
        return static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm_or_si128(half, _mm_unpackhi_epi64(half, half))));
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

}  // namespace

void prepareAvx2(const std::uint16_t* lookuptable, profile::BlockTables& tables)
{
    search::arrangeForAvx2(lookuptable, tables.arranged);
    search::prepareLetterTable(lookuptable, tables.letters);
}

__attribute__((target("avx2,bmi,popcnt"))) void forwardAvx2(const profile::BlockTables& tables,
                                                            const unsigned char*& in, const unsigned char* inEnd,
                                                            unsigned char*& out, unsigned char* outEnd)
{
    // The table of code points in memory for the odd three-byte letter.
    letters::forwardInLetterBlocks<Avx2Steps>(tables, Avx2Search{tables.arranged}, in, inEnd, out, outEnd);
}

__attribute__((target("avx2,bmi,popcnt"))) void reverseAvx2(const profile::BlockTables& tables,
                                                            const unsigned char*& in, const unsigned char* inEnd,
                                                            unsigned char*& out, unsigned char* outEnd)
{
    reverseInBlocks<Avx2ReverseBlock>(tables.utf8Forms, in, inEnd, out, outEnd);
}

}  // namespace blocks
