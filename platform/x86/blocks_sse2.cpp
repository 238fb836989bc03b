// The SSE2 variants of the block converters, which every x86-64 processor
// runs, and the tables they work from. Nothing here needs more than SSE2.
#include <cstring>

#include "block_steps.h"
#include "block_variants.h"
#include "search_sse2.h"

namespace blocks {

namespace {

struct Sse2Search {
    const std::uint16_t* table;
    int operator()(std::uint16_t codepoint) const { return search::firstEntryInTableSse2(table, codepoint); }
};

struct Sse2ReverseBlock {
    static ReverseMasks masksOf(const unsigned char* block)
    {
        const __m128i backslash = _mm_set1_epi8('\\');
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
        const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16));
        // Each movemask fills the low 16 bits; the second half goes above
        // as unsigned, clear of any sign bit.
        auto mask = [](__m128i bytes) { return static_cast<unsigned>(_mm_movemask_epi8(bytes)); };
        return {mask(first) | mask(second) << 16,
                mask(_mm_cmpeq_epi8(first, backslash)) | mask(_mm_cmpeq_epi8(second, backslash)) << 16};
    }
};

}  // namespace

void prepareSse2(const std::uint16_t* lookuptable, profile::BlockTables& tables)
{
    prepareByteTables(lookuptable, tables);
}

void forwardSse2(const profile::BlockTables& tables, const unsigned char*& in, const unsigned char* inEnd,
                 unsigned char*& out, unsigned char* outEnd)
{
    convertSequences(Sse2Search{tables.plain}, in, inEnd, inEnd, out, outEnd);
}

void reverseSse2(const profile::BlockTables& tables, const unsigned char*& in, const unsigned char* inEnd,
                 unsigned char*& out, unsigned char* outEnd)
{
    reverseInBlocks<Sse2ReverseBlock>(tables.utf8Forms, in, inEnd, out, outEnd);
}

}  // namespace blocks
