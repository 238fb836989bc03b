// The stream operations over Win32 handles. There is no buffering here:
// the program's ByteSource and ByteSink are the buffers, as on Linux and
// DOS. Nothing of the C runtime's stdio is used, so no byte is translated
// on the way: no CR LF for LF, no end of file at Ctrl-Z.
//
// Names arrive in UTF-8 (the command line's words, made UTF-8 once by
// wmain) and open through the wide API, so every name Windows can hold
// works, whatever the system's ANSI code page.
//
// A console is the one output that is not a byte sink: its writes go to
// the console's writer (console.h). Output that is redirected or piped is
// written as it is. The dump's new file is new_files.cpp's.
#include "streams.h"

#include "console.h"
#include "file_streams.h"
#include "names.h"
#include "standard_streams.h"
#include "stream_state.h"
#include "wide_text.h"

namespace {

io::Stream standardOutputStream = {};
io::Stream standardErrorStream = {};

// The program holds at most one file open at a time, the input file or
// the dump file; one slot more keeps that from being counted too closely.
constexpr int fileStreamCount = 2;
io::Stream fileStreams[fileStreamCount];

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
    // A character device is a console only if it has a console's mode:
    // NUL and COM1 are character devices that take bytes.
    DWORD mode = 0;
    stream.handle = handle;
    stream.console = handle != nullptr && type == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode);
}

}  // namespace

namespace windows {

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

void takeStandardHandles()
{
    takeStandardHandle(standardOutputStream, STD_OUTPUT_HANDLE);
    takeStandardHandle(standardErrorStream, STD_ERROR_HANDLE);
}

void showAsCodePage(const std::uint16_t* table)
{
    standardOutputStream.codePage = table;
}

}  // namespace windows

namespace io {

Stream* openInput(const char* name)
{
    static wchar_t wide[windows::nameCapacity];
    if (!windows::wideName(name, wide)) return nullptr;
    // Shared every way, as a file is on Linux: a file that standard output
    // appends to opens too, and inputIsOutput then refuses it. A directory
    // does not open without FILE_FLAG_BACKUP_SEMANTICS, and is refused.
    HANDLE handle = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    Stream* stream = windows::claimStream(handle);
    if (stream == nullptr) CloseHandle(handle);
    return stream;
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
    if (stream->console) return windows::writeConsole(stream, bytes, size);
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
    bool written = !stream->console || windows::writePending(stream);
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
