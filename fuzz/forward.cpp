// Fuzzes the forward conversion: any bytes, under the sanitizers, and the
// round trip it guarantees. Text of code points up to U+FFFF in UTF-8,
// without a backslash or U+FEFF, comes back whole through the reverse
// conversion: a character the code page holds as its byte, any other one
// through its escape.
//
// Built with the trace off: each escape would add its trace lines to the
// reverse output. The reverse target runs with the trace on.
#include "common.h"
#include "utf8.h"

namespace {

unsigned char converted[maxOutput];
unsigned char text[3 * maxInput];

// Whether bytes are UTF-8 that round-trips: sequences of one to three
// bytes in their shortest form (surrogates included: they are escaped and
// come back as the same three bytes), no backslash and no U+FEFF, which
// the forward conversion drops.
bool roundTrips(const std::uint8_t* bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size;) {
        unsigned lead = bytes[i];
        unsigned length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
        if (length == 0 || i + length > size || lead == '\\') return false;
        unsigned value = length == 1 ? lead : length == 2 ? lead & 0x1F : lead & 0x0F;
        for (unsigned k = 1; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80) return false;
            value = value << 6 | (bytes[i + k] & 0x3F);
        }
        unsigned shortest = value < 0x80 ? 1 : value < 0x800 ? 2 : 3;
        if (shortest != length || value == 0xFEFF) return false;
        i += length;
    }
    return true;
}

// UTF-8 of code points up to U+FFFF, written without the engine.
std::size_t encode(const std::uint16_t* values, std::size_t count, unsigned char* out)
{
    std::size_t length = 0;
    for (std::size_t i = 0; i < count; ++i)
        for (char byte : utf8(values[i])) out[length++] = static_cast<unsigned char>(byte);
    return length;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint16_t lookuptable[tableSize];
    const char* encid;
    const std::uint8_t* bytes = data;
    if (!takeInput(bytes, size, lookuptable, encid)) return 0;

    // Any bytes at all: only the sanitizers judge.
    std::size_t forward = convert(convertToCodepage, lookuptable, bytes, size, converted);
    // Every input byte is consumed by some sequence, and none writes more
    // than an escape of six digits.
    if (forward > 8 * size) std::abort();
    convertIntoSmallBuffers(convertToCodepage, lookuptable, bytes, size);

    if (roundTrips(bytes, size))
        expectRoundTrip("UTF-8 input through forward and reverse", encid, lookuptable, convertToCodepage,
                        convertToUnicode, bytes, size);

    // The same bytes read as 16-bit code points, which makes every input
    // a text that must round-trip; a backslash becomes a slash and U+FEFF
    // is left out.
    std::uint16_t values[maxInput / 2];
    std::size_t count = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        std::uint16_t value = static_cast<std::uint16_t>(bytes[i] | bytes[i + 1] << 8);
        if (value == 0xFEFF) continue;
        values[count++] = value == '\\' ? '/' : value;
    }
    expectRoundTrip("code points through forward and reverse", encid, lookuptable, convertToCodepage, convertToUnicode,
                    text, encode(values, count, text));
    return 0;
}
