// A test helper for the Windows programs, run under Wine: prints what the
// system reads of a program's version resource, through version.dll as
// Explorer's Details and the file's properties read it, one line each in
// UTF-8:
//
//   version_info.exe FILE
//
//   file version A.B.C.D        the fixed part's numbers
//   product version A.B.C.D
//   type application            VFT_APP, or the number the type is
//   NAME: VALUE                 each string of the first translation
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <initializer_list>

namespace {

unsigned char data[1 << 16];

void print(const wchar_t* text)
{
    char bytes[4096];
    int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, bytes, sizeof bytes, nullptr, nullptr);
    DWORD written;
    if (length > 1)
        WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes, static_cast<DWORD>(length - 1), &written, nullptr);
}

void printVersion(const wchar_t* what, DWORD high, DWORD low)
{
    wchar_t line[128];
    std::swprintf(line, 128, L"%ls %lu.%lu.%lu.%lu\n", what, high >> 16, high & 0xFFFF, low >> 16, low & 0xFFFF);
    print(line);
}

}  // namespace

int wmain(int argc, wchar_t* argv[])
{
    if (argc != 2) {
        print(L"usage: version_info.exe FILE\n");
        return 2;
    }
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeW(argv[1], &ignored);
    if (size == 0 || size > sizeof data || !GetFileVersionInfoW(argv[1], 0, size, data)) {
        print(L"no version resource\n");
        return 1;
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data, L"\\", reinterpret_cast<void**>(&fixed), &length) || length < sizeof *fixed ||
        fixed->dwSignature != 0xFEEF04BD) {
        print(L"no fixed version\n");
        return 1;
    }
    printVersion(L"file version", fixed->dwFileVersionMS, fixed->dwFileVersionLS);
    printVersion(L"product version", fixed->dwProductVersionMS, fixed->dwProductVersionLS);
    wchar_t line[256];
    if (fixed->dwFileType == VFT_APP)
        print(L"type application\n");
    else
        std::swprintf(line, 256, L"type %lu\n", fixed->dwFileType), print(line);

    WORD* translation = nullptr;
    if (!VerQueryValueW(data, L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
        length < 4) {
        print(L"no translation\n");
        return 1;
    }
    std::swprintf(line, 256, L"translation %04x %u\n", translation[0], translation[1]);
    print(line);
    for (const wchar_t* name : {L"ProductName", L"ProductVersion", L"FileVersion", L"FileDescription",
                                L"InternalName", L"OriginalFilename", L"CompanyName", L"LegalCopyright",
                                L"Comments"}) {
        wchar_t path[128];
        std::swprintf(path, 128, L"\\StringFileInfo\\%04x%04x\\%ls", translation[0], translation[1], name);
        wchar_t* value = nullptr;
        bool found = VerQueryValueW(data, path, reinterpret_cast<void**>(&value), &length) && length > 0;
        std::swprintf(line, 256, L"%ls: %ls\n", name, found ? value : L"(none)");
        print(line);
    }
    return 0;
}
