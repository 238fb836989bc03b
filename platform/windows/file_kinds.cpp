// Why a file did not open, for the guesser: asked of the name through the
// wide API, as the streams open it, so that a name in any script is the
// file the open was refused for.
#include "file_kinds.h"

#include <windows.h>

namespace io {

bool isDirectory(const char* name)
{
    // The longest name the wide API takes, in UTF-16 units with the NUL.
    static wchar_t wide[32768];
    // A name that is no valid UTF-8 opened nothing, and names no directory.
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, wide, sizeof wide / sizeof wide[0]) == 0) {
        return false;
    }
    DWORD attributes = GetFileAttributesW(wide);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace io
