// The forward conversion from buffer to buffer, in SSE2 here and in AVX2
// in bulk_avx2.cpp: the table search compares twice as many entries at once
// there. The processor is asked which one it can run.
#include "steps.h"

namespace profile {

void convertSequencesInBulkWithAvx2(ByteSource& input, const std::uint16_t* lookuptable, ByteSink& output);

void convertSequencesInBulk(ByteSource& input, const std::uint16_t* lookuptable, ByteSink& output)
{
    // A test of a word the C runtime filled in at start-up, once for each
    // buffer of input: cheaper than a guarded static, which would pull in
    // the C++ runtime.
    if (__builtin_cpu_supports("avx2"))
        convertSequencesInBulkWithAvx2(input, lookuptable, output);
    else
        convertBufferedSequences(input, lookuptable, output);
}

}  // namespace profile
