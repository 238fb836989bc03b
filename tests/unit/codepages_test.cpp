// The twelve tables against glibc's iconv(3), and the words the registry
// must refuse.
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "codepages.h"
#include "oracle.h"
#include "string_equality.h"

namespace {

Table load(const char* encid, int* result = nullptr)
{
    Table table;
    std::memcpy(table.data(), defaultTable, sizeof defaultTable);
    int status = loadlookuptable(encid, table.data());
    if (result != nullptr) *result = status;
    return table;
}

std::string describeDifferences(const Table& actual, const Table& expected)
{
    std::string text;
    char line[64];
    for (int i = 0; i < 128; ++i)
        if (actual[i] != expected[i]) {
            std::snprintf(line, sizeof line, " 0x%02X: U+%04X, expected U+%04X;", 128 + i, actual[i], expected[i]);
            text += line;
        }
    return text;
}

int differingBytes(const Table& a, const Table& b)
{
    int count = 0;
    for (int i = 0; i < 128; ++i) count += a[i] != b[i];
    return count;
}

TEST(CodePages, EveryEncidYieldsItsPublishedTable)
{
    for (const std::string& encid : encids) {
        int result = -7;
        Table table = load(encid.c_str(), &result);
        EXPECT_EQ(result, tableLoaded) << encid;
        EXPECT_EQ(table, expectedTable(encid)) << encid << ":" << describeDifferences(table, expectedTable(encid));
    }
}

TEST(CodePages, DefaultTableIsCodePage437)
{
    Table table;
    std::memcpy(table.data(), defaultTable, sizeof defaultTable);
    EXPECT_EQ(table, expectedTable("437")) << describeDifferences(table, expectedTable("437"));
    EXPECT_EQ(load("437"), table);
}

// glibc refuses exactly the bytes that the program fills with U+003F (or,
// for 857, with the values of 858); any other undefined byte would be a
// departure nobody decided on.
TEST(CodePages, OnlyTheKnownBytesAreUndefinedInThePublishedPages)
{
    EXPECT_EQ(undefinedBytes("CP1252"), (std::vector<int>{0x81, 0x8D, 0x8F, 0x90, 0x9D}));
    EXPECT_EQ(undefinedBytes("CP1250"), (std::vector<int>{0x81, 0x83, 0x88, 0x90, 0x98}));
    EXPECT_EQ(undefinedBytes("CP857"), (std::vector<int>{0xD5, 0xE7, 0xF2}));
    for (const char* page : {"CP437", "CP775", "CP850", "CP852", "CP858", "CP866"})
        EXPECT_TRUE(undefinedBytes(page).empty()) << page;
}

TEST(CodePages, TellingEntries)
{
    struct Entry {
        const char* encid;
        int byte;
        std::uint16_t codepoint;
    } entries[] = {
        {"437", 0xE1, 0x00DF}, {"437", 0xE6, 0x00B5}, {"437", 0xEB, 0x03B4}, {"437", 0xED, 0x03C6},
        {"437", 0xEE, 0x03B5}, {"437", 0xF9, 0x2219}, {"437", 0xFA, 0x00B7}, {"437", 0xFC, 0x207F},
        {"437", 0xFD, 0x00B2}, {"437", 0xFE, 0x25A0}, {"437", 0xFF, 0x00A0}, {"850", 0xD5, 0x0131},
        {"850", 0xEE, 0x00AF}, {"850", 0xF2, 0x2017}, {"866", 0xF8, 0x00B0}, {"866", 0xF9, 0x2219},
        {"866", 0xFA, 0x00B7}, {"866", 0xFB, 0x221A}, {"866", 0xFC, 0x2116}, {"866", 0xFD, 0x00A4},
        {"866", 0xFE, 0x25A0}, {"866", 0xFF, 0x00A0}, {"808", 0xFD, 0x20AC}, {"858", 0xD5, 0x20AC},
        {"857", 0xD5, 0x20AC}, {"857", 0xE7, 0x00FE}, {"857", 0xF2, 0x2017}, {"857", 0x8D, 0x0131},
        {"1250", 0x80, 0x20AC}, {"1252", 0x80, 0x20AC}, {"1252", 0x83, 0x0192}, {"1250", 0x83, 0x003F},
        {"1250", 0x8D, 0x0164}, {"1250", 0x8F, 0x0179}, {"1250", 0x9D, 0x0165}, {"kam", 0x80, 0x010C},
        {"kam", 0x81, 0x00FC}, {"maz", 0x86, 0x0105}, {"maz", 0xA8, 0x00BF},
    };
    for (const Entry& e : entries)
        EXPECT_EQ(load(e.encid)[e.byte - 128], e.codepoint) << e.encid << " byte " << std::hex << e.byte;
}

// Every write of a step changes an entry of its base: a write that repeats
// the base's value, or two writes to one byte, would show as a count below
// the step's.
TEST(CodePages, EachStepChangesAsManyEntriesAsItWrites)
{
    for (const CodePage& page : registry) {
        const char* base = page.base != nullptr ? page.base : "437";
        EXPECT_EQ(differingBytes(load(page.encid), load(base)), page.writeCount) << page.encid << " over " << base;
    }
}

// The registry, which the list (-l) and every loop over the code pages
// go by, the tests' included, holds the twelve code pages, each once, in
// the list text's order.
TEST(CodePages, TheRegistryHoldsTheTwelveCodePages)
{
    std::vector<std::string> listed;
    for (const CodePage& page : registry) listed.push_back(page.encid);
    EXPECT_EQ(listed, (std::vector<std::string>{"437", "775", "808", "850", "852", "857", "858", "866", "1250",
                                                "1252", "kam", "maz"}));
}

// Every page of the registry has a table of the oracle's, glibc's or its
// own, which every test that goes through the pages checks it against.
TEST(CodePages, TheOracleKnowsEveryPageOfTheRegistry)
{
    ASSERT_EQ(encids.size(), static_cast<std::size_t>(codePageCount));
    for (const std::string& encid : encids) {
        try {
            expectedTable(encid);
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

TEST(CodePages, NoCodePointAbove7FStandsTwice)
{
    for (const std::string& encid : encids) {
        std::set<std::uint16_t> seen;
        for (std::uint16_t codepoint : load(encid.c_str())) {
            if (codepoint < 0x80) {
                EXPECT_EQ(codepoint, 0x3F) << encid;
                continue;
            }
            EXPECT_TRUE(seen.insert(codepoint).second) << encid << " holds U+" << std::hex << codepoint << " twice";
        }
    }
}

TEST(CodePages, WordsOutsideTheRegistryAreRefusedAndWriteNothing)
{
    const char* refused[] = {"",    "43",  "125",  "8500", "0437", "437 ", " 437", "KAM", "Kam", "kaM", "MAZ",
                             "mAz", "CP852", "cp852", "CP437", "867", "895", "667", "790", "991", "-l",
                             "-r",  "-d",   "4370", "kamenicky", "mazovia", "1250\n", "808x", "Maz"};
    for (const char* word : refused) {
        Table table;
        std::memcpy(table.data(), defaultTable, sizeof defaultTable);
        // A table that is not the default one shows any stray write too.
        table.fill(0x1234);
        EXPECT_EQ(loadlookuptable(word, table.data()), unknownEncid) << '"' << word << '"';
        for (std::uint16_t entry : table) EXPECT_EQ(entry, 0x1234) << '"' << word << '"';
    }
}

TEST(CodePages, Windows1252AndIts1250DoNotDependOnWhatTheTableHeld)
{
    for (const char* encid : {"1252", "1250"}) {
        Table table;
        table.fill(0xBEEF);
        ASSERT_EQ(loadlookuptable(encid, table.data()), tableLoaded);
        EXPECT_EQ(table, expectedTable(encid)) << encid;
    }
}

TEST(StringsEqual, ComparesWholeStringsTerminatorIncluded)
{
    EXPECT_TRUE(stringsEqual("-r", "-r"));
    EXPECT_TRUE(stringsEqual("", ""));
    EXPECT_FALSE(stringsEqual("-r", "-R"));
    EXPECT_FALSE(stringsEqual("-r", "-rr"));
    EXPECT_FALSE(stringsEqual("-rr", "-r"));
    EXPECT_FALSE(stringsEqual("", "-r"));
    EXPECT_FALSE(stringsEqual("b", "a"));
    EXPECT_FALSE(stringsEqual("a", "b"));
}

// The dump offsets a user can check with od: they hold in the tables the
// dump is compared with end to end.
TEST(CodePages, DumpOffsets)
{
    std::string d437 = dumpBytes(load("437"));
    ASSERT_EQ(d437.size(), 256u);
    EXPECT_EQ(hex(d437.substr(0, 8)), "C7 00 FC 00 E9 00 E2 00");
    EXPECT_EQ(hex(d437.substr(248, 8)), "7F 20 B2 00 A0 25 A0 00");
    EXPECT_EQ(hex(d437.substr(246, 2)), "1A 22");
    std::string d852 = dumpBytes(load("852"));
    EXPECT_EQ(hex(d852.substr(62, 2)), "0D 01");
    EXPECT_EQ(hex(d852.substr(110, 2)), "1A 01");
}

}  // namespace
