// What the forward conversion's table searches give, in every instruction
// set: the lowest index i of 0..127 with table[i] == value, or notInTable;
// and the index they make of the compare results' masks.
#ifndef VARURORU_SEARCH_RESULT_H
#define VARURORU_SEARCH_RESULT_H

#include <cstdint>

namespace search {

constexpr int notInTable = -1;

inline int lowestSetBit(std::uint64_t first, std::uint64_t second)
{
    if ((first | second) == 0) return notInTable;
    bool inFirst = first != 0;
    return __builtin_ctzll(inFirst ? first : second) + (inFirst ? 0 : 64);
}

}  // namespace search

#endif
