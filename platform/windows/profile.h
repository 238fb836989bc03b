// The Windows program's profile: its settings of the names
// profile_contract.h lists. The Linux program's behaviour without the
// trace, on the same x86 block converters.
#ifndef VARURORU_PROFILE_H
#define VARURORU_PROFILE_H

#include <cstddef>
#include <cstdint>

#include "../hosted/hosted_profile.h"
#include "standard_streams.h"
#include "x86_profile.h"

namespace profile {

// No trace: the trace lines are a debugging aid of the Linux program.
constexpr bool traceEscapes = false;

// A forward-conversion unicodeToken is a long: 32 bits on 64-bit Windows
// (LLP64), which holds the 21 bits of a code point and the -1 of the end.
static_assert(sizeof(long) == 4 && sizeof(void*) == 8, "the Windows build is LLP64");

// A conversion refuses an input file that is its own standard output
// (io::inputIsOutput), which Windows can tell by volume serial number and
// file index.
constexpr bool refusesInputAsOutput = true;

// Sizes of the program's own input and output buffers.
constexpr std::size_t inputBufferSize = 64 * 1024;
constexpr std::size_t outputBufferSize = 64 * 1024;

// A console shows characters, and would take a forward conversion's bytes
// for UTF-8: told the target's table, it shows each byte as the character
// it stands for there (standard_streams.h). Output redirected or piped is
// written as it is.
inline void beforeForwardConversion(const std::uint16_t* table)
{
    windows::showAsCodePage(table);
}

}  // namespace profile

#endif
