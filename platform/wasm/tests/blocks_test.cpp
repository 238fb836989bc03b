// The page's block converters (platform/wasm/blocks.cpp), built as the
// module builds them and run under node: a text the block converters
// should take whole, they take whole, in one call, and write its bytes.
// The bytes alone would not show a converter that gives up early, since
// the engine's byte-at-a-time loop then writes the same bytes, only
// slower: what each call took is counted. The module's own test
// (web/tests/module_test.mjs) checks the bytes of whole conversions
// against the Linux program.
//
// Forward, for every code page: spaces and the two-byte letters the table
// holds, every block a letter block, then with its three-byte letters too,
// the blocks that hold one left to the sequence-at-a-time steps; reverse,
// every byte but the backslash, which stops the reverse blocks.
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

#include "blocks.h"
#include "codepages.h"
#include "utf8.h"

namespace {

int cases = 0;
int failures = 0;

void check(bool passed, const char* what, const char* encid)
{
    ++cases;
    if (passed) return;
    ++failures;
    std::printf("FAIL %s: %s\n", encid, what);
}

struct Call {
    std::size_t taken;
    std::string written;
};

// One call of a converter over all of text, with room to spare.
Call callOnce(blocks::Converter converter, const profile::BlockTables& tables, const std::string& text)
{
    static unsigned char room[4 * 8192 + 64];
    const auto* start = reinterpret_cast<const unsigned char*>(text.data());
    const unsigned char* in = start;
    unsigned char* out = room;
    converter(tables, in, start + text.size(), out, room + sizeof room);
    return {static_cast<std::size_t>(in - start), std::string(reinterpret_cast<char*>(room), out - room)};
}

profile::BlockTables tables;

// Forward: a text of spaces and the table's letters below limit, one call
// over it, and what the call took and wrote.
void checkForward(const std::uint16_t* table, std::uint32_t limit, std::mt19937& random, const char* encid)
{
    std::string text, bytes;
    for (int n = 0; n < 2000; ++n) {
        const int i = static_cast<int>(random() % tableSize);
        if (random() % 3 == 0 || table[i] < 0x80 || table[i] >= limit) {
            text += ' ';
            bytes += ' ';
        } else {
            text += utf8(table[i]);
            bytes += static_cast<char>(firstTableByte + i);
        }
    }
    const Call forward = callOnce(blocks::forward, tables, text);
    check(forward.taken == text.size(), "forward: the letters the table holds are not taken whole", encid);
    check(forward.written == bytes, "forward: not the table's bytes", encid);
}

}  // namespace

int main()
{
    std::mt19937 random(866);
    for (const CodePage& page : registry) {
        std::uint16_t table[tableSize];
        for (int i = 0; i < tableSize; ++i) table[i] = defaultTable[i];
        loadlookuptable(page.encid, table);
        blocks::prepare(table, tables);

        checkForward(table, 0x800, random, page.encid);
        checkForward(table, 0x10000, random, page.encid);

        std::string codePageText, inUtf8;
        for (int n = 0; n < 8192; ++n) {
            const int byte = static_cast<int>(random() % 256);
            if (byte == '\\') continue;
            codePageText += static_cast<char>(byte);
            inUtf8 += utf8(byte < firstTableByte ? byte : table[byte - firstTableByte]);
        }
        const Call reverse = callOnce(blocks::reverse, tables, codePageText);
        check(reverse.taken == codePageText.size(), "reverse: bytes without a backslash are not taken whole", page.encid);
        check(reverse.written == inUtf8, "reverse: not the table's UTF-8", page.encid);
    }
    std::printf("wasm block converters: %d of %d cases passed\n", cases - failures, cases);
    return failures == 0 && cases > 0 ? 0 : 1;
}
