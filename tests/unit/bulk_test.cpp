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

}  // namespace
