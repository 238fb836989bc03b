/*
 * Judges a dump's name from its text alone and builds the name of the temporary file that will
 * stand beside it. createNew asks the two tests first, so a device or an impossible name is turned
 * away before any file is made. The temporary name depends only on the arguments and no state is
 * kept, which lets finishNew build the same name again from the same path, process id and attempt.
 */
#include "names.h"

#include <cstring>
#include <cwchar>
#include <initializer_list>

namespace windows {

namespace {

bool isSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

wchar_t upperAscii(wchar_t c)
{
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

}  // namespace

bool namesDevice(const wchar_t* name)
{
    // Each test runs only if the one before it held, so a name shorter than four units is never
    // read past its NUL.
    if (isSeparator(name[0]) && isSeparator(name[1]) && name[2] == L'.' && isSeparator(name[3])) return true;
    const wchar_t* part = name;
    for (const wchar_t* c = name; *c != L'\0'; ++c)
        if (isSeparator(*c)) part = c + 1;
    if (part == name && part[0] != L'\0' && part[1] == L':') part += 2;  // a drive: C:NUL

    // The base name: up to the extension or a colon (NUL: is NUL), less
    // trailing blanks.
    std::size_t length = 0;
    while (part[length] != L'\0' && part[length] != L'.' && part[length] != L':') ++length;
    while (length > 0 && part[length - 1] == L' ') --length;

    wchar_t base[8];
    // The longest device name, CONOUT$, has seven units, so this bound also keeps the copy and its
    // NUL inside base.
    if (length < 3 || length > 7) return false;
    for (std::size_t i = 0; i < length; ++i) base[i] = upperAscii(part[i]);
    base[length] = L'\0';
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (std::wcscmp(base, device) == 0) return true;
    // Only COM and LPT with one digit are left, four units in all.
    if (length != 4) return false;
    bool numbered = (base[0] == L'C' && base[1] == L'O' && base[2] == L'M') ||
                    (base[0] == L'L' && base[1] == L'P' && base[2] == L'T');
    wchar_t digit = base[3];
    return numbered && ((digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' ||
                        digit == L'\u00B3');
}

bool hasTooLongPart(const wchar_t* name)
{
    std::size_t length = 0;
    for (const wchar_t* c = name; *c != L'\0'; ++c) {
        // A separator starts the count again, so the limit applies to each part and not to the
        // whole path.
        length = isSeparator(*c) ? 0 : length + 1;
        if (length > longestPart) return true;
    }
    return false;
}

bool temporaryNameFor(const wchar_t* fullPath, unsigned long processId, unsigned attempt, wchar_t* temporary)
{
    // The prefix that makes the path one of the \\?\ form, and what of
    // the path it stands for: a share's \\ becomes \\?\UNC\.
    const wchar_t* prefix = L"\\\\?\\";
    std::size_t replaced = 0;
    if (fullPath[0] == L'\\' && fullPath[1] == L'\\') {
        bool extended = (fullPath[2] == L'?' || fullPath[2] == L'.') && fullPath[3] == L'\\';
        prefix = extended ? L"" : L"\\\\?\\UNC\\";
        replaced = extended ? 0 : 2;
    }
    std::size_t prefixLength = std::wcslen(prefix);
    std::size_t directoryLength = directoryPartLength(fullPath) - replaced;
    // "~varuroru-", two numbers of at most eight digits, "-", ".tmp" and
    // the NUL take fewer than 40 units.
    if (prefixLength + directoryLength + 40 > nameCapacity) return false;
    std::memcpy(temporary, prefix, prefixLength * sizeof(wchar_t));
    std::memcpy(temporary + prefixLength, fullPath + replaced, directoryLength * sizeof(wchar_t));

    wchar_t* out = temporary + prefixLength + directoryLength;
    for (const wchar_t* c = L"~varuroru-"; *c != L'\0'; ++c) *out++ = *c;
    auto hex = [&out](unsigned long value) {
        wchar_t digits[8];
        int count = 0;
        // Digits come lowest first and are then written backwards: 26 gives a, 1 and so "1a". The
        // test at the end lets 0 give "0".
        do {
            digits[count++] = L"0123456789abcdef"[value % 16];
            value /= 16;
        } while (value != 0 && count < 8);
        while (count > 0) *out++ = digits[--count];
    };
    hex(processId);
    *out++ = L'-';
    hex(attempt);
    for (const wchar_t* c = L".tmp"; *c != L'\0'; ++c) *out++ = *c;
    *out = L'\0';
    return true;
}

}  // namespace windows
