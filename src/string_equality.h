// The string equality test of the command line's option words and the
// registry's encid words.
#ifndef VARURORU_STRING_EQUALITY_H
#define VARURORU_STRING_EQUALITY_H

// Compares two NUL-terminated strings byte by byte, terminator included,
// case-sensitively: true when they are equal. It does not order them.
inline bool stringsEqual(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        if (*a != *b) return false;
        if (*a == '\0') return true;
    }
}

#endif
