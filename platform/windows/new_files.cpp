// The dump's new file, whole at its name or absent: io::createNew and
// io::finishNew (streams.h). Windows has no unnamed files, so the dump is
// written into a new file of its own beside the name, made durable, and
// moved to the name only then, by a move that never replaces what stands
// there.
//
// Nothing is kept between the two calls but what the caller holds: the
// name it passes to both, and the stream, which keeps the attempt that
// named the new file. The names are made again from them.
#include "file_streams.h"
#include "names.h"
#include "streams.h"
#include "wide_text.h"

namespace {

// The dump's names, on the stack of the call that needs them: the name
// given, in UTF-16, its full path, and the new file's name beside it.
struct DumpNames {
    wchar_t name[windows::nameCapacity];
    wchar_t fullPath[windows::nameCapacity];
    wchar_t temporary[windows::nameCapacity];
};

// The names tried for the new file before the dump gives up: others'
// files may stand at some.
constexpr unsigned temporaryAttempts = 64;

// The new file's name of the attempt, beside the dump's full path, which
// names.fullPath must hold.
bool nameTemporary(DumpNames& names, unsigned attempt)
{
    return windows::temporaryNameFor(names.fullPath, GetCurrentProcessId(), attempt, names.temporary);
}

// The full path of names.name, the dump's name in UTF-16.
bool findFullPath(DumpNames& names)
{
    DWORD length = GetFullPathNameW(names.name, windows::nameCapacity, names.fullPath, nullptr);
    return length > 0 && length < windows::nameCapacity;
}

// Removes the dump's new file, which handle holds open: it goes when the
// handle is closed. Where the system can't mark it so, it is removed by
// name once closed.
void discardTemporary(HANDLE handle, const wchar_t* temporary)
{
    FILE_DISPOSITION_INFO disposition = {TRUE};
    bool marked = SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != 0;
    CloseHandle(handle);
    if (!marked) DeleteFileW(temporary);
}

}  // namespace

namespace io {

Created createNew(const char* name, Stream** stream)
{
    DumpNames names;
    wchar_t* dumpName = names.name;
    // An empty name names no file; a name that is no valid UTF-8 can't
    // have come from the command line.
    if (name[0] == '\0' || !windows::wideName(name, dumpName)) return Created::failed;
    // A device stands at its name whatever the directory holds.
    if (windows::namesDevice(dumpName)) return Created::exists;
    // A name no file system can hold is refused before the dump is
    // written, as one that can't be created: the move at the end would
    // fail on it.
    if (windows::hasTooLongPart(dumpName)) return Created::failed;
    // The attributes are read without opening what stands there: a file,
    // a directory, or a link, which is not followed.
    if (GetFileAttributesW(dumpName) != INVALID_FILE_ATTRIBUTES) return Created::exists;
    if (GetLastError() != ERROR_FILE_NOT_FOUND || !findFullPath(names)) return Created::failed;

    // Nobody else may open the new file meanwhile; FILE_SHARE_DELETE lets
    // the move and the removal by name through. CREATE_NEW: a file that
    // stands at a name tried is another's, and stays as it is.
    HANDLE handle = INVALID_HANDLE_VALUE;
    unsigned attempt = 0;
    for (; attempt < temporaryAttempts && handle == INVALID_HANDLE_VALUE; ++attempt) {
        if (!nameTemporary(names, attempt)) return Created::failed;
        handle = CreateFileW(names.temporary, GENERIC_WRITE | DELETE, FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS &&
            GetLastError() != ERROR_ALREADY_EXISTS)
            return Created::failed;
    }
    if (handle == INVALID_HANDLE_VALUE) return Created::failed;
    // Only a file on a disk is a dump: a directory part that leads to a
    // device (NUL\x) is refused here.
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        discardTemporary(handle, names.temporary);
        return Created::failed;
    }
    *stream = windows::claimStream(handle);
    if (*stream == nullptr) {
        // Unreachable while the program opens one file at a time; it
        // keeps a file from being left behind if that ever changes.
        discardTemporary(handle, names.temporary);
        return Created::failed;
    }
    (*stream)->newFileAttempt = attempt - 1;
    return Created::created;
}

Created finishNew(Stream* stream, const char* name, bool whole)
{
    stream->inUse = false;
    // The names createNew made, made again: the same words, the same
    // current directory, the same attempt.
    DumpNames names;
    names.temporary[0] = L'\0';
    whole = whole && windows::wideName(name, names.name) && findFullPath(names) &&
            nameTemporary(names, stream->newFileAttempt);
    // On the disk before it takes the name, so that the name never stands
    // for less than the whole dump.
    whole = whole && FlushFileBuffers(stream->handle);
    // Without MOVEFILE_REPLACE_EXISTING the move never replaces anything
    // that came to stand at the name since createNew's test.
    Created result = Created::failed;
    if (whole && MoveFileExW(names.temporary, names.name, MOVEFILE_WRITE_THROUGH))
        result = Created::created;
    else if (whole && (GetLastError() == ERROR_ALREADY_EXISTS || GetLastError() == ERROR_FILE_EXISTS))
        result = Created::exists;
    if (result == Created::created)
        CloseHandle(stream->handle);
    else
        discardTemporary(stream->handle, names.temporary);
    return result;
}

}  // namespace io
