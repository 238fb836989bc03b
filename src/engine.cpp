// The conversion engine: the forward and the reverse loop, with the pieces
// they are made of. Where the platform has block converters (blocks.h),
// each loop hands them what they take on and goes the byte-at-a-time way
// for the rest.
#include "engine.h"

#include <cstring>

#include "blocks.h"
#include "codepages.h"
#include "profile_contract.h"
#include "utf8_steps.h"

namespace {

// The reverse conversion's read-ahead: u and four digits.
constexpr int escapeLength = 5;

// The block converters write CR like any other byte.
static_assert(!(profile::convertsInBlocks && profile::dropCarriageReturn), "block conversion writes CR");

// One trace line: format with each "%d" replaced by the next value. Unused
// in a build without the trace.
[[maybe_unused]] void traceLine(ByteSink& output, const char* format, long first, long second = 0)
{
    long values[] = {first, second};
    int used = 0;
    for (const char* c = format; *c != '\0'; ++c) {
        if (c[0] == '%' && c[1] == 'd') {
            writeDecimal(output, values[used++]);
            ++c;
        } else {
            writeByte(output, static_cast<unsigned char>(*c));
        }
    }
    writeByte(output, '\n');
}

// A block converter over what the input buffer holds and the output buffer
// has room for. Unused where the platform has no block converters.
[[maybe_unused]] void convertInBlocks(blocks::Converter converter, const profile::BlockTables& tables,
                                      ByteSource& input, ByteSink& output)
{
    unsigned char* out = output.buffer + output.length;
    converter(tables, input.next, input.end, out, output.buffer + output.capacity);
    output.length = static_cast<std::size_t>(out - output.buffer);
}

// The reverse conversion of the bytes at the front of the input buffer up
// to the next backslash, which may open an escape, from buffer to buffer.
// Without block converters: in stretches that surely fit the output
// buffer, so that no byte needs a test for room.
void convertPlainRun(const profile::BlockTables& tables, ByteSource& input, const std::uint16_t* lookuptable,
                     ByteSink& output)
{
    if constexpr (profile::convertsInBlocks) {
        convertInBlocks(blocks::reverse, tables, input, output);
        return;
    }
    const unsigned char* next = input.next;
    while (next != input.end) {
        if (output.capacity - output.length < longestUtf8) flushSink(output);
        std::size_t fits = (output.capacity - output.length) / longestUtf8;
        std::size_t left = static_cast<std::size_t>(input.end - next);
        const unsigned char* stop = next + (left < fits ? left : fits);
        const void* backslash = std::memchr(next, '\\', static_cast<std::size_t>(stop - next));
        if (backslash != nullptr) stop = static_cast<const unsigned char*>(backslash);
        unsigned char* out = output.buffer + output.length;
        while (next != stop) {
            std::uint16_t codepoint = codepointOf(*next++, lookuptable);
            if (profile::dropCarriageReturn && codepoint == '\r') continue;
            out = encodeUtf8(out, codepoint);
        }
        output.length = static_cast<std::size_t>(out - output.buffer);
        if (backslash != nullptr) break;
    }
    input.next = next;
}

// The escape test for a backslash just taken: reads ahead into escbuff,
// behind the entries it still holds, and writes either the escaped
// character or the backslash. Returns the entries left to replay.
//
// esclen is at most escapeLength - 1 on entry, which keeps the first
// store, made before any test, inside escbuff: the backslash is either new
// (esclen 0) or was just popped from a full read-ahead, which leaves at
// most four behind it.
int escapeTest(ByteSource& input, int* escbuff, int esclen, ByteSink& output)
{
    if constexpr (profile::traceEscapes) traceLine(output, "DEBUG saw \\ escape char, esclen now %d", esclen);
    int value;
    do {
        value = readByte(input);
        escbuff[esclen++] = value;
    } while (esclen < escapeLength && value != endOfInput);
    if constexpr (profile::traceEscapes) traceLine(output, "DEBUG read escbuf, esclen now %d", esclen);

    long codepoint = escapeCodepoint(escbuff, esclen);
    if (codepoint != notAnEscape) {
        if constexpr (profile::traceEscapes) traceLine(output, "DEBUG found unicodeToken %d", codepoint);
        outputUnicodeToken(output, static_cast<std::uint16_t>(codepoint));
        return 0;
    }
    if constexpr (profile::traceEscapes)
        traceLine(output, "DEBUG didn't find unicodeToken, bytebuff now %d, esclen now %d", '\\', esclen);
    outputUnicodeToken(output, '\\');
    return esclen;
}

}  // namespace

const ForwardWatch* forwardWatch = nullptr;

long readUnicodeToken(ByteSource& input)
{
    int lead = readByte(input);
    if (lead == endOfInput) return endOfInput;
    long value;
    int continuationBytes = leadByte(lead, value);
    if (continuationBytes < 0) {
        if (forwardWatch != nullptr) forwardWatch->notUtf8();
        return '?';
    }
    // Taken blind: the top bits are not checked, and endOfInput (-1) gives
    // six one bits.
    for (; continuationBytes > 0; --continuationBytes) value = (value << 6) | (readByte(input) & 0x3F);
    return value;
}

int unicodeToCodepage(long unicodeToken, const std::uint16_t* lookuptable)
{
    if (unicodeToken < 0x80) return static_cast<int>(unicodeToken);
    // A 16-bit entry never equals a value above 0xFFFF.
    if (unicodeToken <= 0xFFFF) {
        int index = profile::firstEntryOf(lookuptable, static_cast<std::uint16_t>(unicodeToken));
        if (index >= 0) return firstTableByte + index;
    }
    // Dropped only when the table lacks it, wherever it stands in the text.
    if (unicodeToken == 0xFEFF) return writeNothing;
    return writeEscape;
}

namespace {

// Writes the escape of a character the code page lacks: "\u%04X" of the
// value as the platform's unsigned int.
void writeEscapeForm(ByteSink& output, long unicodeToken)
{
    // Into the buffer at once: in text the code page mostly lacks, nearly
    // every character is an escape.
    const auto value = static_cast<profile::EscapeValue>(unicodeToken);
    int digits = 4;
    while (digits < 8 && (value >> 4 * digits) != 0) ++digits;
    if (output.capacity - output.length < longestEscape) flushSink(output);
    unsigned char* out = output.buffer + output.length;
    *out++ = '\\';
    *out++ = 'u';
    while (digits > 0) *out++ = static_cast<unsigned char>("0123456789ABCDEF"[value >> 4 * --digits & 0xF]);
    output.length = static_cast<std::size_t>(out - output.buffer);
}

}  // namespace

void convertToCodepage(ByteSource& input, const std::uint16_t* lookuptable, ByteSink& output)
{
    profile::BlockTables tables;
    if constexpr (profile::convertsInBlocks) blocks::prepare(lookuptable, tables);
    convertToCodepageWith(tables, input, lookuptable, output);
}

void convertToCodepageWith(const profile::BlockTables& tables, ByteSource& input, const std::uint16_t* lookuptable,
                           ByteSink& output)
{
    // After an escape the blocks wait for a character the table holds: in
    // text the code page mostly lacks they would stop at once, and be
    // asked again before every escape.
    bool escaped = false;
    // The first failed write ends the conversion: no more input is read
    // for output that can't go anywhere (/dev/zero onto a full disk would
    // never end).
    while (!output.failed) {
        if constexpr (profile::convertsInBlocks)
            if (!escaped) convertInBlocks(blocks::forward, tables, input, output);
        long unicodeToken = readUnicodeToken(input);
        if (unicodeToken == endOfInput) break;
        int mapped = unicodeToCodepage(unicodeToken, lookuptable);
        escaped = mapped == writeEscape;
        if (escaped) {
            writeEscapeForm(output, unicodeToken);
            if (forwardWatch != nullptr) forwardWatch->escaped(unicodeToken);
        }
        if (mapped < 0) continue;
        writeByte(output, static_cast<unsigned char>(mapped));
    }
    closeSource(input);
}

void outputUnicodeToken(ByteSink& output, std::uint16_t unicodeToken)
{
    // DOS: standard output writes CR before every LF, so a CR of the text
    // would double the CR of each CR LF line end.
    if (profile::dropCarriageReturn && unicodeToken == '\r') return;
    if (output.capacity - output.length < longestUtf8) flushSink(output);
    output.length = static_cast<std::size_t>(encodeUtf8(output.buffer + output.length, unicodeToken) - output.buffer);
}

int hexDigitValue(int value)
{
    if (value >= '0' && value <= '9') return value - '0';
    if (value >= 'A' && value <= 'F') return value - 'A' + 10;
    if (value >= 'a' && value <= 'f') return value - 'a' + 10;
    return notAHexDigit;
}

long escapeCodepoint(const int* escbuff, int esclen)
{
    if (esclen != escapeLength || escbuff[0] != 'u') return notAnEscape;
    long codepoint = 0;
    for (int i = 1; i < escapeLength; ++i) {
        int digit = hexDigitValue(escbuff[i]);
        if (digit == notAHexDigit) return notAnEscape;
        codepoint = codepoint * 16 + digit;
    }
    return codepoint;
}

namespace {

// The reverse conversion over tables already prepared for lookuptable
// (blocks::prepare), whose block converter it calls.
void convertToUnicodeWith(const profile::BlockTables& tables, ByteSource& input, const std::uint16_t* lookuptable,
                          ByteSink& output)
{
    // The read-ahead of the escape test, oldest entry first. An entry is a
    // whole input value: a byte, or endOfInput, which must stay apart from
    // the byte 255.
    int escbuff[escapeLength];
    int esclen = 0;
    // As in convertToCodepage, the first failed write ends it.
    while (!output.failed) {
        int bytebuff;
        if (esclen > 0) {
            bytebuff = escbuff[0];
            if constexpr (profile::traceEscapes)
                traceLine(output, "DEBUG popped %d from escbuff, esclen now %d", bytebuff, esclen);
            for (int i = 1; i < esclen; ++i) escbuff[i - 1] = escbuff[i];
            --esclen;
        } else {
            convertPlainRun(tables, input, lookuptable, output);
            bytebuff = readByte(input);
        }
        if (bytebuff == endOfInput) break;
        if (bytebuff == '\\')
            esclen = escapeTest(input, escbuff, esclen, output);
        else
            outputUnicodeToken(output, codepointOf(bytebuff, lookuptable));
    }
    closeSource(input);
}

}  // namespace

void convertToUnicode(ByteSource& input, const std::uint16_t* lookuptable, ByteSink& output)
{
    profile::BlockTables tables;
    if constexpr (profile::convertsInBlocks) blocks::prepare(lookuptable, tables);
    convertToUnicodeWith(tables, input, lookuptable, output);
}

