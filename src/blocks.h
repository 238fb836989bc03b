// The block converters: each platform's fast way through a buffer, in
// whatever its processor does best. The engine calls them only where the
// profile says the platform has them (profile::convertsInBlocks); a profile
// without them leaves these declared and undefined, and no call to them
// is compiled.
//
// Each converter takes on only what it converts exactly as the engine's
// byte-at-a-time steps would, and stops before the first thing it leaves
// to them, so the two ways always give the same bytes. It reads only from
// in to inEnd and writes only from out to outEnd, and it moves in and out
// to where it stopped.
#ifndef VARURORU_BLOCKS_H
#define VARURORU_BLOCKS_H

#include <cstdint>

#include "block_converter.h"
#include "profile_contract.h"

namespace blocks {

// Every block converter of the platform, and a pointer to one.
using ConverterFunction = ConverterOver<profile::BlockTables>;
using Converter = ConverterFunction*;

// Fills the tables the converters work from, for one conversion with
// lookuptable, and picks in them the converters that forward and reverse
// call: the one place where the processor is asked what it runs.
void prepare(const std::uint16_t* lookuptable, profile::BlockTables& tables);

// UTF-8 to code page bytes: ASCII, and the whole well-formed sequences of
// code points from U+0080 that the table holds. Stops before a sequence
// that is malformed, cut off by inEnd, the form of a value below U+0080 or
// missing from the table (escapes, byte order marks), and when out has no
// room for the next byte.
ConverterFunction forward;

// Code page bytes to UTF-8: every byte but the backslash, which may open
// an escape. Stops before a backslash, and when out has fewer than
// reverseRoom bytes of room.
constexpr int reverseRoom = 4;
ConverterFunction reverse;

}  // namespace blocks

#endif
