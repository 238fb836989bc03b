// The Linux build's profile: the settings in which the two builds differ.
#ifndef VARURORU_PROFILE_H
#define VARURORU_PROFILE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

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

// Sizes of the program's own input and output buffers.
constexpr std::size_t inputBufferSize = 64 * 1024;
constexpr std::size_t outputBufferSize = 64 * 1024;

}  // namespace profile

namespace io {
using Stream = std::FILE;
}

#endif
