// The expansion of wildcards.h, through the system's own matching
// (FindFirstFileExW), so that a pattern means what it means to every
// Windows program.
#include "wildcards.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "arguments.h"
#include "names.h"
#include "patterns.h"
#include "wide_text.h"

namespace windows {

namespace {

// Room for the words after expansion: a directory of some hundred
// thousand files, the longest names Windows holds included.
constexpr int maxExpandedWords = 1 << 17;
char* expanded[maxExpandedWords + 1];
char nameStorage[16 << 20];
static_assert(maxExpandedWords > maxWords && sizeof nameStorage > 3 * 32768 + maxWords,
              "the longest command line fits as it is");

// The words so far, and the room kept for the words of the command line
// still to come, so that a pattern's matches never crowd out a later word:
// expanded[0..count), in nameStorage[0..used).
struct Expansion {
    int count;
    std::size_t used;
    int laterWords;
    std::size_t laterBytes;
};

bool isDotOrDotDot(const wchar_t* name)
{
    return name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'));
}

// Appends the word as it is, in the room kept for it.
void append(Expansion& into, const char* word)
{
    std::size_t length = std::strlen(word) + 1;
    expanded[into.count++] = static_cast<char*>(std::memcpy(nameStorage + into.used, word, length));
    into.used += length;
}

// Appends the names pattern matches, sorted; false, with nothing
// appended, if it matches none or they don't all fit.
bool appendMatches(Expansion& into, const char* pattern)
{
    static wchar_t wide[nameCapacity];
    if (!wideName(pattern, wide)) return false;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(wide, FindExInfoBasic, &found, FindExSearchNameMatch, nullptr,
                                     FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) return false;
    const Expansion before = into;
    std::size_t directory = directoryPartLength(pattern);
    bool fits = true;
    do {
        if (isDotOrDotDot(found.cFileName)) continue;
        if (into.count + into.laterWords >= maxExpandedWords ||
            directory + into.laterBytes > sizeof nameStorage - into.used) {
            fits = false;
            break;
        }
        char* name = nameStorage + into.used;
        std::memcpy(name, pattern, directory);
        std::size_t room = sizeof nameStorage - into.used - directory - into.laterBytes;
        std::size_t length = utf8FromUtf16(found.cFileName, name + directory, room);
        if (length == 0) {
            // No room, or a name with an unpaired surrogate, which has no
            // UTF-8 form and which no word could name: it is left out.
            if (utf8FromUtf16(found.cFileName, nullptr, 0) != 0) fits = false;
            continue;
        }
        expanded[into.count++] = name;
        into.used += directory + length;
    } while (fits && FindNextFileW(search, &found));
    FindClose(search);
    if (!fits || into.count == before.count) {
        into = before;
        return false;
    }
    std::sort(expanded + before.count, expanded + into.count, namedBefore);
    return true;
}

}  // namespace

char** expandWildcards(int& argc, char** words)
{
    // The command line as it is fits, far smaller than the room: each
    // word's turn keeps room for it and those after it.
    Expansion into = {0, 0, argc, 0};
    for (int i = 0; i < argc; ++i) into.laterBytes += std::strlen(words[i]) + 1;
    for (int i = 0; i < argc; ++i) {
        into.laterWords -= 1;
        into.laterBytes -= std::strlen(words[i]) + 1;
        bool fileWord = i >= 2 || (i == 1 && words[1][0] != '-');
        if (fileWord && isPattern(words[i]) && appendMatches(into, words[i])) continue;
        append(into, words[i]);
    }
    expanded[into.count] = nullptr;
    argc = into.count;
    return expanded;
}

}  // namespace windows
