// Faults the system can hand a program, made to order: an LD_PRELOAD
// library. VARURORU_FAULTS names the faults, separated by commas:
//
//   close-stdout-eio  close(1) releases the descriptor, then says EIO, as
//                     NFS, FUSE and disk quotas do with a late write error
//   eintr             every other read and write is cut by a signal: it
//                     returns -1 with EINTR and moves nothing
//   short-writes      a write takes at most 7 bytes
//   no-tmpfile        the filesystem has no O_TMPFILE (EOPNOTSUPP)
//   race-link         something comes to stand at a path just before
//                     linkat gives a file that name
//
// With VARURORU_FAULT_LOG set, the library appends one line to that file
// as the program ends: "reads after a failed write: N".
//
// close, open and linkat are taken over as functions, in front of the C
// library's. read and write can't be: the C library's own streams call
// them inside itself, where no preloaded function reaches. So every read
// and write system call is trapped instead, wherever it is made: a seccomp
// filter turns it into SIGSYS, and the handler makes the call itself, or
// fails it, through a system call instruction of its own that the filter
// lets pass.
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
bool writeHasFailed = false;
long readsAfterFailedWrite = 0;

// A trapped read or write: its number and arguments are in the registers,
// and what the handler leaves in RAX is the call's result.
void onTrappedCall(int, siginfo_t* info, void* context)
{
    greg_t* registers = static_cast<ucontext_t*>(context)->uc_mcontext.gregs;
    long number = info->si_syscall;
    long count = registers[REG_RDX];
    long result;
    if (cutCalls && cutThisCall()) {
        result = -EINTR;
    } else {
        if (number == SYS_write && shortWrites && count > 7) count = 7;
        if (number == SYS_read && writeHasFailed) ++readsAfterFailedWrite;
        result = shimSyscall(number, registers[REG_RDI], registers[REG_RSI], count);
        if (number == SYS_write && result < 0) writeHasFailed = true;
    }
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
    cutCalls = faultNamed("eintr");
    shortWrites = faultNamed("short-writes");
    if (cutCalls || shortWrites || std::getenv("VARURORU_FAULT_LOG") != nullptr) trapReadsAndWrites();
}

__attribute__((destructor)) void report()
{
    const char* log = std::getenv("VARURORU_FAULT_LOG");
    if (log == nullptr) return;
    int descriptor = real<int (*)(const char*, int, ...)>("open")(log, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (descriptor < 0) return;
    char line[64];
    int length = std::snprintf(line, sizeof line, "reads after a failed write: %ld\n", readsAfterFailedWrite);
    shimSyscall(SYS_write, descriptor, reinterpret_cast<long>(line), length);
    real<int (*)(int)>("close")(descriptor);
}

int openWith(const char* symbol, const char* path, int flags, mode_t mode)
{
    if ((flags & O_TMPFILE) == O_TMPFILE && faultNamed("no-tmpfile")) {
        errno = EOPNOTSUPP;
        return -1;
    }
    return real<int (*)(const char*, int, ...)>(symbol)(path, flags, mode);
}

}  // namespace

extern "C" {

int close(int descriptor)
{
    int result = real<int (*)(int)>("close")(descriptor);
    if (descriptor == 1 && result == 0 && faultNamed("close-stdout-eio")) {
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

int linkat(int fromDirectory, const char* from, int toDirectory, const char* to, int flags)
{
    if (faultNamed("race-link")) {
        int other = real<int (*)(const char*, int, ...)>("open")(to, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (other >= 0) {
            real<ssize_t (*)(int, const void*, size_t)>("write")(other, "raced\n", 6);
            real<int (*)(int)>("close")(other);
        }
    }
    return real<int (*)(int, const char*, int, const char*, int)>("linkat")(fromDirectory, from, toDirectory, to,
                                                                           flags);
}

}  // extern "C"
