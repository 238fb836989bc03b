// The console writer's text: what it does to bytes before the console
// sees them, apart from any call of the system.
#include "console.h"

#include "utf8_steps.h"

namespace windows {

std::size_t cutOffTail(const unsigned char* bytes, std::size_t length)
{
    for (std::size_t back = 1; back <= 3 && back <= length; ++back) {
        unsigned char byte = bytes[length - back];
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
        long payload;
        int continuations = leadByte(byte, payload);
        std::size_t needed = continuations < 0 ? 1 : static_cast<std::size_t>(continuations) + 1;
        return needed > back ? back : 0;
    }
    return 0;
}

void widenCodePage(const unsigned char* bytes, std::size_t size, const std::uint16_t* table, wchar_t* out)
{
    for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<wchar_t>(codepointOf(bytes[i], table));
}

}  // namespace windows
