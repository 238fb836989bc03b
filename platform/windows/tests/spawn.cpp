// A test helper for the Windows program, run under Wine: starts a command
// line with standard handles made to order, as only a program can, and
// exits with the child's exit code.
//
//   spawn.exe OUT ERR COMMAND-LINE [PIPE TEXT]
//
// OUT and ERR say what the child's standard output and standard error are:
//   file:NAME   a new file NAME (replaced if it exists)
//   null        no handle at all (NULL)
//   invalid     INVALID_HANDLE_VALUE
//   broken      a pipe whose reader has already gone
// COMMAND-LINE is the child's whole command line, in which {U+XXXX} stands
// for the one UTF-16 unit XXXX, a lone surrogate included: a word that no
// shell or cmd could put on a command line.
//
// With PIPE and TEXT, spawn.exe serves a named pipe PIPE (\\.\pipe\...)
// to the child: it waits for the child to open it, writes TEXT (in UTF-8,
// {U+XXXX} decoded), waits until the child has read it and closes its
// end, as a program that hands a file over a pipe and is done.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

namespace {

int fail(const char* what)
{
    DWORD written;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), what, static_cast<DWORD>(std::strlen(what)), &written, nullptr);
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), "\n", 1, &written, nullptr);
    return 125;
}

bool hexDigit(wchar_t c, unsigned& value)
{
    if (c >= L'0' && c <= L'9') value = value * 16 + (c - L'0');
    else if (c >= L'A' && c <= L'F') value = value * 16 + (c - L'A' + 10);
    else if (c >= L'a' && c <= L'f') value = value * 16 + (c - L'a' + 10);
    else return false;
    return true;
}

// The command line with each {U+XXXX} made the unit it names.
bool decode(const wchar_t* text, wchar_t* out, std::size_t room)
{
    std::size_t length = 0;
    while (*text != L'\0') {
        if (length + 1 >= room) return false;
        unsigned value = 0;
        if (std::wcsncmp(text, L"{U+", 3) == 0 && hexDigit(text[3], value) && hexDigit(text[4], value) &&
            hexDigit(text[5], value) && hexDigit(text[6], value) && text[7] == L'}') {
            out[length++] = static_cast<wchar_t>(value);
            text += 8;
        } else {
            out[length++] = *text++;
        }
    }
    out[length] = L'\0';
    return true;
}

// The handle a mode asks for, inheritable where it is one.
bool handleFor(const wchar_t* mode, HANDLE& handle)
{
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    if (std::wcsncmp(mode, L"file:", 5) == 0) {
        handle = CreateFileW(mode + 5, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        return handle != INVALID_HANDLE_VALUE;
    }
    if (std::wcscmp(mode, L"null") == 0) {
        handle = nullptr;
        return true;
    }
    if (std::wcscmp(mode, L"invalid") == 0) {
        handle = INVALID_HANDLE_VALUE;
        return true;
    }
    if (std::wcscmp(mode, L"broken") == 0) {
        HANDLE reader;
        if (!CreatePipe(&reader, &handle, &inherit, 0)) return false;
        CloseHandle(reader);
        return true;
    }
    return false;
}

}  // namespace

int wmain(int argc, wchar_t* argv[])
{
    if (argc != 4 && argc != 6) return fail("usage: spawn.exe OUT ERR COMMAND-LINE [PIPE TEXT]");
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    if (!handleFor(argv[1], startup.hStdOutput) || !handleFor(argv[2], startup.hStdError))
        return fail("spawn.exe: unknown handle mode, or its handle could not be made");

    static wchar_t commandLine[32768];
    if (!decode(argv[3], commandLine, sizeof commandLine / sizeof commandLine[0]))
        return fail("spawn.exe: the command line is too long");
    HANDLE pipe = INVALID_HANDLE_VALUE;
    static char text[32768];
    int textLength = 0;
    if (argc == 6) {
        static wchar_t wide[16384];
        if (!decode(argv[5], wide, sizeof wide / sizeof wide[0])) return fail("spawn.exe: the text is too long");
        textLength = WideCharToMultiByte(CP_UTF8, 0, wide, -1, text, sizeof text, nullptr, nullptr) - 1;
        pipe = CreateNamedPipeW(argv[4], PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
        if (pipe == INVALID_HANDLE_VALUE || textLength < 0) return fail("spawn.exe: the named pipe could not be made");
    }
    PROCESS_INFORMATION process;
    if (!CreateProcessW(nullptr, commandLine, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process)) {
        char message[64];
        std::snprintf(message, sizeof message, "spawn.exe: CreateProcessW failed, error %lu", GetLastError());
        return fail(message);
    }
    if (pipe != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        bool connected = ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED;
        if (!connected || !WriteFile(pipe, text, static_cast<DWORD>(textLength), &written, nullptr) ||
            written != static_cast<DWORD>(textLength) || !FlushFileBuffers(pipe))
            return fail("spawn.exe: the text could not be handed over the named pipe");
        CloseHandle(pipe);
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 126;
    GetExitCodeProcess(process.hProcess, &code);
    return static_cast<int>(code);
}
