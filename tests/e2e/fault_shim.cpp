// Faults the system can hand a program, made to order: an LD_PRELOAD
// library. VARURORU_FAULTS names the faults, separated by commas:
//
//   close-stdout-eio     close(1) releases the descriptor, then says EIO, as
//                        NFS, FUSE and disk quotas do with a late write error
//   close-file-eio       the same for the close of any descriptor above 2
//   eintr                every other read, write and open is cut by a
//                        signal: it returns -1 with EINTR and does nothing
//   short-writes         a write takes at most 7 bytes
//   short-reads          a read hands over at most 7 bytes, as a pipe may
//   first-write-eio      the first write to standard output fails with EIO;
//                        the later ones go through
//   zero-writes          a write to standard output returns 0, moving nothing
//   no-tmpfile           the filesystem has no O_TMPFILE (EOPNOTSUPP), as
//                        FUSE, vfat and some network filesystems
//   tmpfile-eisdir       a kernel without O_TMPFILE, which takes its bits
//                        for O_DIRECTORY (EISDIR)
//   tmpfile-eacces       a directory in which no file can be made (EACCES)
//   no-hardlinks         linkat fails with EPERM, as on vfat
//   no-empty-path-link   linkat with AT_EMPTY_PATH fails with ENOENT, as for
//                        an unprivileged process before Linux 6.10
//   no-rename-noreplace  renameat2 with RENAME_NOREPLACE fails with EINVAL,
//                        as on NFS and CIFS
//   fsync-eio            fsync fails with EIO
//   race-on-fsync        as soon as the first fsync is done, something else
//                        comes to stand at the path VARURORU_FAULT_PATH: a
//                        racer that takes the name between a file's flush
//                        and its naming, where the naming is out of reach
//                        (Wine's wineserver makes it)
//   race-create          just before the first file is created (an open with
//                        O_CREAT), something else comes to stand at its path
//   race-name            just before the first linkat or renameat2 gives a
//                        file a name, something else comes to stand there
//   race-replace         when the program first closes a descriptor above 2,
//                        another file is moved onto the path it last created
//                        or gave a name, as soon as the close is done
//   signal-on-file-write the first write to a descriptor above 2 is preceded
//                        by the signal numbered VARURORU_FAULT_SIGNAL, sent to
//                        the program itself
//   blocked-sigint       SIGINT is blocked from the start, as a parent may
//                        hand it down
//   blocked-sigusr1      the same for SIGUSR1, a signal the program does
//                        not hold back itself
//
// What stands in the way in the race faults holds the line "raced".
//
// With VARURORU_FAULT_LOG set, the library appends one line to that file
// as the program ends: "reads after a failed write: N". With
// VARURORU_CALL_LOG set, it appends a line to that file for each call the
// program makes of open ("open PATH -> DESCRIPTOR", or "open-unnamed
// DIRECTORY -> DESCRIPTOR" with O_TMPFILE), fsync ("fsync DESCRIPTOR"),
// linkat and renameat2 ("link NAME", "rename NAME") and unlink ("unlink
// PATH"), in the order they are made.
//
// close, open, fsync, linkat, renameat2 and unlink are taken over as
// functions, in front of the C library's. read and write can't be: the C
// library's own streams call them inside itself, where no preloaded
// function reaches. So every read and write system call is trapped
// instead, wherever it is made: a seccomp filter turns it into SIGSYS,
// and the handler makes the call itself, or fails it, through a system
// call instruction of its own that the filter lets pass.
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The one system call instruction the filter lets read and write through:
// syscall(number, a, b, c) with the kernel's result, -errno on failure.
extern "C" long shimSyscall(long number, long a, long b, long c);
extern "C" char shimSyscallReturn[];
asm(".text\n"
    ".globl shimSyscall\n"
    ".hidden shimSyscall\n"
    ".type shimSyscall, @function\n"
    "shimSyscall:\n"
    "    mov %rdi, %rax\n"
    "    mov %rsi, %rdi\n"
    "    mov %rdx, %rsi\n"
    "    mov %rcx, %rdx\n"
    "    syscall\n"
    ".globl shimSyscallReturn\n"
    ".hidden shimSyscallReturn\n"
    "shimSyscallReturn:\n"  // the instruction pointer the kernel sees
    "    ret\n");

namespace {

bool faultNamed(const char* name)
{
    const char* faults = std::getenv("VARURORU_FAULTS");
    if (faults == nullptr) return false;
    std::size_t length = std::strlen(name);
    for (const char* at = faults; (at = std::strstr(at, name)) != nullptr; at += length)
        if ((at == faults || at[-1] == ',') && (at[length] == '\0' || at[length] == ',')) return true;
    return false;
}

template <typename Function>
Function real(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

int realOpen(const char* path, int flags, mode_t mode = 0)
{
    return real<int (*)(const char*, int, ...)>("open")(path, flags, mode);
}

int realClose(int descriptor)
{
    return real<int (*)(int)>("close")(descriptor);
}

// Appends a line to the file named by the variable, past the trap.
void appendLine(const char* variable, const char* line)
{
    const char* log = std::getenv(variable);
    if (log == nullptr) return;
    int saved = errno;
    int descriptor = realOpen(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (descriptor >= 0) {
        shimSyscall(SYS_write, descriptor, reinterpret_cast<long>(line), static_cast<long>(std::strlen(line)));
        realClose(descriptor);
    }
    errno = saved;
}

__attribute__((format(printf, 1, 2))) void logCall(const char* format, ...)
{
    char line[4200];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    appendLine("VARURORU_CALL_LOG", line);
}

// Makes a file holding "raced" at path, where nothing stands yet.
void race(const char* path)
{
    int other = realOpen(path, O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (other < 0) return;
    shimSyscall(SYS_write, other, reinterpret_cast<long>("raced\n"), 6);
    realClose(other);
}

// Alternates, so that every call that is cut is followed by one that goes
// through: a program that retries gets on, one that gives up shows it.
bool cutThisCall()
{
    static bool cut = false;
    cut = !cut;
    return cut;
}

bool cutCalls = false;
bool shortWrites = false;
bool shortReads = false;
bool failFirstWrite = false;
bool zeroWrites = false;
int signalOnFileWrite = 0;
bool writeHasFailed = false;
long readsAfterFailedWrite = 0;
// The path of the last file the program created or gave a name.
char lastPath[4096];

void remember(const char* path)
{
    std::snprintf(lastPath, sizeof lastPath, "%s", path);
}

// A trapped read or write: its number and arguments are in the registers,
// and what the handler leaves in RAX is the call's result.
void onTrappedCall(int, siginfo_t* info, void* context)
{
    greg_t* registers = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
    long number = info->si_syscall;
    long descriptor = registers[REG_RDI];
    long count = registers[REG_RDX];
    bool write = number == SYS_write;
    long result;
    if (cutCalls && cutThisCall()) {
        result = -EINTR;
    } else if (write && descriptor == 1 && failFirstWrite) {
        failFirstWrite = false;
        result = -EIO;
    } else if (write && descriptor == 1 && zeroWrites) {
        result = 0;
    } else {
        if (write && shortWrites && count > 7) count = 7;
        if (!write && shortReads && count > 7) count = 7;
        if (write && descriptor > 2 && signalOnFileWrite != 0) {
            shimSyscall(SYS_kill, getpid(), signalOnFileWrite, 0);
            signalOnFileWrite = 0;
        }
        if (!write && writeHasFailed) ++readsAfterFailedWrite;
        result = shimSyscall(number, descriptor, registers[REG_RSI], count);
    }
    if (write && result < 0) writeHasFailed = true;
    registers[REG_RAX] = result;
}

void trapReadsAndWrites()
{
    struct sigaction action = {};
    action.sa_sigaction = onTrappedCall;
    action.sa_flags = SA_SIGINFO;
    sigaction(SIGSYS, &action, nullptr);

    auto returnAddress = reinterpret_cast<std::uintptr_t>(shimSyscallReturn);
    constexpr std::uint32_t ipLow = offsetof(seccomp_data, instruction_pointer);
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_read, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_write, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        // The handler's own calls pass.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, ipLow),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(returnAddress), 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, ipLow + 4),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(returnAddress >> 32), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_TRAP),
    };
    sock_fprog filter = {static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &filter) != 0) {
        std::perror("fault_shim: no seccomp filter");
        std::abort();
    }
}

__attribute__((constructor)) void start()
{
    sigset_t blocked;
    sigemptyset(&blocked);
    if (faultNamed("blocked-sigint")) sigaddset(&blocked, SIGINT);
    if (faultNamed("blocked-sigusr1")) sigaddset(&blocked, SIGUSR1);
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    cutCalls = faultNamed("eintr");
    shortWrites = faultNamed("short-writes");
    shortReads = faultNamed("short-reads");
    failFirstWrite = faultNamed("first-write-eio");
    zeroWrites = faultNamed("zero-writes");
    if (faultNamed("signal-on-file-write")) {
        const char* number = std::getenv("VARURORU_FAULT_SIGNAL");
        signalOnFileWrite = number != nullptr ? std::atoi(number) : 0;
        if (signalOnFileWrite <= 0) {
            std::fputs("fault_shim: signal-on-file-write needs VARURORU_FAULT_SIGNAL\n", stderr);
            std::abort();
        }
    }
    if (cutCalls || shortWrites || shortReads || failFirstWrite || zeroWrites || signalOnFileWrite != 0 ||
        std::getenv("VARURORU_FAULT_LOG") != nullptr)
        trapReadsAndWrites();
}

__attribute__((destructor)) void report()
{
    char line[64];
    std::snprintf(line, sizeof line, "reads after a failed write: %ld\n", readsAfterFailedWrite);
    appendLine("VARURORU_FAULT_LOG", line);
}

int openWith(const char* symbol, const char* path, int flags, mode_t mode)
{
    bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
    int result;
    if (cutCalls && cutThisCall()) {
        errno = EINTR;
        result = -1;
    } else if (unnamed && (faultNamed("no-tmpfile") || faultNamed("tmpfile-eisdir") || faultNamed("tmpfile-eacces"))) {
        errno = faultNamed("no-tmpfile") ? EOPNOTSUPP : faultNamed("tmpfile-eisdir") ? EISDIR : EACCES;
        result = -1;
    } else {
        static bool raced = false;
        if ((flags & O_CREAT) && !unnamed && !raced && faultNamed("race-create")) {
            raced = true;
            race(path);
        }
        result = real<int (*)(const char*, int, ...)>(symbol)(path, flags, mode);
        if ((flags & O_CREAT) && result >= 0) remember(path);
    }
    logCall(unnamed ? "open-unnamed %s -> %d\n" : "open %s -> %d\n", path, result);
    return result;
}

// Before the first call that gives a file the name to.
void beforeNaming(const char* verb, const char* to)
{
    static bool raced = false;
    if (!raced && faultNamed("race-name")) {
        raced = true;
        race(to);
    }
    logCall("%s %s\n", verb, to);
    remember(to);
}

}  // namespace

extern "C" {

int close(int descriptor)
{
    int result = realClose(descriptor);
    static bool raced = false;
    if (descriptor > 2 && !raced && lastPath[0] != '\0' && faultNamed("race-replace")) {
        raced = true;
        char other[sizeof lastPath + 8];
        std::snprintf(other, sizeof other, "%s.other", lastPath);
        race(other);
        real<int (*)(const char*, const char*)>("rename")(other, lastPath);
    }
    bool failing = descriptor == 1 ? faultNamed("close-stdout-eio") : descriptor > 2 && faultNamed("close-file-eio");
    if (result == 0 && failing) {
        errno = EIO;
        return -1;
    }
    return result;
}

int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
    va_end(arguments);
    return openWith("open", path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    mode_t mode = (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(arguments, mode_t) : 0;
    va_end(arguments);
    return openWith("open64", path, flags, mode);
}

int fsync(int descriptor)
{
    logCall("fsync %d\n", descriptor);
    if (faultNamed("fsync-eio")) {
        errno = EIO;
        return -1;
    }
    int result = real<int (*)(int)>("fsync")(descriptor);
    static bool raced = false;
    const char* path = std::getenv("VARURORU_FAULT_PATH");
    if (!raced && path != nullptr && faultNamed("race-on-fsync")) {
        raced = true;
        race(path);
    }
    return result;
}

int linkat(int fromDirectory, const char* from, int toDirectory, const char* to, int flags)
{
    beforeNaming("link", to);
    if (faultNamed("no-hardlinks") || ((flags & AT_EMPTY_PATH) && faultNamed("no-empty-path-link"))) {
        errno = faultNamed("no-hardlinks") ? EPERM : ENOENT;
        return -1;
    }
    return real<int (*)(int, const char*, int, const char*, int)>("linkat")(fromDirectory, from, toDirectory, to,
                                                                           flags);
}

int renameat2(int fromDirectory, const char* from, int toDirectory, const char* to, unsigned flags)
{
    beforeNaming("rename", to);
    if ((flags & RENAME_NOREPLACE) && faultNamed("no-rename-noreplace")) {
        errno = EINVAL;
        return -1;
    }
    return real<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(fromDirectory, from, toDirectory,
                                                                                  to, flags);
}

int unlink(const char* path)
{
    logCall("unlink %s\n", path);
    return real<int (*)(const char*)>("unlink")(path);
}

}  // extern "C"
