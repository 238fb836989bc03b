// Fuzzes the reverse conversion, trace lines included: any bytes, under
// the sanitizers, and the round trip it guarantees. Code page bytes without
// a backslash, each of whose bytes 0x80..0xFF stands for a code point above
// U+007F, come back whole through the forward conversion. Without a
// backslash there are no trace lines to get in the way.
#include "common.h"

namespace {

unsigned char converted[maxOutput];
unsigned char plain[maxInput];

// A byte the round trip keeps: the ? a Windows code page has for its
// undefined bytes would come back as the byte 0x3F.
bool keeps(std::uint8_t byte, const std::uint16_t* lookuptable)
{
    return byte < 0x80 ? byte != '\\' : lookuptable[byte - firstTableByte] > 0x7F;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint16_t lookuptable[tableSize];
    const char* encid;
    const std::uint8_t* bytes = data;
    if (!takeInput(bytes, size, lookuptable, encid)) return 0;

    // Any bytes at all, escapes and their trace included: only the
    // sanitizers judge.
    convert(convertToUnicode, lookuptable, bytes, size, converted);
    convertIntoSmallBuffers(convertToUnicode, lookuptable, bytes, size);

    bool allKept = true;
    for (std::size_t i = 0; i < size; ++i) allKept = allKept && keeps(bytes[i], lookuptable);
    if (allKept)
        expectRoundTrip("code page input through reverse and forward", encid, lookuptable, convertToUnicode,
                        convertToCodepage, bytes, size);

    // The same bytes with each one the round trip can't keep made an x,
    // so that every input checks it.
    for (std::size_t i = 0; i < size; ++i) plain[i] = keeps(bytes[i], lookuptable) ? bytes[i] : 'x';
    expectRoundTrip("kept bytes through reverse and forward", encid, lookuptable, convertToUnicode, convertToCodepage,
                    plain, size);
    return 0;
}
