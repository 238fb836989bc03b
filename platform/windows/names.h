// What a name means on Windows, apart from any file: its directory part,
// and for the dump, a device, a name too long for any part to be made, and
// the name of the dump's new file beside it. Plain functions of UTF-16
// text, which call nothing of the system.
#ifndef VARURORU_WINDOWS_NAMES_H
#define VARURORU_WINDOWS_NAMES_H

#include <cstddef>

namespace windows {

// The longest name the wide API takes, in UTF-16 units with the NUL.
constexpr std::size_t nameCapacity = 32768;

// The most UTF-16 units a file system of Windows holds in one part of a
// path, a file's or a directory's name (NTFS, FAT's long names, exFAT,
// ReFS alike).
constexpr std::size_t longestPart = 255;

// The length of the directory part of name: everything up to its last
// separator (\\ or /), or up to a drive's colon ("C:name"); 0 when name
// is a bare file name. For UTF-16 names and, since the separators and the
// colon are ASCII, for UTF-8 ones alike.
template <typename Unit>
std::size_t directoryPartLength(const Unit* name)
{
    std::size_t length = 0;
    for (std::size_t i = 0; name[i] != 0; ++i)
        if (name[i] == '\\' || name[i] == '/' || (i == 1 && name[i] == ':')) length = i + 1;
    return length;
}

// Whether the last part of name is one of the names Windows keeps for
// devices in every directory: CON, PRN, AUX, NUL, COM0..9, LPT0..9 (with
// the superscript digits as well) and the console's CONIN$ and CONOUT$,
// in any case, with any extension and trailing blanks, as in "nul.txt" or
// "C:\dir\Com1 .log". A name in the device namespace (\\.\COM1,
// \\.\pipe\...) names a device too. Such a name stands for a device
// whatever the directory holds.
bool namesDevice(const wchar_t* name);

// Whether some part of name, between separators, is longer than any file
// system holds: such a name can't be made.
bool hasTooLongPart(const wchar_t* name);

// Writes at temporary a name for the dump's new file in the directory of
// fullPath, the dump's full path as GetFullPathNameW gives it ("C:\d\x",
// "\\server\share\x", or one already in the \\?\ form): the directory in
// the \\?\ form ("\\?\C:\d\", "\\?\UNC\server\share\"), which no 260-unit
// limit applies to, so that the longer name never fails where the dump's
// own would not, and ~varuroru-<processId>-<attempt>.tmp, both numbers in
// hexadecimal. False if it does not fit in nameCapacity units.
bool temporaryNameFor(const wchar_t* fullPath, unsigned long processId, unsigned attempt, wchar_t* temporary);

}  // namespace windows

#endif
