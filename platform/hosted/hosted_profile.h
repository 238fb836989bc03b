// The part of a profile (profile_contract.h) that the front ends over a
// hosted system share, Linux, Windows and the page: standard output is
// binary and the platform's unsigned int is 32 bits. Included by their
// profile.h.
#ifndef VARURORU_HOSTED_PROFILE_H
#define VARURORU_HOSTED_PROFILE_H

namespace profile {

// The reverse conversion writes code point 13 like any other: nothing
// between the program and the output turns LF into CR LF.
constexpr bool dropCarriageReturn = false;

// An escape formats the code point as the platform's unsigned int, which
// is 32 bits, so it keeps all of a code point's 21 bits.
using EscapeValue = unsigned int;
static_assert(sizeof(EscapeValue) * 8 >= 21, "escapes hold whole code points");

}  // namespace profile

#endif
