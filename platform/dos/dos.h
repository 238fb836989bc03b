// The DOS runtime: what the shared program needs from DOS, and nothing more.
//
// It runs as a tiny-model .COM: CS = DS = ES = SS = the PSP's segment, and
// g++ -m16 code addresses it with 32-bit offsets that never exceed 0xFFFF.
// start.S checks the CPU and the memory, zeroes the BSS, sets up a stack,
// has arguments.cpp split the command tail into words, calls main and ends
// the program through int 21h function 4Ch with main's result.
//
// The streams are three layers deep:
//   1. int 21h wrappers (this file): one small function per DOS service,
//      its registers stated as asm constraints; a set carry flag becomes
//      the result -1 (callFailed).
//   2. handle functions (streams.cpp): whole transfers over a DOS handle.
//      A write that DOS cuts short (a full disk) is a failed write; a read
//      goes on until the buffer is full or DOS reports the end.
//   3. the stream layer (streams.cpp): the io:: operations of streams.h,
//      which the shared program calls on every platform by the same names.
//
// Where these streams differ from C's stdio: there is no buffering here
// (the program's ByteSink buffers), every file is binary, and standard
// output and standard error are text streams that write each LF as CR LF.
// Nothing ever switches them to binary mode.
#ifndef VARURORU_DOS_H
#define VARURORU_DOS_H

#include <cstdint>

namespace dos {

// What a wrapper returns when DOS sets the carry flag.
constexpr int callFailed = -1;

// DOS error code of function 5Bh when the name is already taken.
constexpr std::uint16_t errorFileExists = 0x50;

// Every wrapper is volatile because DOS acts on files and devices the
// compiler can't see, and clobbers "memory" when DOS reads or writes the
// buffer or name it is given. DOS keeps every register it does not return
// in, so no other clobber is needed.

// 3Dh, access mode 0: opens an existing file for reading. The handle, or
// callFailed (a directory can't be opened this way).
inline int openForReading(const char* name)
{
    std::uint16_t result;
    bool carry;
    asm volatile("int $0x21"
                 : "=a"(result), "=@ccc"(carry)
                 : "a"(std::uint16_t{0x3D00}), "d"(name)
                 : "memory");
    return carry ? callFailed : result;
}

// 5Bh, attributes 0: creates a new file, open for reading and writing. It
// fails if the name is taken: never an existing file is truncated. The
// handle, or callFailed with the DOS error code in *error.
inline int createNewFile(const char* name, std::uint16_t* error)
{
    std::uint16_t result;
    bool carry;
    asm volatile("int $0x21"
                 : "=a"(result), "=@ccc"(carry)
                 : "a"(std::uint16_t{0x5B00}), "c"(std::uint16_t{0}), "d"(name)
                 : "memory");
    if (carry) {
        *error = result;
        return callFailed;
    }
    return result;
}

// 3Fh: reads up to count bytes. The count read, 0 at the end of the file,
// or callFailed.
inline int readHandle(std::uint16_t handle, unsigned char* buffer, std::uint16_t count)
{
    std::uint16_t result;
    bool carry;
    asm volatile("int $0x21"
                 : "=a"(result), "=@ccc"(carry)
                 : "a"(std::uint16_t{0x3F00}), "b"(handle), "c"(count), "d"(buffer)
                 : "memory");
    return carry ? callFailed : result;
}

// 40h: writes count bytes. The count written, short of count when the
// disk is full, or callFailed. A count of 0 would truncate a file to the
// current position, so callers never pass one.
inline int writeHandle(std::uint16_t handle, const unsigned char* bytes, std::uint16_t count)
{
    std::uint16_t result;
    bool carry;
    asm volatile("int $0x21"
                 : "=a"(result), "=@ccc"(carry)
                 : "a"(std::uint16_t{0x4000}), "b"(handle), "c"(count), "d"(bytes)
                 : "memory");
    return carry ? callFailed : result;
}

// 3Eh: closes a handle; DOS writes out what it still holds for the file.
// 0, or callFailed.
inline int closeHandle(std::uint16_t handle)
{
    std::uint16_t result;
    bool carry;
    asm volatile("int $0x21"
                 : "=a"(result), "=@ccc"(carry)
                 : "a"(std::uint16_t{0x3E00}), "b"(handle)
                 : "memory");
    return carry ? callFailed : 0;
}

// 41h: deletes a file. 0, or callFailed.
inline int deleteFile(const char* name)
{
    std::uint16_t result;
    bool carry;
    asm volatile("int $0x21"
                 : "=a"(result), "=@ccc"(carry)
                 : "a"(std::uint16_t{0x4100}), "d"(name)
                 : "memory");
    return carry ? callFailed : 0;
}

// 4300h: the attributes of a file or directory, or callFailed when
// nothing stands at the name.
inline int getAttributes(const char* name)
{
    std::uint16_t result;
    std::uint16_t attributes;
    bool carry;
    asm volatile("int $0x21"
                 : "=a"(result), "=c"(attributes), "=@ccc"(carry)
                 : "a"(std::uint16_t{0x4300}), "d"(name)
                 : "memory");
    return carry ? callFailed : attributes;
}

// 4Ch, the end of the program, is the last instruction of start.S: main
// returns there, and the refusal of a CPU older than the 386 must end the
// program before any of this 386 code runs.

}  // namespace dos

#endif
