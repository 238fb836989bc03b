// The block converters of the WebAssembly build: the SSE2 variants, the
// only ones it has, so the choice a conversion makes is always the same.
#include "blocks.h"

#include "block_variants.h"

namespace blocks {

void prepare(const std::uint16_t* lookuptable, profile::BlockTables& tables)
{
    prepareSse2(lookuptable, tables);
    tables.forward = forwardSse2;
    tables.reverse = reverseSse2;
}

}  // namespace blocks
