// The command line's conversion from UTF-16 to UTF-8, run on the build
// machine: every code point against glibc's iconv, which shares no code
// with it, and every way a surrogate can stand alone.
#include <iconv.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "arguments.h"

namespace {

// The UTF-16 units of a code point, from the definition.
std::vector<wchar_t> utf16(std::uint32_t codepoint)
{
    if (codepoint < 0x10000) return {static_cast<wchar_t>(codepoint)};
    std::uint32_t offset = codepoint - 0x10000;
    return {static_cast<wchar_t>(0xD800 + (offset >> 10)), static_cast<wchar_t>(0xDC00 + (offset & 0x3FF))};
}

// iconv's UTF-8 of UTF-16 units, or nullopt where it refuses them.
std::optional<std::string> oracle(const std::vector<wchar_t>& units)
{
    static iconv_t converter = iconv_open("UTF-8", "UTF-16LE");
    std::string in;
    for (wchar_t unit : units) {
        in += static_cast<char>(unit & 0xFF);
        in += static_cast<char>(unit >> 8 & 0xFF);
    }
    char out[16];
    char* inNext = in.data();
    char* outNext = out;
    std::size_t inLeft = in.size(), outLeft = sizeof out;
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    if (iconv(converter, &inNext, &inLeft, &outNext, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0)
        return std::nullopt;
    return std::string(out, outNext);
}

// The function's UTF-8 of units between two ASCII letters, without the NUL,
// or nullopt where it refuses them.
std::optional<std::string> converted(const std::vector<wchar_t>& units, std::size_t room = 64)
{
    std::vector<wchar_t> text = {L'a'};
    text.insert(text.end(), units.begin(), units.end());
    text.push_back(L'z');
    text.push_back(L'\0');
    char out[64];
    std::size_t length = windows::utf8FromUtf16(text.data(), out, room);
    if (length == 0) return std::nullopt;
    EXPECT_EQ(out[length - 1], '\0');
    return std::string(out, length - 1);
}

std::string hex(const std::string& bytes)
{
    std::string text;
    for (unsigned char byte : bytes) text += "0123456789ABCDEF"[byte >> 4], text += "0123456789ABCDEF"[byte & 15];
    return text;
}

TEST(Arguments, EveryCodePointAsIconvWritesIt)
{
    ASSERT_NE(iconv_open("UTF-8", "UTF-16LE"), reinterpret_cast<iconv_t>(-1));
    int checked = 0;
    for (std::uint32_t codepoint = 1; codepoint <= 0x10FFFF; ++codepoint) {
        if (codepoint >= 0xD800 && codepoint <= 0xDFFF) continue;
        std::optional<std::string> expected = oracle(utf16(codepoint));
        ASSERT_TRUE(expected) << std::hex << codepoint;
        std::optional<std::string> got = converted(utf16(codepoint));
        ASSERT_TRUE(got) << "U+" << std::hex << codepoint << " refused";
        ASSERT_EQ(hex(*got), hex("a" + *expected + "z")) << "U+" << std::hex << codepoint;
        ++checked;
    }
    EXPECT_EQ(checked, 0x10FFFF - 2048);
}

TEST(Arguments, EveryLoneSurrogateIsRefused)
{
    for (wchar_t unit = 0xD800; unit <= 0xDFFF; ++unit) {
        // Alone before an ASCII letter, and two alike.
        EXPECT_FALSE(converted({unit})) << std::hex << static_cast<unsigned>(unit);
        EXPECT_FALSE(converted({unit, unit})) << std::hex << static_cast<unsigned>(unit);
        EXPECT_FALSE(oracle({unit, L'z'})) << "iconv takes " << std::hex << static_cast<unsigned>(unit);
    }
    // A low one before a high one is no pair; nor is a high one at the
    // end of the word.
    EXPECT_FALSE(converted({0xDC00, 0xD800}));
    wchar_t highAtEnd[] = {L'a', 0xDBFF, L'\0'};
    char out[16];
    EXPECT_EQ(windows::utf8FromUtf16(highAtEnd, out, sizeof out), 0u);
}

TEST(Arguments, RoomIsCountedToTheNul)
{
    // "a", U+1F600 (four bytes), "z" and the NUL: seven bytes.
    EXPECT_TRUE(converted(utf16(0x1F600), 7));
    EXPECT_FALSE(converted(utf16(0x1F600), 6));
}

TEST(Arguments, WordsKeepTheirOrderAndEndWithNull)
{
    wchar_t program[] = L"varuroru.exe", encid[] = L"852", name[] = {L'p', 0x0159, L'.', L't', L'x', L't', L'\0'};
    wchar_t* argv[] = {program, encid, name, nullptr};
    char* words[4] = {};
    ASSERT_TRUE(windows::wordsInUtf8(3, argv, words));
    EXPECT_STREQ(words[0], "varuroru.exe");
    EXPECT_STREQ(words[1], "852");
    EXPECT_STREQ(words[2], "p\xC5\x99.txt");
    EXPECT_EQ(words[3], nullptr);

    wchar_t lone[] = {L'a', 0xD800, L'\0'};
    wchar_t* refused[] = {program, encid, lone, nullptr};
    EXPECT_FALSE(windows::wordsInUtf8(3, refused, words));
}

}  // namespace
