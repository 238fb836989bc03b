// varuroru-guess.exe's wildcards. On Windows the shell hands a program its
// words as typed, and a Windows program expands * and ? in its own file
// words, as cmd's users expect of every one: varuroru-guess.exe *.txt
// guesses each text file of the directory.
#ifndef VARURORU_WINDOWS_WILDCARDS_H
#define VARURORU_WINDOWS_WILDCARDS_H

namespace windows {

// The guesser's words with each pattern among its file words (every word
// after the first, and the first unless it is an option) replaced by the
// names of what it matches, "." and ".." left out, in the order of
// patterns.h, each with the pattern's directory part before it. A pattern
// that matches nothing, or whose names don't all fit, stays the word it
// was, a name the guesser then fails to open, with its message. Updates
// argc; the words returned, with nullptr after them, last for the run.
char** expandWildcards(int& argc, char** words);

}  // namespace windows

#endif
