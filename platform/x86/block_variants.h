// The variants of the block converters, one for each instruction set, of
// which blocks::prepare picks one for the processor. Declared for the
// tests, which check every variant the processor can run against the
// byte-at-a-time steps, and which may put any of them into the tables.
#ifndef VARURORU_BLOCK_VARIANTS_H
#define VARURORU_BLOCK_VARIANTS_H

#include <cstdint>

#include "blocks.h"

namespace blocks {

// Whether the processor has every extension the AVX2 variants use: AVX2,
// and BMI1 and POPCNT for the masks of their blocks.
bool processorRunsAvx2Variants();

// SSE2, which every x86-64 processor has: the tables it works from (the
// plain table and the UTF-8 forms), and the converters.
void prepareSse2(const std::uint16_t* lookuptable, profile::BlockTables& tables);
ConverterFunction forwardSse2;
ConverterFunction reverseSse2;

// AVX2: the arranged tables, on any processor; the converters only where
// processorRunsAvx2Variants() says so.
void prepareAvx2(const std::uint16_t* lookuptable, profile::BlockTables& tables);
ConverterFunction forwardAvx2;
ConverterFunction reverseAvx2;

}  // namespace blocks

#endif
