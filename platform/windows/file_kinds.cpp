// Why a file did not open, for the guesser: asked of the name through the
// wide API, as the streams open it, so that a name in any script is the
// file the open was refused for.
#include "file_kinds.h"

#include <windows.h>

#include "names.h"
#include "wide_text.h"

namespace io {

bool isDirectory(const char* name)
{
    static wchar_t wide[windows::nameCapacity];
    // A name that is no valid UTF-8 opened nothing, and names no directory.
    if (!windows::wideName(name, wide)) return false;
    DWORD attributes = GetFileAttributesW(wide);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace io
