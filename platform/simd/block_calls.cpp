// The engine's calls of the block converters, straight to the variants
// that blocks::prepare put into the tables: the same wherever the tables
// carry their converters, on x86 and in the WebAssembly build.
#include "blocks.h"

namespace blocks {

void forward(const profile::BlockTables& tables, const unsigned char*& in, const unsigned char* inEnd,
             unsigned char*& out, unsigned char* outEnd)
{
    tables.forward(tables, in, inEnd, out, outEnd);
}

void reverse(const profile::BlockTables& tables, const unsigned char*& in, const unsigned char* inEnd,
             unsigned char*& out, unsigned char* outEnd)
{
    tables.reverse(tables, in, inEnd, out, outEnd);
}

}  // namespace blocks
