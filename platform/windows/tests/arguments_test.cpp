// The command line's conversion from UTF-16 to UTF-8, run under Wine: the
// system's own conversion, as the program calls it, checked for every code
// point against UTF-8 written here from its definition, and for every way
// a surrogate can stand alone. Exits 0 when every check holds.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "arguments.h"
#include "wide_text.h"

namespace {

int failures = 0;
int checks = 0;

void check(bool holds, const char* what, std::uint32_t value = 0)
{
    ++checks;
    if (holds) return;
    if (++failures <= 20) std::printf("FAIL %s (0x%X)\n", what, static_cast<unsigned>(value));
}

// The UTF-16 units of a code point, from the definition.
std::vector<wchar_t> utf16(std::uint32_t codepoint)
{
    if (codepoint < 0x10000) return {static_cast<wchar_t>(codepoint)};
    std::uint32_t offset = codepoint - 0x10000;
    return {static_cast<wchar_t>(0xD800 + (offset >> 10)), static_cast<wchar_t>(0xDC00 + (offset & 0x3FF))};
}

// The UTF-8 bytes of a code point, from the definition.
std::string utf8(std::uint32_t codepoint)
{
    std::string bytes;
    if (codepoint < 0x80) {
        bytes += static_cast<char>(codepoint);
    } else if (codepoint < 0x800) {
        bytes += static_cast<char>(0xC0 | codepoint >> 6);
        bytes += static_cast<char>(0x80 | (codepoint & 0x3F));
    } else if (codepoint < 0x10000) {
        bytes += static_cast<char>(0xE0 | codepoint >> 12);
        bytes += static_cast<char>(0x80 | (codepoint >> 6 & 0x3F));
        bytes += static_cast<char>(0x80 | (codepoint & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | codepoint >> 18);
        bytes += static_cast<char>(0x80 | (codepoint >> 12 & 0x3F));
        bytes += static_cast<char>(0x80 | (codepoint >> 6 & 0x3F));
        bytes += static_cast<char>(0x80 | (codepoint & 0x3F));
    }
    return bytes;
}

// The function's UTF-8 of units between two ASCII letters, the NUL
// included; "refused" where it refuses them.
std::string converted(const std::vector<wchar_t>& units, std::size_t room = 64)
{
    std::vector<wchar_t> text = {L'a'};
    text.insert(text.end(), units.begin(), units.end());
    text.push_back(L'z');
    text.push_back(L'\0');
    char out[64];
    std::size_t length = windows::utf8FromUtf16(text.data(), out, room);
    if (length == 0) return "refused";
    return std::string(out, length);
}

void everyCodePoint()
{
    int converted_ = 0;
    for (std::uint32_t codepoint = 1; codepoint <= 0x10FFFF; ++codepoint) {
        if (codepoint >= 0xD800 && codepoint <= 0xDFFF) continue;
        bool same = converted(utf16(codepoint)) == "a" + utf8(codepoint) + "z" + std::string(1, '\0');
        check(same, "a code point's UTF-8", codepoint);
        converted_ += same;
    }
    check(converted_ == 0x10FFFF - 2048, "every code point but the surrogates converted");
}

void everyLoneSurrogate()
{
    for (std::uint32_t unit = 0xD800; unit <= 0xDFFF; ++unit) {
        // Alone before an ASCII letter, and two alike.
        check(converted({static_cast<wchar_t>(unit)}) == "refused", "a lone surrogate refused", unit);
        check(converted({static_cast<wchar_t>(unit), static_cast<wchar_t>(unit)}) == "refused",
              "two like surrogates refused", unit);
    }
    // A low one before a high one is no pair; nor is a high one at the end
    // of the word.
    check(converted({0xDC00, 0xD800}) == "refused", "a low surrogate before a high one refused");
    wchar_t highAtEnd[] = {L'a', 0xDBFF, L'\0'};
    char out[16];
    check(windows::utf8FromUtf16(highAtEnd, out, sizeof out) == 0, "a high surrogate at the end refused");
}

void roomIsCountedToTheNul()
{
    // "a", U+1F600 (four bytes), "z" and the NUL: seven bytes.
    check(converted(utf16(0x1F600), 7) != "refused", "seven bytes fit in seven");
    check(converted(utf16(0x1F600), 6) == "refused", "seven bytes do not fit in six");
}

void wordsKeepTheirOrderAndEndWithNull()
{
    wchar_t program[] = L"varuroru.exe", encid[] = L"852", name[] = {L'p', 0x0159, L'.', L't', L'x', L't', L'\0'};
    wchar_t* argv[] = {program, encid, name, nullptr};
    char* words[4] = {};
    check(windows::wordsInUtf8(3, argv, words), "three words converted");
    check(words[0] != nullptr && std::strcmp(words[0], "varuroru.exe") == 0, "the first word");
    check(words[1] != nullptr && std::strcmp(words[1], "852") == 0, "the second word");
    check(words[2] != nullptr && std::strcmp(words[2], "p\xC5\x99.txt") == 0, "the third word");
    check(words[3] == nullptr, "the words end with a null pointer");

    wchar_t lone[] = {L'a', 0xD800, L'\0'};
    wchar_t* refused[] = {program, encid, lone, nullptr};
    check(!windows::wordsInUtf8(3, refused, words), "a word with a lone surrogate refuses them all");
}

}  // namespace

int wmain()
{
    everyCodePoint();
    everyLoneSurrogate();
    roomIsCountedToTheNul();
    wordsKeepTheirOrderAndEndWithNull();
    std::printf("%d checks, %d failed\n", checks, failures);
    return failures == 0 && checks > 0 ? 0 : 1;
}
