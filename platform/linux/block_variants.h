// The variants of the block converters, one for each instruction set, which
// blocks::forward and blocks::reverse choose between by asking the
// processor. Declared for the tests, which check every variant the
// processor can run against the byte-at-a-time steps.
#ifndef VARURORU_BLOCK_VARIANTS_H
#define VARURORU_BLOCK_VARIANTS_H

#include "blocks.h"

namespace blocks {

// Whether the processor has every extension the AVX2 variants use: AVX2,
// and BMI1 and POPCNT for the masks of their blocks.
bool processorRunsAvx2Variants();

// SSE2, which every x86-64 processor has.
void forwardSse2(const profile::BlockTables& tables, const unsigned char*& in, const unsigned char* inEnd,
                 unsigned char*& out, unsigned char* outEnd);
void reverseSse2(const profile::BlockTables& tables, const unsigned char*& in, const unsigned char* inEnd,
                 unsigned char*& out, unsigned char* outEnd);

// AVX2: only where processorRunsAvx2Variants() says so.
void forwardAvx2(const profile::BlockTables& tables, const unsigned char*& in, const unsigned char* inEnd,
                 unsigned char*& out, unsigned char* outEnd);
void reverseAvx2(const profile::BlockTables& tables, const unsigned char*& in, const unsigned char* inEnd,
                 unsigned char*& out, unsigned char* outEnd);

}  // namespace blocks

#endif
