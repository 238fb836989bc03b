// A scripted DOS in place of the int 21h wrappers, so that the handle
// functions and the stream layer run as an ordinary program on the build
// machine. Same names and results as the real dos.h; what each call does
// is set by the test through fake::.
#ifndef VARURORU_DOS_H
#define VARURORU_DOS_H

#include <cstdint>
#include <string>
#include <vector>

namespace dos {
constexpr int callFailed = -1;
constexpr std::uint16_t errorFileExists = 0x50;
}  // namespace dos

namespace fake {

constexpr int handleCount = 8;

// What was written to each handle, and the size of every write call.
inline std::string written[handleCount];
inline std::vector<std::uint16_t> writeCalls;
// Bytes the disk still takes; a write beyond it is cut short. Negative:
// no limit.
inline long diskRoom = -1;

// What a read hands over, at most readChunk bytes a call (a device gives
// a line at a time); the call after readFailsAfter calls fails. A device
// such as CON reports an end (a read of 0 bytes) at readEndAt, once, and
// then hands over the rest if it is read again. readCalls counts every
// call.
inline std::string readData;
inline std::size_t readPosition = 0;
inline std::size_t readChunk = 0xFFFF;
inline int readFailsAfter = -1;
inline int readCalls = 0;
inline std::size_t readEndAt = std::string::npos;

// Results of the calls that open, create, close and delete.
inline int openResult = 5;
inline int createResult = 6;
inline std::uint16_t createError = 0;
inline int attributesResult = dos::callFailed;
inline int closeResult = 0;
inline std::vector<std::uint16_t> closed;
inline std::vector<std::string> deleted;

inline void reset()
{
    for (std::string& bytes : written) bytes.clear();
    writeCalls.clear();
    diskRoom = -1;
    readData.clear();
    readPosition = 0;
    readChunk = 0xFFFF;
    readFailsAfter = -1;
    readCalls = 0;
    readEndAt = std::string::npos;
    openResult = 5;
    createResult = 6;
    createError = 0;
    attributesResult = dos::callFailed;
    closeResult = 0;
    closed.clear();
    deleted.clear();
}

}  // namespace fake

namespace dos {

inline int openForReading(const char*)
{
    return fake::openResult;
}

inline int createNewFile(const char*, std::uint16_t* error)
{
    if (fake::createResult == callFailed) *error = fake::createError;
    return fake::createResult;
}

inline int readHandle(std::uint16_t, unsigned char* buffer, std::uint16_t count)
{
    int call = fake::readCalls++;
    if (fake::readFailsAfter >= 0 && call >= fake::readFailsAfter) return callFailed;
    if (fake::readPosition == fake::readEndAt) {
        fake::readEndAt = std::string::npos;
        return 0;
    }
    std::size_t left = (fake::readEndAt < fake::readData.size() ? fake::readEndAt : fake::readData.size()) -
                       fake::readPosition;
    std::size_t n = count < left ? count : left;
    if (n > fake::readChunk) n = fake::readChunk;
    fake::readData.copy(reinterpret_cast<char*>(buffer), n, fake::readPosition);
    fake::readPosition += n;
    return static_cast<int>(n);
}

inline int writeHandle(std::uint16_t handle, const unsigned char* bytes, std::uint16_t count)
{
    fake::writeCalls.push_back(count);
    std::size_t n = count;
    if (fake::diskRoom >= 0 && n > static_cast<std::size_t>(fake::diskRoom)) n = static_cast<std::size_t>(fake::diskRoom);
    if (fake::diskRoom >= 0) fake::diskRoom -= static_cast<long>(n);
    fake::written[handle].append(reinterpret_cast<const char*>(bytes), n);
    return static_cast<int>(n);
}

inline int closeHandle(std::uint16_t handle)
{
    fake::closed.push_back(handle);
    return fake::closeResult;
}

inline int deleteFile(const char* name)
{
    fake::deleted.push_back(name);
    return 0;
}

inline int getAttributes(const char*)
{
    return fake::attributesResult;
}

}  // namespace dos

#endif
