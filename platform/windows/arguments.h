// The command line's words as run() takes them: wmain hands them over in
// UTF-16, and they become UTF-8 here, once, at the edge.
#ifndef VARURORU_WINDOWS_ARGUMENTS_H
#define VARURORU_WINDOWS_ARGUMENTS_H

namespace windows {

// The most words a command line can hold: Windows limits it to 32767
// UTF-16 units, and every word but the last takes a separating blank.
constexpr int maxWords = 16384;

// words[0..argc) become the UTF-8 forms of argv[0..argc), words[argc]
// nullptr, in storage of this module's own that lasts for the run. False
// when a word is not valid UTF-16; words is then undefined.
bool wordsInUtf8(int argc, wchar_t* argv[], char* words[]);

}  // namespace windows

#endif
