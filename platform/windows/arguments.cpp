#include "arguments.h"

#include <cstddef>

#include "wide_text.h"

namespace windows {

namespace {

// Each UTF-16 unit takes at most three bytes of UTF-8 (a surrogate pair,
// two units, takes four), and each word a NUL: room for the longest
// command line Windows passes.
char wordStorage[3 * 32768 + maxWords];

}  // namespace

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
