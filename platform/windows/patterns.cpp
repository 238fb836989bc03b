#include "patterns.h"

namespace windows {

namespace {

unsigned char capital(unsigned char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// <0, 0 or >0 as a comes before, with or after b, letters folded or not.
int compareNames(const char* a, const char* b, bool folded)
{
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
        if (folded) x = capital(x), y = capital(y);
        if (x != y || x == 0) return x - y;
    }
}

}  // namespace

bool isPattern(const char* word)
{
    for (; *word != '\0'; ++word)
        if (*word == '*' || *word == '?') return true;
    return false;
}

bool namedBefore(const char* a, const char* b)
{
    int folded = compareNames(a, b, true);
    return folded != 0 ? folded < 0 : compareNames(a, b, false) < 0;
}

}  // namespace windows
