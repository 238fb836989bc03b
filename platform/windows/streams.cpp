// The stream operations over Win32 handles. There is no buffering here:
// the program's ByteSource and ByteSink are the buffers, as on Linux and
// DOS. Nothing of the C runtime's stdio is used, so no byte is translated
// on the way: no CR LF for LF, no end of file at Ctrl-Z.
//
// Names arrive in UTF-8 (the command line's words, made UTF-8 once by
// wmain) and open through the wide API, so every name Windows can hold
// works, whatever the system's ANSI code page.
//
// A console is the one output that is not a byte sink: it shows
// characters. What goes to a console is taken as UTF-8 and written with
// WriteConsoleW, which shows the characters whatever the console's code
// page, and leaves that page, which the console shares with the shell,
// as it was. Output that is redirected or piped is written as it is.
#include "streams.h"

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <initializer_list>

#include "standard_streams.h"

namespace io {

struct Stream {
    HANDLE handle;   // nullptr: no usable handle; every write fails
    bool readError;  // a read has failed; the stream reports no more input
    bool inUse;      // a slot of the file stream pool that holds an open file
    bool console;    // a console: UTF-8 in, characters out by WriteConsoleW
    // The start of a UTF-8 sequence that the last write to a console cut
    // off, completed by the next one.
    unsigned char pending[3];
    std::size_t pendingLength;
};

}  // namespace io

namespace {

io::Stream standardOutputStream = {};
io::Stream standardErrorStream = {};

// The program holds at most one file open at a time, the input file or
// the dump file; one slot more keeps that from being counted too closely.
constexpr int fileStreamCount = 2;
io::Stream fileStreams[fileStreamCount];

// The longest name the wide API takes, in UTF-16 units with the NUL.
constexpr int nameCapacity = 32768;

// The dump's name and the name of the new file written for it, kept from
// createNew to finishNew. The program makes one dump at a time.
wchar_t dumpName[nameCapacity];
wchar_t temporaryName[nameCapacity];

io::Stream* claimStream(HANDLE handle)
{
    for (io::Stream& stream : fileStreams) {
        if (!stream.inUse) {
            stream = io::Stream{};
            stream.handle = handle;
            stream.inUse = true;
            return &stream;
        }
    }
    return nullptr;
}

// A UTF-8 name as UTF-16 for the wide API; false if it is no valid UTF-8
// or too long.
bool wideName(const char* name, wchar_t* wide)
{
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, wide, nameCapacity) != 0;
}

bool isSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

wchar_t upperAscii(wchar_t c)
{
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// Whether the last part of name is one of the names Windows keeps for
// devices in every directory: CON, PRN, AUX, NUL, COM0..9, LPT0..9 (with
// the superscript digits as well) and the console's CONIN$ and CONOUT$,
// in any case, with any extension and trailing blanks, as in "nul.txt" or
// "C:\dir\Com1 .log". A name in the device namespace (\\.\COM1,
// \\.\pipe\...) names a device too. Such a name stands for a device
// whatever the directory holds, so the dump refuses it as existing.
bool namesDevice(const wchar_t* name)
{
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
    if (length < 3 || length > 7) return false;
    for (std::size_t i = 0; i < length; ++i) base[i] = upperAscii(part[i]);
    base[length] = L'\0';
    for (const wchar_t* device : {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"})
        if (std::wcscmp(base, device) == 0) return true;
    if (length != 4) return false;
    bool numbered = (base[0] == L'C' && base[1] == L'O' && base[2] == L'M') ||
                    (base[0] == L'L' && base[1] == L'P' && base[2] == L'T');
    wchar_t digit = base[3];
    return numbered && ((digit >= L'0' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' ||
                        digit == L'\u00B3');
}

// A name for the dump's new file in the directory of name: its directory
// part (everything up to the last separator, or a drive's colon) and a
// name of the program's own, numbered by attempt. False if it does not
// fit.
bool temporaryNameFor(const wchar_t* name, unsigned attempt, wchar_t* temporary)
{
    std::size_t directoryLength = 0;
    for (std::size_t i = 0; name[i] != L'\0'; ++i)
        if (isSeparator(name[i]) || (i == 1 && name[i] == L':')) directoryLength = i + 1;
    if (directoryLength + 40 > static_cast<std::size_t>(nameCapacity)) return false;
    std::memcpy(temporary, name, directoryLength * sizeof(wchar_t));

    // ~varuroru-<process id>-<attempt>.tmp, in hexadecimal.
    wchar_t* out = temporary + directoryLength;
    for (const wchar_t* c = L"~varuroru-"; *c != L'\0'; ++c) *out++ = *c;
    auto hex = [&out](unsigned long value) {
        wchar_t digits[8];
        int count = 0;
        do {
            digits[count++] = L"0123456789abcdef"[value % 16];
            value /= 16;
        } while (value != 0);
        while (count > 0) *out++ = digits[--count];
    };
    hex(GetCurrentProcessId());
    *out++ = L'-';
    hex(attempt);
    for (const wchar_t* c = L".tmp"; *c != L'\0'; ++c) *out++ = *c;
    *out = L'\0';
    return true;
}

// Removes the dump's new file, which handle holds open: it goes when the
// handle is closed. Where the system can't mark it so, it is removed by
// name once closed.
void discardTemporary(HANDLE handle)
{
    FILE_DISPOSITION_INFO disposition = {TRUE};
    bool marked = SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
    CloseHandle(handle);
    if (!marked) DeleteFileW(temporaryName);
}

// The length of the UTF-8 sequence that bytes[0..length) ends with, if
// the end cuts it off; 0 if it ends with a whole one.
std::size_t cutOffTail(const unsigned char* bytes, std::size_t length)
{
    for (std::size_t back = 1; back <= 3 && back <= length; ++back) {
        unsigned char byte = bytes[length - back];
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
        std::size_t needed = byte >= 0xF0 && byte <= 0xF7 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return needed > back ? back : 0;
    }
    return 0;
}

// Writes UTF-8 bytes to a console as characters; a byte that is no part
// of a whole sequence shows as U+FFFD.
bool writeCharacters(HANDLE console, const unsigned char* bytes, std::size_t size)
{
    if (size == 0) return true;
    // Each byte gives at most one UTF-16 unit: four bytes give two.
    wchar_t characters[4096 + 3];
    int count = MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(bytes), static_cast<int>(size),
                                    characters, static_cast<int>(sizeof characters / sizeof characters[0]));
    if (count <= 0) return false;
    for (int done = 0; done < count;) {
        DWORD written = 0;
        if (!WriteConsoleW(console, characters + done, static_cast<DWORD>(count - done), &written, nullptr) ||
            written == 0)
            return false;
        done += static_cast<int>(written);
    }
    return true;
}

// The console's write: in pieces, each ended before a sequence that it
// would cut, the rest of which comes with the next write.
bool writeConsole(io::Stream* stream, const unsigned char* bytes, std::size_t size)
{
    constexpr std::size_t piece = 4096;
    unsigned char chunk[piece + 3];
    while (size > 0) {
        std::size_t length = stream->pendingLength;
        std::memcpy(chunk, stream->pending, length);
        std::size_t taken = size < piece ? size : piece;
        std::memcpy(chunk + length, bytes, taken);
        length += taken;
        bytes += taken;
        size -= taken;
        std::size_t whole = length - cutOffTail(chunk, length);
        stream->pendingLength = length - whole;
        std::memcpy(stream->pending, chunk + whole, stream->pendingLength);
        if (!writeCharacters(stream->handle, chunk, whole)) return false;
    }
    return true;
}

void takeStandardHandle(io::Stream& stream, DWORD which)
{
    stream = io::Stream{};
    HANDLE handle = GetStdHandle(which);
    if (handle == INVALID_HANDLE_VALUE) handle = nullptr;
    // A handle the process does not hold (closed, or never given) is no
    // stream: its number may later come back for a file the run opens,
    // which writes to the standard stream must never reach.
    SetLastError(NO_ERROR);
    DWORD type = handle != nullptr ? GetFileType(handle) : FILE_TYPE_UNKNOWN;
    if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) handle = nullptr;
    DWORD mode = 0;
    stream.handle = handle;
    stream.console = handle != nullptr && type == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode);
}

}  // namespace

namespace windows {

void takeStandardHandles()
{
    takeStandardHandle(standardOutputStream, STD_OUTPUT_HANDLE);
    takeStandardHandle(standardErrorStream, STD_ERROR_HANDLE);
}

}  // namespace windows

namespace io {

Stream* openInput(const char* name)
{
    static wchar_t wide[nameCapacity];
    if (!wideName(name, wide)) return nullptr;
    // Shared every way, as a file is on Linux: a file that standard output
    // appends to opens too, and inputIsOutput then refuses it. A directory
    // does not open without FILE_FLAG_BACKUP_SEMANTICS, and is refused.
    HANDLE handle = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    Stream* stream = claimStream(handle);
    if (stream == nullptr) CloseHandle(handle);
    return stream;
}

Created createNew(const char* name, Stream** stream)
{
    // An empty name names no file; a name that is no valid UTF-8 can't
    // have come from the command line.
    if (name[0] == '\0' || !wideName(name, dumpName)) return Created::failed;
    if (namesDevice(dumpName)) return Created::exists;
    // The attributes are read without opening what stands there: a file,
    // a directory, or a link, which is not followed.
    if (GetFileAttributesW(dumpName) != INVALID_FILE_ATTRIBUTES) return Created::exists;
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return Created::failed;

    // The dump is written into a new file of its own beside the name, and
    // moved to the name only when whole (finishNew). Nobody else may open
    // it meanwhile; FILE_SHARE_DELETE lets the move and the removal by
    // name through.
    HANDLE handle = INVALID_HANDLE_VALUE;
    for (unsigned attempt = 0; attempt < 64 && handle == INVALID_HANDLE_VALUE; ++attempt) {
        if (!temporaryNameFor(dumpName, attempt, temporaryName)) return Created::failed;
        handle = CreateFileW(temporaryName, GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
            GetLastError() != ERROR_ALREADY_EXISTS)
            return Created::failed;
    }
    if (handle == INVALID_HANDLE_VALUE) return Created::failed;
    // Only a file on a disk is a dump: a directory part that leads to a
    // device (NUL\x) is refused here.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        discardTemporary(handle);
        return Created::failed;
    }
    *stream = claimStream(handle);
    if (*stream == nullptr) {
        // Unreachable while the program opens one file at a time; it
        // keeps a file from being left behind if that ever changes.
        discardTemporary(handle);
        return Created::failed;
    }
    return Created::created;
}

Created finishNew(Stream* stream, const char* /*name*/, bool whole)
{
    stream->inUse = false;
    // On the disk before it takes the name, so that the name never stands
    // for less than the whole dump.
    whole = whole && FlushFileBuffers(stream->handle);
    // Without MOVEFILE_REPLACE_EXISTING the move never replaces anything
    // that came to stand at the name since createNew's test.
    Created result = Created::failed;
    if (whole && MoveFileExW(temporaryName, dumpName, MOVEFILE_WRITE_THROUGH))
        result = Created::created;
    else if (whole && (GetLastError() == ERROR_ALREADY_EXISTS || GetLastError() == ERROR_FILE_EXISTS))
        result = Created::exists;
    if (result == Created::created)
        CloseHandle(stream->handle);
    else
        discardTemporary(stream->handle);
    return result;
}

std::size_t read(Stream* stream, unsigned char* buffer, std::size_t size)
{
    // Until the buffer is full or the end: a pipe or a console hands over
    // what it has, which may be less.
    std::size_t total = 0;
    while (total < size && !stream->readError) {
        DWORD got = 0;
        if (!ReadFile(stream->handle, buffer + total, static_cast<DWORD>(size - total), &got, nullptr)) {
            // A pipe whose writer has gone has ended, like a file.
            DWORD error = GetLastError();
            if (error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF) stream->readError = true;
            break;
        }
        if (got == 0) break;
        total += got;
    }
    return total;
}

bool readFailed(Stream* stream)
{
    return stream->readError;
}

bool write(Stream* stream, const unsigned char* bytes, std::size_t size)
{
    if (stream->handle == nullptr) return false;
    if (stream->console) return writeConsole(stream, bytes, size);
    while (size > 0) {
        DWORD put = 0;
        DWORD part = size < 0x40000000 ? static_cast<DWORD>(size) : 0x40000000;
        // No progress at all is a failure too, or the loop would not end.
        if (!WriteFile(stream->handle, bytes, part, &put, nullptr) || put == 0) return false;
        bytes += put;
        size -= put;
    }
    return true;
}

bool close(Stream* stream)
{
    stream->inUse = false;
    if (stream->handle == nullptr) return false;
    // A sequence that the output left unfinished shows as U+FFFD.
    bool written = !stream->console || writeCharacters(stream->handle, stream->pending, stream->pendingLength);
    stream->pendingLength = 0;
    return CloseHandle(stream->handle) && written;
}

bool inputIsOutput(Stream* input)
{
    // As on Linux: the same file (volume serial number and file index),
    // standard output a file on a disk, and input left to read, so that the
    // output would be read back as it is written. A file that cmd's >
    // has just emptied is converted: it holds nothing.
    HANDLE output = standardOutputStream.handle;
    if (output == nullptr || GetFileType(output) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION in, out;
    if (!GetFileInformationByHandle(input->handle, &in) || !GetFileInformationByHandle(output, &out)) return false;
    if ((out.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || in.dwVolumeSerialNumber != out.dwVolumeSerialNumber ||
        in.nFileIndexHigh != out.nFileIndexHigh || in.nFileIndexLow != out.nFileIndexLow)
        return false;
    LARGE_INTEGER zero = {}, position;
    if (!SetFilePointerEx(input->handle, zero, &position, FILE_CURRENT)) return false;
    ULONGLONG size = (static_cast<ULONGLONG>(in.nFileSizeHigh) << 32) | in.nFileSizeLow;
    return static_cast<ULONGLONG>(position.QuadPart) < size;
}

Stream* standardOutput()
{
    return &standardOutputStream;
}

Stream* standardError()
{
    return &standardErrorStream;
}

}  // namespace io
