// What the guesser's wildcards are, apart from any directory: which words
// are patterns, and the order of the names one matches. Plain functions of
// UTF-8 text, which call nothing of the system.
#ifndef VARURORU_WINDOWS_PATTERNS_H
#define VARURORU_WINDOWS_PATTERNS_H

namespace windows {

// Whether word holds * or ?, which no Windows file name can hold: it is a
// pattern, never a name.
bool isPattern(const char* word);

// Whether the name a comes before b among the names a pattern matches:
// byte by byte with the ASCII letters as capitals, as NTFS lists a
// directory, and names that differ only in case by their bytes. Every file
// system and every run gives the same order, and a UTF-8 byte order is the
// order of the code points.
bool namedBefore(const char* a, const char* b);

}  // namespace windows

#endif
