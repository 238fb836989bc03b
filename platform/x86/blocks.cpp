// The x86 block converters' tables, and the one choice of variant a
// conversion makes: the processor is asked once, here, and the engine's
// calls go straight to the converters chosen.
#include "blocks.h"

#include "block_variants.h"

namespace blocks {

bool processorRunsAvx2Variants()
{
    // Tests of words the C runtime filled in at start-up: cheaper than a
    // guarded static, which would pull in the C++ runtime.
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") && __builtin_cpu_supports("popcnt");
}

void prepare(const std::uint16_t* lookuptable, profile::BlockTables& tables)
{
    prepareSse2(lookuptable, tables);
    prepareAvx2(lookuptable, tables);
    const bool avx2 = processorRunsAvx2Variants();
    tables.forward = avx2 ? forwardAvx2 : forwardSse2;
    tables.reverse = avx2 ? reverseAvx2 : reverseSse2;
}

}  // namespace blocks
