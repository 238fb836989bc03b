// The C library functions the program calls, or g++ calls for it, and
// no others: the link names any that is missing.
//
// The build compiles with -fno-tree-loop-distribute-patterns: without it
// g++ sees these loops for what they are and compiles them into calls to
// themselves.
#include <cstddef>

extern "C" {

void* memcpy(void* destination, const void* source, std::size_t size)
{
    unsigned char* to = static_cast<unsigned char*>(destination);
    const unsigned char* from = static_cast<const unsigned char*>(source);
    while (size-- > 0) *to++ = *from++;
    return destination;
}

void* memchr(const void* bytes, int wanted, std::size_t size)
{
    const unsigned char* next = static_cast<const unsigned char*>(bytes);
    for (; size > 0; --size, ++next)
        if (*next == static_cast<unsigned char>(wanted)) return const_cast<unsigned char*>(next);
    return nullptr;
}

std::size_t strlen(const char* text)
{
    const char* end = text;
    while (*end != '\0') ++end;
    return static_cast<std::size_t>(end - text);
}

}  // extern "C"
