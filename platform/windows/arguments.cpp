#include "arguments.h"

#include <windows.h>

namespace windows {

namespace {

// Each UTF-16 unit takes at most three bytes of UTF-8 (a surrogate pair,
// two units, takes four), and each word a NUL: room for the longest
// command line Windows passes.
char wordStorage[3 * 32768 + maxWords];

}  // namespace

std::size_t utf8FromUtf16(const wchar_t* text, char* out, std::size_t room)
{
    // WC_ERR_INVALID_CHARS: an unpaired surrogate fails the conversion
    // rather than becoming U+FFFD. A length of -1 converts the NUL too.
    int capacity = room < 0x7FFFFFFF ? static_cast<int>(room) : 0x7FFFFFFF;
    int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, out, capacity, nullptr, nullptr);
    return length > 0 ? static_cast<std::size_t>(length) : 0;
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
