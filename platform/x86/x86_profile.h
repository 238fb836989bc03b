// The part of an x86-64 program's profile that the x86 block converters
// decide, the same for every such program: included by its profile.h.
#ifndef VARURORU_X86_PROFILE_H
#define VARURORU_X86_PROFILE_H

#include <cstdint>

#include "block_tables.h"
#include "search_sse2.h"

namespace profile {

// The conversions hand what they can to the x86 block converters (see
// blocks.h), both ways, and they work from these tables.
constexpr bool convertsInBlocks = true;
using BlockTables = blocks::Tables;

// The table search of the byte-at-a-time steps, over the lookuptable as it
// is: the lowest index i of 0..127 with table[i] == value, or -1.
inline int firstEntryOf(const std::uint16_t* table, std::uint16_t value)
{
    return search::firstEntryInTableSse2(table, value);
}

}  // namespace profile

#endif
