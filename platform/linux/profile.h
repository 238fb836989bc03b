// The Linux build's profile: the settings in which the two builds differ.
#ifndef VARURORU_PROFILE_H
#define VARURORU_PROFILE_H

#include <cstddef>
#include <cstdint>

#include "x86_profile.h"

#ifndef VARURORU_TRACE
#define VARURORU_TRACE 1
#endif

namespace profile {

// The reverse conversion traces its escape handling on standard output.
constexpr bool traceEscapes = VARURORU_TRACE != 0;

// The reverse conversion writes code point 13 like any other.
constexpr bool dropCarriageReturn = false;

// An escape formats the code point as the platform's unsigned int, which is
// 32 bits here, so it keeps all of a code point's 21 bits.
using EscapeValue = unsigned int;
static_assert(sizeof(EscapeValue) * 8 >= 21, "escapes hold whole code points");

// A forward-conversion unicodeToken is a long: 64 bits here.
static_assert(sizeof(long) == 8, "the Linux build is LP64");

// A conversion refuses an input file that is its own standard output
// (io::inputIsOutput), which Linux can tell by device and inode.
constexpr bool refusesInputAsOutput = true;

// A standard output closed at the start is held by the stream layer and
// fails its close, which a conversion asks even when it wrote nothing.
constexpr bool detectsClosedStandardOutput = true;

// Sizes of the program's own input and output buffers.
constexpr std::size_t inputBufferSize = 64 * 1024;
constexpr std::size_t outputBufferSize = 64 * 1024;

}  // namespace profile

#endif
