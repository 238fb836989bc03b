// The block converters, in each instruction set the x86 builds have,
// against the byte-at-a-time pieces they stand in for, within the engine's
// own loops.
#include <cpuid.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "block_variants.h"
#include "blocks.h"
#include "convert.h"
#include "engine.h"
#include "oracle.h"

namespace {

using Converter = blocks::Converter;

// A converter that takes nothing on: the engine's loop alone.
void takesNothing(const profile::BlockTables&, const unsigned char*&, const unsigned char*, unsigned char*&,
                  unsigned char*)
{
}

// The forward conversion of the engine, with the given block converter in
// its tables in place of the one prepare picked.
std::string convertWith(Converter converter, const std::string& text, const Table& table)
{
    profile::BlockTables tables;
    blocks::prepare(table.data(), tables);
    tables.forward = converter;
    ByteSource source = sourceOverBytes(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    std::vector<unsigned char> buffer(8 * text.size() + 64);
    ByteSink sink = sinkOverBytes(buffer.data(), buffer.size());
    convertToCodepageWith(tables, source, table.data(), sink);
    EXPECT_FALSE(sink.failed);
    return std::string(reinterpret_cast<char*>(buffer.data()), sink.length);
}

// The forward byte-at-a-time loop alone.
std::string forwardAlone(const std::string& text, const Table& table)
{
    return convertWith(takesNothing, text, table);
}

struct Variant {
    const char* name;
    Converter converter;
};

// Every variant of one direction that this processor can run.
std::vector<Variant> variantsOf(Converter sse2, Converter avx2)
{
    std::vector<Variant> list = {{"SSE2", sse2}};
    if (blocks::processorRunsAvx2Variants()) list.push_back({"AVX2", avx2});
    return list;
}

std::vector<Variant> variants()
{
    return variantsOf(blocks::forwardSse2, blocks::forwardAvx2);
}

std::vector<Variant> reverseVariants()
{
    return variantsOf(blocks::reverseSse2, blocks::reverseAvx2);
}


// A code page's table with the block converters' tables prepared for it.
struct Prepared {
    Table table;
    profile::BlockTables tables;
};

Prepared prepared(const std::string& encid)
{
    Prepared page{loadTable(encid), {}};
    blocks::prepare(page.table.data(), page.tables);
    return page;
}

// Whether the processor, asked through cpuid itself, runs the AVX2
// variants: AVX2, BMI1 and POPCNT, with the system saving the YMM
// registers (OSXSAVE, and XCR0's SSE and AVX state).
bool cpuidSaysAvx2Runs()
{
    unsigned a, b, c, d;
    if (__get_cpuid(1, &a, &b, &c, &d) == 0) return false;
    bool popcnt = (c >> 23 & 1) != 0, osxsave = (c >> 27 & 1) != 0, avx = (c >> 28 & 1) != 0;
    if (!popcnt || !osxsave || !avx) return false;
    unsigned low, high;
    asm("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    if ((low & 6) != 6) return false;
    if (__get_cpuid_count(7, 0, &a, &b, &c, &d) == 0) return false;
    return (b >> 5 & 1) != 0 && (b >> 3 & 1) != 0;
}

// The converters a conversion is given are the AVX2 ones exactly where
// the processor runs them. Where it does not, the AVX2 variants go
// unchecked, which the run says.
TEST(Blocks, TheAvx2VariantsAreChosenExactlyWhereTheProcessorRunsThem)
{
    const bool avx2 = cpuidSaysAvx2Runs();
    EXPECT_EQ(blocks::processorRunsAvx2Variants(), avx2);
    const auto& [table, tables] = prepared("852");
    EXPECT_TRUE(tables.forward == (avx2 ? blocks::forwardAvx2 : blocks::forwardSse2));
    EXPECT_TRUE(tables.reverse == (avx2 ? blocks::reverseAvx2 : blocks::reverseSse2));
    if (!avx2) std::cout << "note: this processor lacks AVX2, BMI1 or POPCNT: only the SSE2 variants are checked\n";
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

TEST(Blocks, EveryVariantGivesTheBytesOfTheByteAtATimeLoop)
{
    std::mt19937 random(1250);
    for (const std::string& encid : encids) {
        Table table = loadTable(encid);
        for (int n = 0; n < 300; ++n) {
            std::string text = randomText(random, table);
            std::string expected = forwardAlone(text, table);
            for (auto [name, converter] : variants())
                ASSERT_EQ(hex(convertWith(converter, text, table)), hex(expected)) << name << " " << encid << ": " << hex(text);
        }
    }
}

// What one call of a converter did to the bytes of text, given room bytes
// of room: how many bytes it took, and what it wrote for them.
struct Call {
    std::size_t taken;
    std::string written;
};

// Calls converter once on a copy of text of exactly its size, which the
// sanitizer build guards against reads beyond it, with guard bytes behind
// the room that it must leave alone.
Call callOnce(Converter converter, const profile::BlockTables& tables, const std::string& text, std::size_t room)
{
    constexpr std::size_t guard = 128;
    constexpr unsigned char guardByte = 0xA5;
    std::vector<unsigned char> input(text.begin(), text.end());
    std::vector<unsigned char> output(room + guard, guardByte);
    const unsigned char* in = input.data();
    unsigned char* out = output.data();
    converter(tables, in, input.data() + input.size(), out, output.data() + room);
    EXPECT_TRUE(in >= input.data() && in <= input.data() + input.size());
    EXPECT_TRUE(out >= output.data() && out <= output.data() + room);
    for (std::size_t i = room; i < output.size(); ++i)
        if (output[i] != guardByte) {
            ADD_FAILURE() << "wrote " << i - room << " bytes past the end of its room";
            break;
        }
    return {static_cast<std::size_t>(in - input.data()),
            std::string(reinterpret_cast<const char*>(output.data()), static_cast<std::size_t>(out - output.data()))};
}

// A call that stopped after taken bytes stopped between two sequences as
// the byte-at-a-time loop reads them, and wrote what the loop writes for
// the bytes it took.
void expectTheLoopsBytes(const Call& call, const std::string& text, const Table& table)
{
    std::string before = forwardAlone(text.substr(0, call.taken), table);
    EXPECT_EQ(hex(call.written), hex(before)) << "took " << call.taken << " of " << hex(text);
    EXPECT_EQ(hex(before + forwardAlone(text.substr(call.taken), table)), hex(forwardAlone(text, table)))
        << "stopped inside a sequence after " << call.taken << " of " << hex(text);
}

// The UTF-8 forms of the entries of a table from U+0080 up to limit.
std::vector<std::string> lettersOf(const Table& table, std::uint32_t from, std::uint32_t limit)
{
    std::vector<std::string> letters;
    for (std::uint16_t entry : table)
        if (entry >= from && entry < limit) letters.push_back(utf8(entry));
    return letters;
}

// Exactly size bytes of two-byte letters the table holds, and ASCII: three
// letters in four pieces, or, as in Latin text, one in letterEvery.
std::string filler(std::mt19937& random, const std::vector<std::string>& letters, std::size_t size,
                   unsigned letterEvery = 0)
{
    static const char ascii[] = " .,\nabz";
    std::string text;
    while (text.size() < size) {
        bool letter = letterEvery == 0 ? random() % 4 != 0 : random() % letterEvery == 0;
        if (size - text.size() >= 2 && letter)
            text += letters[random() % letters.size()];
        else
            text += ascii[random() % (sizeof ascii - 1)];
    }
    return text;
}

constexpr std::size_t runsOn = std::string::npos;

// A piece of text and where in it the block converters must stop, for
// the byte-at-a-time steps to take over; runsOn where they go on.
struct Trap {
    const char* name;
    std::string bytes;
    std::size_t stopsAt;
};

std::vector<Trap> trapsFor(const Table& table)
{
    std::string missing;
    for (std::uint16_t codepoint = 0x100; missing.empty(); ++codepoint)
        if (std::find(table.begin(), table.end(), codepoint) == table.end()) missing = utf8(codepoint);
    std::vector<std::string> threeBytes = lettersOf(table, 0x800, 0x10000);
    std::string letter = lettersOf(table, 0x80, 0x800).front();
    std::vector<Trap> traps = {
        {"lone continuation byte", "\x80", 0},
        {"byte that starts no sequence", "\xFF", 0},
        {"overlong NUL", std::string("\xC0\x80", 2), 0},
        {"overlong DEL", "\xC1\xBF", 0},
        // 1252's table holds ? at its undefined bytes: a search would
        // give one of them for this ?.
        {"overlong ?", "\xC0\xBF", 0},
        {"lead before ASCII, which the engine takes blind", "\xC3" "a", 0},
        {"lead before a lead", "\xC3\xC3\xA9", 0},
        {"continuation byte behind a whole letter", letter + "\xA9", letter.size()},
        {"overlong three-byte form", "\xE0\x81\xBF", 0},
        {"byte order mark", "\xEF\xBB\xBF", 0},
        {"two-byte letter the table lacks", missing, 0},
        {"four-byte letter", "\xF0\x9F\x98\x80", 0},
        {"surrogate", "\xED\xA0\x80", 0},
        {"escape-shaped text", "\\u00E9", runsOn},
        {"CR LF", "\r\n", runsOn},
    };
    if (!threeBytes.empty()) traps.push_back({"three-byte letter the table holds", threeBytes.front(), runsOn});
    return traps;
}

// Each trap at every offset of two blocks and a little more, amid letters
// the table holds, so that it falls in every place of a block and ends
// blocks of every length: each variant in the engine's loop gives the
// loop's bytes, and one call stops exactly before the trap.
TEST(Blocks, EveryTrapAtEveryOffsetOfABlock)
{
    std::mt19937 random(852);
    for (const std::string& encid : encids) {
        const auto& [table, tables] = prepared(encid);
        std::vector<std::string> letters = lettersOf(table, 0x80, 0x800);
        ASSERT_FALSE(letters.empty()) << encid;
        for (const Trap& trap : trapsFor(table))
            for (std::size_t offset = 0; offset < 2 * 64 + 8; ++offset) {
                std::string text = filler(random, letters, offset) + trap.bytes + filler(random, letters, 80);
                std::string expected = forwardAlone(text, table);
                std::size_t stop = trap.stopsAt == runsOn ? text.size() : offset + trap.stopsAt;
                for (auto [name, converter] : variants()) {
                    ASSERT_EQ(hex(convertWith(converter, text, table)), hex(expected))
                        << name << " " << encid << " " << trap.name << " at " << offset;
                    Call call = callOnce(converter, tables, text, 4 * text.size() + 64);
                    ASSERT_EQ(call.taken, stop) << name << " " << encid << " " << trap.name << " at " << offset;
                    ASSERT_EQ(hex(call.written), hex(forwardAlone(text.substr(0, stop), table)))
                        << name << " " << encid << " " << trap.name << " at " << offset;
                }
            }
    }
}

// Where the input or the room ends at any byte, a sequence cut by the end
// of the input buffer among them: a call stops between two sequences,
// has written the loop's bytes for what it took, reads nothing past the
// input's end and writes nothing past its room.
TEST(Blocks, TheEndsOfInputAndRoomAtEveryByte)
{
    std::mt19937 random(866);
    for (const std::string& encid : {std::string("852"), std::string("866"), std::string("1252")}) {
        const auto& [table, tables] = prepared(encid);
        std::vector<std::string> letters = lettersOf(table, 0x80, 0x800);
        for (int n = 0; n < 8; ++n) {
            // Dense letters, and blocks of a letter or two, as in Latin text.
            unsigned letterEvery = n % 2 == 0 ? 0 : 30;
            std::string text = filler(random, letters, 100, letterEvery) + randomText(random, table).substr(0, 60) +
                               filler(random, letters, 200, letterEvery);
            for (auto [name, converter] : variants()) {
                for (std::size_t end = 0; end <= text.size(); ++end) {
                    SCOPED_TRACE(std::string(name) + " " + encid + " input cut at " + std::to_string(end));
                    std::string cut = text.substr(0, end);
                    Call call = callOnce(converter, tables, cut, 4 * cut.size() + 64);
                    expectTheLoopsBytes(call, cut, table);
                }
                for (std::size_t room = 0; room <= text.size() + 8; ++room) {
                    SCOPED_TRACE(std::string(name) + " " + encid + " room " + std::to_string(room));
                    expectTheLoopsBytes(callOnce(converter, tables, text, room), text, table);
                }
            }
        }
    }
}

// A text of letters the table holds and ASCII is taken whole, in one call:
// nothing that the block converters should convert is left to the loop.
// Its letter blocks are converted whole, all 64 places: the mask of the
// places converted must then be made without a shift by 64, which x86
// takes as a shift by 0, giving the same bytes here. Only the sanitizer
// build (.ci/sanitize, which runs these tests) and the fuzzers (fuzz/run)
// see that undefined shift, and .ci/run always runs both.
TEST(Blocks, TextOfLettersTheTableHoldsIsTakenWhole)
{
    std::mt19937 random(437);
    for (const std::string& encid : encids) {
        const auto& [table, tables] = prepared(encid);
        std::vector<std::string> letters = lettersOf(table, 0x80, 0x10000);
        std::string text;
        for (int n = 0; n < 2000; ++n) text += random() % 3 == 0 ? " " : letters[random() % letters.size()];
        for (auto [name, converter] : variants()) {
            Call call = callOnce(converter, tables, text, text.size() + 64);
            ASSERT_EQ(call.taken, text.size()) << name << " " << encid;
            ASSERT_EQ(hex(call.written), hex(forwardAlone(text, table))) << name << " " << encid;
        }
    }
}

// An entry that stands twice, in every pair of places, whatever lane or
// register the entries fall in: the lowest index wins in every variant,
// for a three-byte letter and for two-byte letters in text long enough
// for blocks.
TEST(Blocks, TheLowestIndexWinsWhereverTheEntriesStand)
{
    std::string letters;
    for (int n = 0; n < 70; ++n) letters += n % 5 == 4 ? " " : "\xC3\xA9";
    const struct {
        std::uint16_t codepoint;
        std::string text;
    } cases[] = {{0x20AC, "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"}, {0xE9, letters}};
    for (const auto& c : cases)
        for (int low = 0; low < 128; ++low)
            for (int high = low + 1; high < 128; high += 3) {
                Table table{};
                for (int i = 0; i < 128; ++i) table[i] = static_cast<std::uint16_t>(0x100 + i);
                table[low] = table[high] = c.codepoint;
                std::string expected = forwardAlone(c.text, table);
                ASSERT_NE(expected.find(static_cast<char>(128 + low)), std::string::npos);
                ASSERT_EQ(expected.find(static_cast<char>(128 + high)), std::string::npos);
                for (auto [name, converter] : variants())
                    ASSERT_EQ(hex(convertWith(converter, c.text, table)), hex(expected))
                        << name << " " << c.codepoint << " " << low << " " << high;
            }
}

// The reverse conversion of bytes, from the definition: each byte's code
// point as UTF-8.
std::string reverseOracle(const std::string& bytes, const Table& table)
{
    std::string text;
    for (unsigned char byte : bytes) text += utf8(byte < 0x80 ? byte : table[byte - 0x80]);
    return text;
}

// Random bytes, all 256 values, CR among them, with a backslash now and
// then.
std::string randomBytes(std::mt19937& random, std::size_t size, bool backslashes)
{
    std::string bytes;
    while (bytes.size() < size) {
        unsigned kind = random() % 8;
        char byte = static_cast<char>(kind < 3 ? 0x80 + random() % 0x80 : kind < 6 ? 0x20 + random() % 0x5F : random() % 256);
        if (!backslashes && byte == '\\') byte = '\r';
        bytes += byte;
    }
    return bytes;
}

// A backslash at every offset of two blocks, among random bytes: one call
// of each reverse variant converts every byte before it and stops there.
TEST(Blocks, ReverseStopsBeforeEveryBackslash)
{
    std::mt19937 random(1251);
    for (const std::string& encid : encids) {
        const auto& [table, tables] = prepared(encid);
        for (std::size_t offset = 0; offset < 2 * 32 + 40; ++offset) {
            std::string bytes = randomBytes(random, offset, false) + "\\u00E9" + randomBytes(random, 40, true);
            for (auto [name, converter] : reverseVariants()) {
                Call call = callOnce(converter, tables, bytes, 3 * bytes.size() + 64);
                ASSERT_EQ(call.taken, offset) << name << " " << encid << ": " << hex(bytes);
                ASSERT_EQ(hex(call.written), hex(reverseOracle(bytes.substr(0, offset), table)))
                    << name << " " << encid << ": " << hex(bytes);
            }
        }
    }
}

// Where the input or the room ends at any byte: a reverse call converts
// what it took as the definition says, stops only before a backslash, at
// the input's end or when fewer than reverseRoom bytes of room are left,
// reads nothing past the input and writes nothing past its room.
TEST(Blocks, ReverseAtEveryEndOfInputAndRoom)
{
    std::mt19937 random(1252);
    for (const std::string& encid : encids) {
        // Named references, not a structured binding, which a lambda of
        // C++17 can't capture.
        const Prepared page = prepared(encid);
        const Table& table = page.table;
        const profile::BlockTables& tables = page.tables;
        std::string bytes = randomBytes(random, 300, false);
        bytes[250] = '\\';
        auto check = [&](const char* name, const Call& call, const std::string& input, std::size_t room) {
            std::size_t stop = std::min(input.find('\\'), input.size());
            ASSERT_LE(call.taken, stop) << name << " " << encid;
            ASSERT_EQ(hex(call.written), hex(reverseOracle(input.substr(0, call.taken), table))) << name << " " << encid;
            if (call.taken < stop) {
                ASSERT_LT(room - call.written.size(), std::size_t(blocks::reverseRoom)) << name << " " << encid;
            }
        };
        // ... and bytes of three-byte forms alone, which fill a block's
        // room to its last byte.
        std::string wide;
        for (int byte = 0x80; byte < 0x100; ++byte)
            if (table[byte - 0x80] >= 0x800) wide += static_cast<char>(byte);
        std::string widest;
        while (!wide.empty() && widest.size() < 100) widest += wide[random() % wide.size()];
        for (auto [name, converter] : reverseVariants()) {
            for (std::size_t room = 0; room <= 3 * widest.size() + 8; ++room)
                check(name, callOnce(converter, tables, widest, room), widest, room);
            for (std::size_t end = 0; end <= bytes.size(); ++end) {
                std::string cut = bytes.substr(0, end);
                check(name, callOnce(converter, tables, cut, 3 * cut.size() + 64), cut, 3 * cut.size() + 64);
            }
            for (std::size_t room = 0; room <= 3 * bytes.size() + 8; ++room)
                check(name, callOnce(converter, tables, bytes, room), bytes, room);
        }
    }
}

// Leads the block converters must leave to the engine, in the middle of
// long stretches they take on: the overlong leads C0 and C1, and E0 and
// E1, whose three-byte forms are overlong below E0 A0 80. Under 1252,
// whose undefined bytes hold U+003F, a converter that took C0 BF or
// E0 80 BF for a letter would find '?' in the table and write 81 where
// the engine writes '?'. Each piece stands after 0 to 70 bytes of ASCII,
// so that it meets every place of a 64-byte block.
TEST(Blocks, OverlongAndE0E1LeadsInsideAStretch)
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
    for (const Piece& piece : pieces) {
        for (std::size_t lead = 0; lead <= 70; ++lead) {
            std::string prefix = ascii.substr(0, lead % ascii.size());
            std::string text = prefix + letters + piece.bytes + letters + ascii + piece.bytes + "efgh";
            std::string expected = prefix + letterBytes + piece.out + letterBytes + ascii + piece.out + "efgh";
            ASSERT_EQ(hex(forward(text, "1252")), hex(expected)) << "the engine: " << piece.why << ", " << lead;
            for (auto [name, converter] : variants())
                ASSERT_EQ(hex(convertWith(converter, text, table)), hex(expected)) << name << ": " << piece.why << ", " << lead;
        }
    }
    // The case as it was found.
    EXPECT_EQ(hex(forward("abcd\xC0\xBF" "efgh\xC0\xBF", "1252")), hex("abcd?efgh?"));
}

// The reverse converter stops before its end of output with room to spare:
// its stores are wider than the UTF-8 forms they carry. Guard bytes stand past that end, which is below the buffer's own,
// and 3-byte forms (437's shades, U+2591) fill every room from the least
// the converter takes on up, so that for every third room a stretch would
// end exactly at the end. Not one guard byte may change, with or without
// a sanitizer.
TEST(Blocks, TheReverseConverterWritesNothingPastItsEnd)
{
    const auto& [table, tables] = prepared("437");
    for (const std::string& input : {std::string(64, '\xB0'), std::string("ab") + std::string(62, '\xB0'),
                                     std::string("abcdefgh\xB0\xB0\xB0" "abcdefgh") + std::string(40, '\xB0')}) {
        for (std::size_t room = blocks::reverseRoom; room <= 60; ++room) {
            SCOPED_TRACE("room " + std::to_string(room) + ": " + hex(input));
            for (auto [name, converter] : reverseVariants()) {
                Call call = callOnce(converter, tables, input, room);
                ASSERT_EQ(hex(call.written), hex(reverseOracle(input.substr(0, call.taken), table))) << name;
                ASSERT_LT(room - call.written.size(), std::size_t(blocks::reverseRoom)) << name << ": it stopped early";
            }
        }
    }
}

}  // namespace
