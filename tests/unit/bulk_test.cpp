// The block converters, in each instruction set the Linux build has,
// against the byte-at-a-time pieces they stand in for.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "block_variants.h"
#include "blocks.h"
#include "convert.h"
#include "engine.h"
#include "oracle.h"

namespace {

using Bulk = blocks::Converter;

// The forward loop as the engine runs it, with the given block converter
// before each sequence (none: the byte-at-a-time steps alone).
std::string convertWith(Bulk bulk, const std::string& text, const Table& table)
{
    profile::BlockTables tables;
    blocks::prepare(table.data(), tables);
    ByteSource source = sourceOverBytes(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    std::vector<unsigned char> buffer(8 * text.size() + 64);
    ByteSink sink = sinkOverBytes(buffer.data(), buffer.size());
    for (;;) {
        if (bulk != nullptr) {
            unsigned char* out = sink.buffer + sink.length;
            bulk(tables, source.next, source.end, out, sink.buffer + sink.capacity);
            sink.length = static_cast<std::size_t>(out - sink.buffer);
        }
        long token = readUnicodeToken(source);
        if (token == endOfInput) break;
        int mapped = unicodeToCodepage(token, table.data());
        if (mapped == writeEscape) writeEscapeForm(sink, token);
        if (mapped >= 0) writeByte(sink, static_cast<unsigned char>(mapped));
    }
    EXPECT_FALSE(sink.failed);
    return std::string(reinterpret_cast<char*>(buffer.data()), sink.length);
}

std::vector<std::pair<const char*, Bulk>> variants()
{
    std::vector<std::pair<const char*, Bulk>> list = {{"SSE2", blocks::forwardSse2}};
    if (__builtin_cpu_supports("avx2")) list.push_back({"AVX2", blocks::forwardAvx2});
    else std::printf("this processor has no AVX2: only the SSE2 step is checked\n");
    return list;
}

std::string randomText(std::mt19937& random, const Table& table)
{
    // Characters the table holds, ASCII, ones it lacks, and every kind of
    // malformed or long sequence.
    const std::vector<std::string> pieces = {
        "a", " ", "\\u00E9", "\n", "\xC3\xA9", "\xE2\x82\xAC", "\xEF\xBB\xBF", "\xF0\x9F\x98\x80", "\x80", "\xFF",
        "\xC3", "\xE2\x82", "\xC0\x80", "\xC1\xBF", "\xC0\xBF", "\xE0\x80\xBF", "\xE0\x81\xBF", "\xE0\x82\x80",
        "\xE1\x80\x80", "\xE0\xBF", "\xED\xA0\x80", "\xC2\x80", "plain words of ASCII "};
    std::uniform_int_distribution<std::size_t> pickPiece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> pickEntry(0, 127), length(0, 200), kind(0, 2);
    std::string text;
    for (int n = length(random); n > 0; --n)
        text += kind(random) == 0 ? pieces[pickPiece(random)] : utf8(table[pickEntry(random)]);
    return text;
}

TEST(Bulk, EveryVariantGivesTheBytesOfTheByteAtATimeLoop)
{
    std::mt19937 random(1250);
    for (const std::string& encid : encids) {
        Table table = loadTable(encid);
        for (int n = 0; n < 300; ++n) {
            std::string text = randomText(random, table);
            std::string expected = convertWith(nullptr, text, table);
            for (auto [name, bulk] : variants())
                ASSERT_EQ(hex(convertWith(bulk, text, table)), hex(expected)) << name << " " << encid << ": " << hex(text);
        }
    }
}

// Entries that stand twice, in every pair of places: the lowest index
// wins in each variant, whatever lane or register the entries fall in.
TEST(Bulk, TheLowestIndexWinsWhereverTheEntriesStand)
{
    for (int low = 0; low < 128; ++low)
        for (int high = low + 1; high < 128; high += 3) {
            Table table{};
            for (int i = 0; i < 128; ++i) table[i] = static_cast<std::uint16_t>(0x100 + i);
            table[low] = table[high] = 0x20AC;
            std::string text = "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC";
            std::string expected(4, static_cast<char>(128 + low));
            for (auto [name, bulk] : variants())
                ASSERT_EQ(hex(convertWith(bulk, text, table)), hex(expected)) << name << " " << low << " " << high;
        }
}


// Leads the block converters must leave to the engine, in the middle of
// long stretches they take on: the overlong leads C0 and C1, and E0 and
// E1, whose three-byte forms are overlong below E0 A0 80. Under 1252,
// whose undefined bytes hold U+003F, a converter that took C0 BF or
// E0 80 BF for a letter would find '?' in the table and write 81 where
// the engine writes '?'. Each piece stands after 0 to 70 bytes of ASCII,
// so that it meets every place of a 64-byte block.
TEST(Bulk, OverlongAndE0E1LeadsInsideAStretch)
{
    using namespace std::string_literals;
    struct Piece {
        std::string bytes;
        std::string out;  // under 1252
        const char* why;
    } pieces[] = {
        {"\xC0\xBF", "?", "overlong ?"},
        {"\xC1\xBF", "\x7F", "overlong DEL, from the lead C1"},
        {"\xC0\x80", "\0"s, "overlong NUL"},
        {"\xE0\x80\xBF", "?", "overlong ? in three bytes"},
        {"\xE0\x81\xBF", "\x7F", "overlong DEL in three bytes"},
        {"\xE0\x82\x80", "\\u0080", "overlong U+0080, which 1252 lacks"},
        {"\xE0\xA0\x80", "\\u0800", "the first three-byte form that is not overlong"},
        {"\xE1\x80\x80", "\\u1000", "E1: U+1000, which no table holds"},
        {"\xE1\xBF\xBF", "\\u1FFF", "E1 at its top"},
    };
    // e acute, the euro sign and Z caron, and their bytes in 1252.
    const std::string letters = "\xC3\xA9\xE2\x82\xAC\xC5\xBD", letterBytes = "\xE9\x80\x8E";
    const std::string ascii = "Plain words of ASCII that fill a block of sixty-four bytes and more.";
    Table table = loadTable("1252");
    int checked = 0;
    for (const Piece& piece : pieces) {
        for (std::size_t lead = 0; lead <= 70; ++lead) {
            std::string prefix = ascii.substr(0, lead % ascii.size());
            std::string text = prefix + letters + piece.bytes + letters + ascii + piece.bytes + "efgh";
            std::string expected = prefix + letterBytes + piece.out + letterBytes + ascii + piece.out + "efgh";
            ASSERT_EQ(hex(forward(text, "1252")), hex(expected)) << "the engine: " << piece.why << ", " << lead;
            for (auto [name, bulk] : variants())
                ASSERT_EQ(hex(convertWith(bulk, text, table)), hex(expected)) << name << ": " << piece.why << ", " << lead;
            ++checked;
        }
    }
    // The case as it was found.
    EXPECT_EQ(hex(forward("abcd\xC0\xBF" "efgh\xC0\xBF", "1252")), hex("abcd?efgh?"));
    EXPECT_GT(checked, 0);
}

// The reverse converter stops before its end of output with room to spare:
// each byte's UTF-8 form is stored as one 4-byte word, a byte past the
// form. Guard bytes stand past that end, which is below the buffer's own,
// and 3-byte forms (437's shades, U+2591) fill every room from the least
// the converter takes on up, so that for every third room a stretch would
// end exactly at the end. Not one guard byte may change, with or without
// a sanitizer.
TEST(Bulk, TheReverseConverterWritesNothingPastItsEnd)
{
    Table table = loadTable("437");
    profile::BlockTables tables;
    blocks::prepare(table.data(), tables);
    constexpr unsigned char guard = 0xA5;
    constexpr std::size_t guards = 16;
    for (const std::string& input : {std::string(64, '\xB0'), std::string("ab") + std::string(62, '\xB0'),
                                     std::string("abcdefgh\xB0\xB0\xB0" "abcdefgh") + std::string(40, '\xB0')}) {
        for (std::size_t room = blocks::reverseRoom; room <= 60; ++room) {
            std::vector<unsigned char> buffer(room + guards, guard);
            const unsigned char* in = reinterpret_cast<const unsigned char*>(input.data());
            const unsigned char* next = in;
            unsigned char* out = buffer.data();
            blocks::reverse(tables, next, in + input.size(), out, buffer.data() + room);
            for (std::size_t i = room; i < room + guards; ++i)
                ASSERT_EQ(buffer[i], guard) << "byte " << i - room << " past the end, room " << room << ": "
                                            << hex(input);
            std::string took(reinterpret_cast<const char*>(in), static_cast<std::size_t>(next - in));
            std::string wrote(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(out - buffer.data()));
            std::string expected;
            for (unsigned char byte : took) expected += utf8(byte < 0x80 ? byte : table[byte - 0x80]);
            ASSERT_EQ(hex(wrote), hex(expected)) << "room " << room;
            ASSERT_LT(buffer.data() + room - out, blocks::reverseRoom) << "it stopped early, room " << room;
        }
    }
}

}  // namespace
