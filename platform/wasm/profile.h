// The WebAssembly module's profile: its settings of the names
// profile_contract.h lists. It is the page's converter, run in a browser or in
// node, with streams over the page's JavaScript (streams.cpp).
#ifndef VARURORU_PROFILE_H
#define VARURORU_PROFILE_H

#include <cstddef>
#include <cstdint>

#include "../hosted/hosted_profile.h"
#include "block_tables.h"
#include "search_wasm.h"

namespace profile {

// No trace: the page's result is the converted text alone, the bytes the
// Linux program writes when it is built without the trace.
constexpr bool traceEscapes = false;

// A forward-conversion unicodeToken is a long: 32 bits in wasm32, which
// holds the reader's 21 bits and the end of the input, -1.
static_assert(sizeof(long) == 4, "wasm32 has a 32-bit long");

// No test whether the input is standard output: the input is a file the
// page picked, the output its own memory. io::inputIsOutput is left
// undefined and never called.
constexpr bool refusesInputAsOutput = false;

// Sizes of the program's own input and output buffers. Each read of the
// input is a call out to the page's script, which reads a slice of the
// file, and each write hands a chunk back as a Blob; both cost the
// browser more per call than per byte, a 1 MB slice half the time of its
// conversion, a 4 MB one less than a third.
constexpr std::size_t inputBufferSize = 4 * 1024 * 1024;
constexpr std::size_t outputBufferSize = 4 * 1024 * 1024;

// Standard output, the page's Blobs, keeps bytes: a forward conversion's
// need no telling.
inline void beforeForwardConversion(const std::uint16_t*) {}

// The conversions hand what they can to the block converters (blocks.h),
// both ways: those of platform/wasm, in WebAssembly's SIMD.
constexpr bool convertsInBlocks = true;

// What they work from, filled once per conversion by blocks::prepare:
// the tables of platform/simd, of which they read all but the arranged
// table of code points.
using BlockTables = blocks::Tables;

// The table search of the byte-at-a-time steps, over the lookuptable as it
// is: the lowest index i of 0..127 with table[i] == value, or -1.
inline int firstEntryOf(const std::uint16_t* table, std::uint16_t value)
{
    return search::firstEntryInTableWasm(table, value);
}

}  // namespace profile

#endif
