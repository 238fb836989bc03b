// The Linux program's profile: its settings of the names profile_contract.h
// lists.
#ifndef VARURORU_PROFILE_H
#define VARURORU_PROFILE_H

#include <cstddef>
#include <cstdint>

#include "../hosted/hosted_profile.h"
#include "x86_profile.h"

#ifndef VARURORU_TRACE
#define VARURORU_TRACE 1
#endif

namespace profile {

// The reverse conversion traces its escape handling on standard output.
constexpr bool traceEscapes = VARURORU_TRACE != 0;

// A forward-conversion unicodeToken is a long: 64 bits here.
static_assert(sizeof(long) == 8, "the Linux build is LP64");

// A conversion refuses an input file that is its own standard output
// (io::inputIsOutput), which Linux can tell by device and inode.
constexpr bool refusesInputAsOutput = true;

// Sizes of the program's own input and output buffers.
constexpr std::size_t inputBufferSize = 64 * 1024;
constexpr std::size_t outputBufferSize = 64 * 1024;

// Standard output keeps bytes: a forward conversion's need no telling.
inline void beforeForwardConversion(const std::uint16_t*) {}

}  // namespace profile

#endif
