// What a front end's profile.h provides: the settings in which the
// programs differ, each a name in namespace profile, read by the sources
// of src/ in place of any #if. Each platform's folder holds its profile.h
// (platform/linux, platform/dos, platform/windows, platform/wasm), found by
// the include path; the sources include this header, which checks it.
//
//   traceEscapes          bool: the reverse conversion writes its trace of
//                         each escape (the DEBUG lines) on standard output
//   dropCarriageReturn    bool: the reverse conversion writes nothing for
//                         U+000D, where standard output turns LF into CR LF
//   EscapeValue           the unsigned type an escape formats the code point
//                         as ("\u%04X" of the platform's unsigned int): 16
//                         bits keep only the low 16 bits of a code point
//   refusesInputAsOutput  bool: a conversion refuses an input file that is
//                         its own standard output; where true the stream
//                         layer defines io::inputIsOutput (streams.h)
//   inputBufferSize,      std::size_t: the sizes of the program's own input
//   outputBufferSize      and output buffers (bytestream.h)
//   convertsInBlocks      bool: the conversions hand what they can to the
//                         block converters of blocks.h, which the platform
//                         then defines
//   BlockTables           the type the block converters work from, filled by
//                         blocks::prepare; an empty struct where there are
//                         none
//   firstEntryOf          int(const std::uint16_t* table, std::uint16_t v):
//                         the lowest index i of 0..127 with table[i] == v,
//                         or -1; the byte-at-a-time forward step's search
//   beforeForwardConversion  void(const std::uint16_t* table): called once
//                         before a forward conversion writes its first
//                         byte, with the target's table, which lasts for
//                         the run; where standard output shows characters
//                         rather than keeping bytes (a Windows console),
//                         it learns what the bytes stand for; elsewhere it
//                         does nothing
//
// A profile states with a static_assert what it assumes of its compiler
// (the width of long and of pointers); what every profile must hold is
// asserted here.
#ifndef VARURORU_PROFILE_CONTRACT_H
#define VARURORU_PROFILE_CONTRACT_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "profile.h"

namespace profile_contract {

template <typename T, typename Name>
constexpr bool is = std::is_same_v<T, const Name>;

static_assert(is<decltype(profile::traceEscapes), bool>, "profile::traceEscapes is a constexpr bool");
static_assert(is<decltype(profile::dropCarriageReturn), bool>, "profile::dropCarriageReturn is a constexpr bool");
static_assert(is<decltype(profile::refusesInputAsOutput), bool>, "profile::refusesInputAsOutput is a constexpr bool");
static_assert(is<decltype(profile::convertsInBlocks), bool>, "profile::convertsInBlocks is a constexpr bool");

static_assert(std::is_integral_v<profile::EscapeValue> && std::is_unsigned_v<profile::EscapeValue> &&
                  sizeof(profile::EscapeValue) * 8 >= 16,
              "profile::EscapeValue is an unsigned type of 16 bits or more, as every \\uXXXX has four digits");

static_assert(is<decltype(profile::inputBufferSize), std::size_t> &&
                  is<decltype(profile::outputBufferSize), std::size_t>,
              "the buffer sizes are constexpr std::size_t");
static_assert(std::is_class_v<profile::BlockTables> && std::is_trivially_copyable_v<profile::BlockTables>,
              "profile::BlockTables is a plain struct, filled in place");

static_assert(std::is_same_v<decltype(&profile::firstEntryOf), int (*)(const std::uint16_t*, std::uint16_t)>,
              "profile::firstEntryOf(table, value) gives an index or -1");

static_assert(std::is_same_v<decltype(&profile::beforeForwardConversion), void (*)(const std::uint16_t*)>,
              "profile::beforeForwardConversion(table) is told the target's table");

// A forward-conversion unicodeToken is a long: 21 bits of a code point and
// the -1 of the end of the input.
static_assert(sizeof(long) * 8 > 21, "a long holds a unicodeToken");

}  // namespace profile_contract

#endif
