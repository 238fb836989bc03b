// Output to a console window, which shows characters rather than keeping
// bytes. What a conversion writes there shows as the text it is: UTF-8 as
// its characters, and the bytes of a forward conversion, through
// showAsCodePage, each as the character it stands for in the target code
// page, as the text will look where it is going. Either is written with
// WriteConsoleW, which shows the characters whatever the console's code
// page, and leaves that page, which the console shares with the shell, as
// it was.
#ifndef VARURORU_WINDOWS_CONSOLE_H
#define VARURORU_WINDOWS_CONSOLE_H

#include <cstddef>
#include <cstdint>

namespace io {
struct Stream;
}

namespace windows {

// The length of the UTF-8 sequence that bytes[0..length) ends with, if
// the end cuts it off; 0 if it ends with a whole one, or with a byte that
// starts none.
std::size_t cutOffTail(const unsigned char* bytes, std::size_t length);

// Code page bytes as the UTF-16 units of their characters, one each, at
// out: a byte below 0x80 is ASCII, any other the entry of table, the upper
// half of the code page.
void widenCodePage(const unsigned char* bytes, std::size_t size, const std::uint16_t* table, wchar_t* out);

// Writes bytes to stream, a console, as characters; false if the console
// refuses them.
bool writeConsole(io::Stream* stream, const unsigned char* bytes, std::size_t size);

// Shows what a write to the console left pending, a sequence it cut off
// that never came whole, as U+FFFD; false if the console refuses it.
bool writePending(io::Stream* stream);

}  // namespace windows

#endif
