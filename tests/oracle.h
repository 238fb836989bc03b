// Code page tables and a UTF-8 encoder that share no code with the
// program: what its tables and conversions are checked against.
#ifndef VARURORU_TESTS_ORACLE_H
#define VARURORU_TESTS_ORACLE_H

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "utf8.h"

using Table = std::array<std::uint16_t, 128>;

// The encid words of the registry, in its order, which is the list
// text's: the one thing the oracle takes from the program, so that every
// test that goes through the code pages goes through each it has.
extern const std::vector<std::string> encids;

// The table an encid must yield: the page as glibc's iconv(3) decodes it
// (CP<encid>), with the departures the program makes on purpose (U+003F
// for the bytes a Windows page leaves undefined, the 858 values at the
// three bytes 857 leaves undefined); 808 is 866 with the euro sign at
// 0xFD; Kamenicky and Mazovia are 437 with their letters replaced. Throws,
// naming the page, for a page neither glibc has nor the oracle defines.
Table expectedTable(const std::string& encid);

// The bytes that glibc's iconv(3) refuses to decode in the named page.
std::vector<int> undefinedBytes(const char* iconvName);


// The 256-byte dump file of a table: little-endian 16-bit entries.
std::string dumpBytes(const Table& table);

// A byte string in hex, for failure messages.
std::string hex(const std::string& bytes);

#endif
