// The new file, whole or absent: new_files.h tells the three ways.
#include "new_files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "descriptors.h"

namespace {

using io::Created;
using newfiles::Identity;
using newfiles::NewFile;
using newfiles::Way;

// The longest path the kernel takes (PATH_MAX).
constexpr std::size_t pathSize = 4096;

// --- Signals held back --------------------------------------------------

// The signals that end a program by default and that a user or the
// system sends.
constexpr int heldSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ};

sigset_t maskBeforeStart;

void holdSignals()
{
    sigset_t held;
    sigemptyset(&held);
    for (int signal : heldSignals) sigaddset(&held, signal);
    sigprocmask(SIG_BLOCK, &held, &maskBeforeStart);
}

// Whether a signal held back has come, one that ends the program once
// it takes effect: a run told to stop leaves no file. One that was
// blocked already before stays blocked, and ends nothing.
bool stopSignalled()
{
    sigset_t pending;
    if (sigpending(&pending) != 0) return false;
    for (int signal : heldSignals) {
        if (sigismember(&pending, signal) != 1 || sigismember(&maskBeforeStart, signal) == 1) continue;
        struct sigaction action;
        if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_DFL) return true;
    }
    return false;
}

// A signal that came while they were held takes effect here.
void releaseSignals()
{
    sigprocmask(SIG_SETMASK, &maskBeforeStart, nullptr);
}

// --- Paths --------------------------------------------------------------

// The directory that holds name, written into directory: everything before
// the last slash, "/" for a name in the root, "." for a bare name. False
// if it does not fit.
bool directoryOf(const char* name, char* directory)
{
    const char* slash = std::strrchr(name, '/');
    if (slash == nullptr) {
        std::strcpy(directory, ".");
        return true;
    }
    std::size_t length = slash == name ? 1 : static_cast<std::size_t>(slash - name);
    if (length >= pathSize) return false;
    std::memcpy(directory, name, length);
    directory[length] = '\0';
    return true;
}

// The path of the temporary file of name, written into path; false if it
// does not fit.
bool temporaryPathOf(const char* name, const char* temporaryName, char* path)
{
    char directory[pathSize];
    if (!directoryOf(name, directory)) return false;
    const char* separator = directory[std::strlen(directory) - 1] == '/' ? "" : "/";
    int length = std::snprintf(path, pathSize, "%s%s%s", directory, separator, temporaryName);
    return length > 0 && static_cast<std::size_t>(length) < pathSize;
}

Identity identityOf(const struct stat& status)
{
    return Identity{status.st_dev, status.st_ino};
}

// Removes path if the program's own file stands there: another that came
// to stand there meanwhile stays.
void removeIfOurs(const char* path, Identity ours)
{
    struct stat status;
    if (lstat(path, &status) == 0 && status.st_dev == ours.device && status.st_ino == ours.inode) ::unlink(path);
}

// --- Way 1: an unnamed file -----------------------------------------------

// An unnamed file in directory, or -1 with errno set. A kernel without
// O_TMPFILE takes its bits for O_DIRECTORY and says EISDIR; a filesystem
// without it says EOPNOTSUPP.
int openUnnamed(const char* directory)
{
    return descriptors::openRetried(directory, O_TMPFILE | O_WRONLY, 0666);
}

// Gives the open file the name. linkat never replaces what stands at a
// path, so a name taken since start's test fails with EEXIST.
// /proc/self/fd is the documented way; AT_EMPTY_PATH, for a system
// without /proc, needs a privilege the first does not.
bool linkIntoPlace(int descriptor, const char* name)
{
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", descriptor);
    if (::linkat(AT_FDCWD, path, AT_FDCWD, name, AT_SYMLINK_FOLLOW) == 0) return true;
    if (errno == EEXIST) return false;
    return ::linkat(descriptor, "", AT_FDCWD, name, AT_EMPTY_PATH) == 0;
}

// The results of giving a file its name.
enum class Naming {
    named,        // it stands at the name
    taken,        // something else came to stand there first
    unsupported,  // the filesystem can neither link nor move without replacing
    failed,
};

// Gives the open file the name by a link, as linkIntoPlace.
Naming linkOpenFile(int descriptor, const char* name)
{
    if (linkIntoPlace(descriptor, name)) return Naming::named;
    return errno == EEXIST ? Naming::taken : Naming::failed;
}

// --- Way 2: under a temporary name ----------------------------------------

// A temporary name that no one can tell in advance and take first.
void makeTemporaryName(char* name, unsigned attempt)
{
    std::uint32_t value;
    if (getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value))
        value = static_cast<std::uint32_t>(getpid()) * 2654435761u + attempt;
    std::snprintf(name, newfiles::temporaryNameSize, ".varuroru-%08x.tmp", static_cast<unsigned>(value));
}

// A new file under a temporary name in the directory of name, created
// exclusively: never one that stands there already. Open for reading too,
// for way 3. -1 with errno set when none can be made.
int openTemporary(const char* name, char* temporaryName)
{
    char path[pathSize];
    for (unsigned attempt = 0; attempt < 8; ++attempt) {
        makeTemporaryName(temporaryName, attempt);
        if (!temporaryPathOf(name, temporaryName, path)) {
            errno = ENAMETOOLONG;
            return -1;
        }
        int descriptor = descriptors::openRetried(path, O_RDWR | O_CREAT | O_EXCL, 0666);
        if (descriptor >= 0 || errno != EEXIST) return descriptor;
    }
    return -1;
}

Naming nameTemporary(int descriptor, const char* temporaryPath, const char* name)
{
    Naming linked = linkOpenFile(descriptor, name);
    if (linked != Naming::failed) return linked;
    // No hard links here (vfat, many FUSE filesystems): a move.
    if (::renameat2(AT_FDCWD, temporaryPath, AT_FDCWD, name, RENAME_NOREPLACE) == 0) return Naming::named;
    if (errno == EEXIST) return Naming::taken;
    // EINVAL: a filesystem that can't refuse to replace (CIFS, some FUSE
    // ones); ENOSYS: a kernel without renameat2.
    return errno == EINVAL || errno == ENOSYS ? Naming::unsupported : Naming::failed;
}

// --- Way 3: a copy under the name -------------------------------------------

// Copies the whole of source, from its start, into destination.
bool copyAll(int source, int destination)
{
    unsigned char buffer[512];
    for (off_t offset = 0;;) {
        ssize_t got = ::pread(source, buffer, sizeof buffer, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (!descriptors::writeAll(destination, buffer, static_cast<std::size_t>(got))) return false;
        offset += got;
    }
}

// A copy of source created exclusively under name, made durable and
// closed; what there is of it goes again if it can't be made whole.
Created copyUnderName(int source, const char* name)
{
    int copy = descriptors::openRetried(name, O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (copy < 0) return errno == EEXIST ? Created::exists : Created::failed;
    struct stat status;
    bool known = fstat(copy, &status) == 0;
    bool whole = known && copyAll(source, copy) && ::fsync(copy) == 0;
    whole = ::close(copy) == 0 && whole;
    if (whole) return Created::created;
    // A copy the program can't tell from another file is left: never
    // remove what may not be its own.
    if (known) removeIfOurs(name, identityOf(status));
    return Created::failed;
}

// --- Both ways --------------------------------------------------------------

Created create(const char* name, int* descriptor, NewFile* file)
{
    // lstat opens nothing: a FIFO at the path can't make the test wait or
    // lose a writer's data, and a link is not followed.
    struct stat status;
    if (lstat(name, &status) == 0) return Created::exists;
    // An empty name is refused here: it names no file, but its directory
    // would be taken for ".".
    if (errno != ENOENT || name[0] == '\0') return Created::failed;
    char directory[pathSize];
    if (!directoryOf(name, directory)) return Created::failed;

    file->way = Way::unnamed;
    int opened = openUnnamed(directory);
    if (opened < 0 && (errno == EOPNOTSUPP || errno == EISDIR)) {
        file->way = Way::temporary;
        opened = openTemporary(name, file->temporaryName);
    }
    if (opened < 0) return Created::failed;
    if (fstat(opened, &status) != 0) {
        // Unreachable for a descriptor just opened; without its identity
        // the file could not be told from another, so it goes at once.
        char path[pathSize];
        if (file->way == Way::temporary && temporaryPathOf(name, file->temporaryName, path)) ::unlink(path);
        ::close(opened);
        return Created::failed;
    }
    file->identity = identityOf(status);
    *descriptor = opened;
    return Created::created;
}

// The close of a file that may stand at name. A close can still report
// what the writes could not (NFS does); then the file just named is not
// whole after all, and goes.
Created closeNamed(int descriptor, Identity ours, const char* name, Created named)
{
    if (::close(descriptor) == 0 || named != Created::created) return named;
    removeIfOurs(name, ours);
    return Created::failed;
}

Created fromNaming(Naming naming)
{
    switch (naming) {
    case Naming::named:
        return Created::created;
    case Naming::taken:
        return Created::exists;
    case Naming::unsupported:
    case Naming::failed:
        break;
    }
    return Created::failed;
}

}  // namespace

namespace newfiles {

Created start(const char* name, int* descriptor, NewFile* file)
{
    holdSignals();
    Created made = create(name, descriptor, file);
    if (made != Created::created) releaseSignals();
    return made;
}

Created finish(int descriptor, const NewFile& file, const char* name, bool whole)
{
    // The data is on the disk before the name appears: after a power cut
    // the name stands for the whole file or for nothing.
    bool durable = whole && ::fsync(descriptor) == 0 && !stopSignalled();
    Created result = Created::failed;
    if (file.way == Way::unnamed) {
        // An unnamed file that is not whole, or never gets its name, goes
        // with its descriptor: nothing ever stood at the path.
        Naming naming = durable ? linkOpenFile(descriptor, name) : Naming::failed;
        result = closeNamed(descriptor, file.identity, name, fromNaming(naming));
    } else {
        char temporaryPath[pathSize];
        temporaryPathOf(name, file.temporaryName, temporaryPath);  // it fitted at the start
        Naming naming = durable ? nameTemporary(descriptor, temporaryPath, name) : Naming::failed;
        if (naming == Naming::unsupported) {
            result = copyUnderName(descriptor, name);
            ::close(descriptor);
        } else {
            result = closeNamed(descriptor, file.identity, name, fromNaming(naming));
        }
        // After a link, and whenever the file got no name; after a move
        // nothing stands there any more.
        removeIfOurs(temporaryPath, file.identity);
    }
    releaseSignals();
    return result;
}

}  // namespace newfiles
