// UTF-8 of one code point up to U+FFFF, written from the definition and
// sharing no code with the program: what the tests and fuzzers build their
// texts with.
#ifndef VARURORU_TESTS_UTF8_H
#define VARURORU_TESTS_UTF8_H

#include <cstdint>
#include <string>

inline std::string utf8(std::uint32_t codepoint)
{
    std::string s;
    if (codepoint < 0x80) {
        s += static_cast<char>(codepoint);
    } else if (codepoint < 0x800) {
        s += static_cast<char>(0xC0 + codepoint / 64);
        s += static_cast<char>(0x80 + codepoint % 64);
    } else {
        s += static_cast<char>(0xE0 + codepoint / 4096);
        s += static_cast<char>(0x80 + codepoint / 64 % 64);
        s += static_cast<char>(0x80 + codepoint % 64);
    }
    return s;
}

#endif
