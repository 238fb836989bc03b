// The Windows build's profile: the settings in which the builds differ.
// The Linux program's behaviour without the trace, on the same x86 block
// converters.
#ifndef VARURORU_PROFILE_H
#define VARURORU_PROFILE_H

#include <cstddef>
#include <cstdint>

#include "x86_profile.h"

namespace profile {

// No trace: the trace lines are a debugging aid of the Linux build.
constexpr bool traceEscapes = false;

// Standard output is binary, as on Linux: code point 13 is written like
// any other.
constexpr bool dropCarriageReturn = false;

// An escape formats the code point as the platform's unsigned int, which is
// 32 bits here as on Linux, so it keeps all of a code point's 21 bits.
using EscapeValue = unsigned int;
static_assert(sizeof(EscapeValue) * 8 >= 21, "escapes hold whole code points");

// A forward-conversion unicodeToken is a long: 32 bits on 64-bit Windows
// (LLP64), which holds the 21 bits of a code point and the -1 of the end.
static_assert(sizeof(long) == 4 && sizeof(void*) == 8, "the Windows build is LLP64");

// A conversion refuses an input file that is its own standard output
// (io::inputIsOutput), which Windows can tell by volume serial number and
// file index.
constexpr bool refusesInputAsOutput = true;

// A standard handle missing or not held at the start is a stream whose
// writes and close fail, which a conversion asks even when it wrote
// nothing.
constexpr bool detectsClosedStandardOutput = true;

// Sizes of the program's own input and output buffers.
constexpr std::size_t inputBufferSize = 64 * 1024;
constexpr std::size_t outputBufferSize = 64 * 1024;

}  // namespace profile

#endif
