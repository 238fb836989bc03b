#include "arguments.h"

namespace windows {

namespace {

// Each UTF-16 unit takes at most three bytes of UTF-8 (a surrogate pair,
// two units, takes four), and each word a NUL: room for the longest
// command line Windows passes.
char wordStorage[3 * 32768 + maxWords];

bool isHighSurrogate(unsigned unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(unsigned unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

std::size_t utf8FromUtf16(const wchar_t* text, char* out, std::size_t room)
{
    std::size_t length = 0;
    for (const wchar_t* unit = text;; ++unit) {
        unsigned long codepoint = static_cast<unsigned short>(*unit);
        if (isLowSurrogate(codepoint)) return 0;
        if (isHighSurrogate(codepoint)) {
            unsigned low = static_cast<unsigned short>(unit[1]);
            if (!isLowSurrogate(low)) return 0;
            codepoint = 0x10000 + ((codepoint - 0xD800) << 10) + (low - 0xDC00);
            ++unit;
        }
        unsigned char form[4];
        std::size_t size;
        if (codepoint < 0x80) {
            form[0] = static_cast<unsigned char>(codepoint);
            size = 1;
        } else if (codepoint < 0x800) {
            form[0] = static_cast<unsigned char>(0xC0 | codepoint >> 6);
            form[1] = static_cast<unsigned char>(0x80 | (codepoint & 0x3F));
            size = 2;
        } else if (codepoint < 0x10000) {
            form[0] = static_cast<unsigned char>(0xE0 | codepoint >> 12);
            form[1] = static_cast<unsigned char>(0x80 | (codepoint >> 6 & 0x3F));
            form[2] = static_cast<unsigned char>(0x80 | (codepoint & 0x3F));
            size = 3;
        } else {
            form[0] = static_cast<unsigned char>(0xF0 | codepoint >> 18);
            form[1] = static_cast<unsigned char>(0x80 | (codepoint >> 12 & 0x3F));
            form[2] = static_cast<unsigned char>(0x80 | (codepoint >> 6 & 0x3F));
            form[3] = static_cast<unsigned char>(0x80 | (codepoint & 0x3F));
            size = 4;
        }
        if (room - length < size) return 0;
        for (std::size_t i = 0; i < size; ++i) out[length++] = static_cast<char>(form[i]);
        if (codepoint == 0) return length;
    }
}

bool wordsInUtf8(int argc, wchar_t* argv[], char* words[])
{
    std::size_t used = 0;
    for (int i = 0; i < argc; ++i) {
        std::size_t length = utf8FromUtf16(argv[i], wordStorage + used, sizeof wordStorage - used);
        if (length == 0) return false;
        words[i] = wordStorage + used;
        used += length;
    }
    words[argc] = nullptr;
    return true;
}

}  // namespace windows
