#include "wide_text.h"

#include <windows.h>

#include "names.h"

namespace windows {

std::size_t utf8FromUtf16(const wchar_t* text, char* out, std::size_t room)
{
    // WC_ERR_INVALID_CHARS: an unpaired surrogate fails the conversion
    // rather than becoming U+FFFD. A length of -1 converts the NUL too.
    int capacity = room < 0x7FFFFFFF ? static_cast<int>(room) : 0x7FFFFFFF;
    int length = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, out, capacity, nullptr, nullptr);
    return length > 0 ? static_cast<std::size_t>(length) : 0;
}

bool wideName(const char* name, wchar_t* wide)
{
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, wide, static_cast<int>(nameCapacity)) != 0;
}

}  // namespace windows
