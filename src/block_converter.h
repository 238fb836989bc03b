// The shape of every block converter (blocks.h), forward and reverse
// alike, over the tables of the platform's block converters; apart from
// blocks.h so that those tables, which carry the converters a conversion
// chose, are declared with it too.
#ifndef VARURORU_BLOCK_CONVERTER_H
#define VARURORU_BLOCK_CONVERTER_H

namespace blocks {

template <typename Tables>
using ConverterOver = void(const Tables& tables, const unsigned char*& in, const unsigned char* inEnd,
                           unsigned char*& out, unsigned char* outEnd);

}  // namespace blocks

#endif
