// Text between the UTF-8 inside the programs and the UTF-16 of the wide
// API, through the system's own conversions, each refusing what the other
// form can't hold rather than replacing it.
#ifndef VARURORU_WINDOWS_WIDE_TEXT_H
#define VARURORU_WINDOWS_WIDE_TEXT_H

#include <cstddef>

namespace windows {

// Converts UTF-16 text up to its NUL into UTF-8 with a NUL, within room
// bytes at out. Returns the bytes written, the NUL included, or 0 when the
// text is not valid UTF-16 (a high surrogate not followed by a low one, or
// a low one without a high one before it) or does not fit. With room 0,
// out is not written: the bytes the text needs, or 0 if it is not valid.
std::size_t utf8FromUtf16(const wchar_t* text, char* out, std::size_t room);

// A UTF-8 name as UTF-16 for the wide API, in nameCapacity units (names.h);
// false if it is no valid UTF-8 or too long.
bool wideName(const char* name, wchar_t* wide);

}  // namespace windows

#endif
