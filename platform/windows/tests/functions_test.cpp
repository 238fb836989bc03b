// The Windows stream layer's own text functions, run on the build machine:
// what names the dump refuses, the name of its new file, what the console
// writer does to bytes, and which words the guesser expands and in what
// order. Wine can't show these: it knows no device
// names in a drive-relative name, and a console's output under it is a
// terminal's. The code page tables are the program's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../console.h"
#include "../names.h"
#include "../patterns.h"
#include "codepages.h"

namespace {

struct DeviceCase {
    const wchar_t* name;
    bool device;
};

TEST(Names, DevicesInEveryForm)
{
    const DeviceCase cases[] = {
        {L"NUL", true}, {L"nul", true}, {L"CON", true}, {L"PRN", true}, {L"AUX", true},
        {L"COM0", true}, {L"COM1", true}, {L"com9", true}, {L"LPT0", true}, {L"lpt9", true},
        {L"COM\u00B9", true}, {L"LPT\u00B2", true}, {L"com\u00B3.txt", true},
        {L"CONIN$", true}, {L"conin$", true}, {L"CONOUT$", true}, {L"conout$.log", true},
        {L"nul.txt", true}, {L"Com1.log", true}, {L"com0.log", true}, {L"NUL:", true},
        // Blanks before the extension or the end go.
        {L"Com1 .log", true}, {L"nul .txt", true}, {L"CON  ", true}, {L"CONOUT$ .x", true},
        // A drive before the name, with or without a directory.
        {L"C:NUL", true}, {L"c:com1.txt", true}, {L"C:\\dir\\Com1 .log", true}, {L"d:/x/aux.c", true},
        {L"adir\\nul", true}, {L"adir/CON.bin", true},
        {L"\\\\.\\NUL", true}, {L"\\\\.\\pipe\\x", true}, {L"//./COM1", true},
        // Names that only look like one.
        {L"\\\\?\\C:\\map.bin", false}, {L"\\\\?\\UNC\\host\\share\\x", false},
        {L"NULL", false}, {L"nul_", false}, {L"CONOUT", false}, {L"CONOUT$X", false}, {L"CONIN", false},
        {L"COM10", false}, {L"COMA", false}, {L"LPT", false}, {L"CO", false}, {L"", false},
        {L"COM\u00B4", false}, {L"COM/", false}, {L"a.nul", false}, {L"nul\\x.bin", false},
        {L"C:map.bin", false}, {L"map.bin", false}, {L" nul", false}, {L"CONSOLE", false},
    };
    for (const DeviceCase& c : cases) {
        std::string narrow;
        for (const wchar_t* u = c.name; *u != L'\0'; ++u) narrow += *u < 0x80 ? static_cast<char>(*u) : '?';
        EXPECT_EQ(windows::namesDevice(c.name), c.device) << narrow;
    }
}

TEST(Names, APartLongerThanAnyFileSystemHolds)
{
    std::wstring longest(windows::longestPart, L'N');
    EXPECT_FALSE(windows::hasTooLongPart(longest.c_str()));
    EXPECT_TRUE(windows::hasTooLongPart((longest + L"N").c_str()));
    EXPECT_TRUE(windows::hasTooLongPart(std::wstring(5000, L'N').c_str()));
    EXPECT_FALSE(windows::hasTooLongPart((longest + L"\\" + longest + L"/" + longest).c_str()));
    EXPECT_TRUE(windows::hasTooLongPart((L"dir\\" + longest + L"N\\x.bin").c_str()));
    EXPECT_TRUE(windows::hasTooLongPart((L"C:\\dir/" + longest + L"N").c_str()));
    EXPECT_FALSE(windows::hasTooLongPart(L""));
}

std::wstring temporaryOf(const std::wstring& name, unsigned long processId, unsigned attempt)
{
    static wchar_t temporary[windows::nameCapacity];
    if (!windows::temporaryNameFor(name.c_str(), processId, attempt, temporary)) return L"(does not fit)";
    return temporary;
}

// The new file stands in the directory of the dump's full path, named in
// the \\?\ form, which no 260-unit limit applies to: a dump whose own name
// fits never fails for the longer name beside it.
TEST(Names, TheNewFileStandsInTheDirectoryOfTheName)
{
    EXPECT_EQ(temporaryOf(L"C:\\map.bin", 0x1a4, 0), L"\\\\?\\C:\\~varuroru-1a4-0.tmp");
    EXPECT_EQ(temporaryOf(L"C:\\map.bin", 0xffffffff, 63), L"\\\\?\\C:\\~varuroru-ffffffff-3f.tmp");
    EXPECT_EQ(temporaryOf(L"C:\\d\\map.bin", 0x20, 2), L"\\\\?\\C:\\d\\~varuroru-20-2.tmp");
    EXPECT_EQ(temporaryOf(L"z:\\sub\\dir\\map.bin", 4, 10), L"\\\\?\\z:\\sub\\dir\\~varuroru-4-a.tmp");
    // A share's path takes the UNC form.
    EXPECT_EQ(temporaryOf(L"\\\\server\\share\\m", 8, 0), L"\\\\?\\UNC\\server\\share\\~varuroru-8-0.tmp");
    // A path in the \\?\ form already stays as it is.
    EXPECT_EQ(temporaryOf(L"\\\\?\\C:\\d\\m", 8, 1), L"\\\\?\\C:\\d\\~varuroru-8-1.tmp");
    EXPECT_EQ(temporaryOf(L"\\\\?\\UNC\\s\\t\\m", 8, 1), L"\\\\?\\UNC\\s\\t\\~varuroru-8-1.tmp");
    // A colon after the drive's is a stream's.
    EXPECT_EQ(temporaryOf(L"C:\\d\\ab:c", 8, 0), L"\\\\?\\C:\\d\\~varuroru-8-0.tmp");
}

TEST(Names, TheNewFileNameFitsTheWideApiOrIsRefused)
{
    // The \\?\ prefix, the directory part and the longest name of the
    // program's own, 31 units, with the NUL within the wide API's 32768
    // units.
    std::wstring directory = L"C:\\" + std::wstring(32720, L'd') + L"\\";
    std::wstring temporary = temporaryOf(directory + L"m", 0xffffffff, 0xffffffff);
    EXPECT_EQ(temporary.size(), 4 + directory.size() + 31);
    EXPECT_LT(temporary.size(), windows::nameCapacity);
    EXPECT_EQ(temporaryOf(L"C:\\" + std::wstring(32721, L'd') + L"\\m", 1, 0), L"(does not fit)");
}

std::size_t tailOf(const std::vector<unsigned char>& bytes)
{
    return windows::cutOffTail(bytes.data(), bytes.size());
}

TEST(Console, TheSequenceAPieceEndsIn)
{
    struct TailCase {
        std::vector<unsigned char> bytes;
        std::size_t tail;
    };
    const TailCase cases[] = {
        {{}, 0},
        {{'a'}, 0},
        {{'a', 0xC3}, 1},
        {{'a', 0xC3, 0xA9}, 0},
        {{'a', 0xE0}, 1},
        {{'a', 0xE0, 0xA0}, 2},
        {{'a', 0xE0, 0xA0, 0x80}, 0},
        {{'a', 0xEF, 0xBF}, 2},
        {{'a', 0xF0}, 1},
        {{'a', 0xF0, 0x9F}, 2},
        {{'a', 0xF0, 0x9F, 0x98}, 3},
        {{0xF0, 0x9F, 0x98}, 3},
        {{'a', 0xF0, 0x9F, 0x98, 0x80}, 0},
        {{'a', 0xF4, 0x8F, 0xBF}, 3},
        // Bytes that start no sequence are no tail to wait for.
        {{'a', 0x80}, 0},
        {{'a', 0x80, 0x80, 0x80}, 0},
        {{'a', 0xF8}, 0},
        {{'a', 0xFF}, 0},
        {{'a', 0x80, 0x80, 0x80, 0x80}, 0},
    };
    for (const TailCase& c : cases) {
        std::string shown;
        for (unsigned char byte : c.bytes) shown += " " + std::to_string(byte);
        EXPECT_EQ(tailOf(c.bytes), c.tail) << shown;
    }
}

TEST(Console, EveryByteOfEveryCodePageShowsAsItsCharacter)
{
    unsigned char bytes[256];
    for (int i = 0; i < 256; ++i) bytes[i] = static_cast<unsigned char>(i);
    for (const CodePage& page : registry) {
        std::uint16_t table[tableSize];
        std::memcpy(table, defaultTable, sizeof table);
        ASSERT_EQ(loadlookuptable(page.encid, table), tableLoaded) << page.encid;
        wchar_t shown[256];
        windows::widenCodePage(bytes, sizeof bytes, table, shown);
        for (int i = 0; i < 128; ++i) EXPECT_EQ(shown[i], static_cast<wchar_t>(i)) << page.encid << " " << i;
        for (int i = 128; i < 256; ++i) EXPECT_EQ(shown[i], static_cast<wchar_t>(table[i - 128])) << page.encid << " " << i;
    }
    // Two characters known by heart: 437's 0x82 is é, 866's 0x8F is П.
    std::uint16_t table[tableSize];
    std::memcpy(table, defaultTable, sizeof table);
    wchar_t shown[2];
    const unsigned char two[] = {0x82, 0x8F};
    windows::widenCodePage(two, 2, table, shown);
    EXPECT_EQ(shown[0], L'\u00E9');
    ASSERT_EQ(loadlookuptable("866", table), tableLoaded);
    windows::widenCodePage(two + 1, 1, table, shown);
    EXPECT_EQ(shown[0], L'\u041F');
}

TEST(Patterns, AWordWithAWildcardIsAPattern)
{
    const struct {
        const char* word;
        bool pattern;
    } cases[] = {
        {"*", true}, {"*.txt", true}, {"a?.852", true}, {"sub\\*", true}, {"C:*.TXT", true}, {"?", true},
        {"a.txt", false}, {"", false}, {"-a", false}, {"sub\\a.txt", false}, {"\xC5\xBE.txt", false},
    };
    for (const auto& c : cases) EXPECT_EQ(windows::isPattern(c.word), c.pattern) << c.word;
}

TEST(Patterns, TheMatchesInTheOrderOfAnNtfsDirectory)
{
    // Capitals, as NTFS compares: '_' (0x5F) after every letter, '[' and
    // '^' too; names that differ only in case by their bytes; a name
    // beyond ASCII after them all, by its code points.
    std::vector<std::string> names = {"b.txt", "\xC5\xBEluty.txt", "_x.txt", "A.txt", "a.txt", "C.txt",
                                      "a1.txt", "[.txt", "^.txt", "Z.txt", "\xC3\xA9.txt", "a.TXT", "a"};
    const std::vector<std::string> expected = {"a", "A.txt", "a.TXT", "a.txt", "a1.txt", "b.txt", "C.txt", "Z.txt",
                                               "[.txt", "^.txt", "_x.txt", "\xC3\xA9.txt", "\xC5\xBEluty.txt"};
    for (int turn = 0; turn < 2; ++turn) {
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            return windows::namedBefore(a.c_str(), b.c_str());
        });
        EXPECT_EQ(names, expected);
        std::reverse(names.begin(), names.end());
    }
    EXPECT_FALSE(windows::namedBefore("a.txt", "a.txt"));
}

}  // namespace
