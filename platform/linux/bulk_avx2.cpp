// The forward conversion from buffer to buffer, compiled for AVX2 (see
// bulk.cpp). Everything it uses has internal linkage or is called, never
// inlined from another file, so no AVX2 code leaks into the rest of the
// program.
#include "steps.h"

namespace profile {

void convertSequencesInBulkWithAvx2(ByteSource& input, const std::uint16_t* lookuptable, ByteSink& output)
{
    // Every search here takes the arranged table: the loop does not read
    // the table in any other way.
    alignas(32) std::uint16_t arranged[tableSize];
    arrangeForAvx2(lookuptable, arranged);
    convertBufferedSequences(input, arranged, output);
}

}  // namespace profile
