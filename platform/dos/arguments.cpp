// The argument words, split from the command tail that DOS leaves in the
// PSP. Blanks and tabs separate words; a double quote opens or closes a
// run in which blanks and tabs belong to the word, and is itself dropped,
// so "" is an empty word. Nothing else is special: a backslash is a path
// separator on DOS and stands for itself.
#include <cstddef>

#include "arguments.h"

namespace {

// The tail holds at most 127 bytes. Each word takes at most as many bytes
// as it came from plus its NUL, and words are kept apart by at least one
// blank, so the words fit in one byte more than the tail; there are at
// most 64 of them, the shortest being one byte and a blank.
constexpr std::size_t tailCapacity = 127;
constexpr std::size_t wordCapacity = 64;

char wordText[tailCapacity + 1];

// argv[0], as main expects one. The program never looks at it, so the
// path DOS 3 and later store behind the environment is not fetched.
char programName[] = "VARURORU";

bool isBlank(unsigned char c)
{
    return c == ' ' || c == '\t';
}

}  // namespace

extern "C" {

char* argumentVector[1 + wordCapacity + 1];

int splitCommandTail()
{
    std::size_t length = commandTail[0];
    if (length > tailCapacity) length = tailCapacity;
    const unsigned char* next = commandTail + 1;
    const unsigned char* end = next + length;

    int argc = 0;
    argumentVector[argc++] = programName;
    char* out = wordText;
    for (;;) {
        while (next != end && isBlank(*next)) ++next;
        // The length byte should already stop here; the CR is checked as
        // well, as DOS itself and other start-up codes do.
        if (next == end || *next == '\r') break;
        argumentVector[argc++] = out;
        bool quoted = false;
        while (next != end && *next != '\r' && (quoted || !isBlank(*next))) {
            if (*next == '"')
                quoted = !quoted;
            else
                *out++ = static_cast<char>(*next);
            ++next;
        }
        *out++ = '\0';
    }
    argumentVector[argc] = nullptr;
    return argc;
}

}  // extern "C"
