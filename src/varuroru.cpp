// varuroru: converts text files between UTF-8 and single-byte DOS and
// Windows code pages, both ways.
#include "varuroru.h"

#include <cstring>

#include "bytestream.h"
#include "codepages.h"
#include "profile.h"
#include "streams.h"

#ifndef VARURORU_HOMEPAGE
#error "the build sets VARURORU_HOMEPAGE, the address the help text ends with"
#endif

// What a profile may provide for speed, and the plain forms used when it
// doesn't: a profile's own functions of these names are no templates, so
// overload resolution picks them over these.
namespace profile {

// The lowest index i of 0..127 with table[i] == value, or -1: one linear
// pass, the lowest index winning.
template <typename Entry>
int firstEntryOf(const Entry* table, Entry value)
{
    for (int i = 0; i < 128; ++i)
        if (table[i] == value) return i;
    return -1;
}

// Whether the reverse conversion converts the runs between backslashes
// straight from buffer to buffer, at the price of a few hundred bytes of
// code.
template <typename Entry>
constexpr bool convertsPlainRuns(Entry)
{
    return false;
}

}  // namespace profile

namespace {

static_assert(tableSize == 128, "the table search covers 128 entries");

// Exit codes.
constexpr int exitSuccess = 0;
constexpr int exitBadEncodingOrDump = 1;  // unknown encid; dump file refused
constexpr int exitInputFailed = 2;        // input can't be opened or read
constexpr int exitUnknownOption = 3;
constexpr int exitOutputFailed = 4;       // standard output can't be written

constexpr char helpFirstPiece[] =
    "varuroru v0.9.5r2 Copyright (C) 2026 the varuroru authors\n"
    "varuroru converts text files between UTF-8 and other codepages, both ways.\n"
    "\n"
    "Usage: varuroru [-r] encid file.txt\n"
    "       varuroru -d encid outfile.bin\n"
    "       varuroru -l\n";
constexpr char helpSecondPiece[] =
    " -r  if specified, reverses the conversion (codepage -> UTF-8)\n"
    " -d  dumps the map table for encid into a file, output format is a sequence of\n"
    "     16-bit little-endian unicode codepoints for each codepage byte in the\n"
    "     range 128..255\n"
    " -l  displays the list of supported codepages\n"
    "\n"
    "varuroru is free software under the MIT licence and comes with no warranty.\n"
    "homepage: " VARURORU_HOMEPAGE;

constexpr char listFirstPiece[] =
    " encid   codepage description\n"
    " ---------------------------------------------------------------------\n"
    "  437    Original IBM PC codepage 437\n"
    "  775    CP 775 (a.k.a. 'MS-DOS Baltic Rim')\n"
    "  808    CP 808 (like 866, but with euro symbol)\n"
    "  850    CP 850 (a.k.a. 'Latin 1')\n"
    "  852    CP 852 (a.k.a. 'Latin 2')\n"
    "  857    CP 857 ('MS-DOS Turkish')";
constexpr char listSecondPiece[] =
    "  858    CP 858 (like 850, but with euro symbol)\n"
    "  866    CP 866\n"
    " 1250    Windows-1250 codepage\n"
    " 1252    Windows-1252 codepage\n"
    "  kam    Kamenicky encoding (a.k.a. CP867 or CP895)\n"
    "  maz    Mazovia (a.k.a. CP667, CP790 or CP991)\n";

// The reverse conversion's read-ahead: u and four digits.
constexpr int escapeLength = 5;

unsigned char inputBuffer[profile::inputBufferSize];
unsigned char outputBuffer[profile::outputBufferSize];

void lineOutput(ByteSink& output, const char* text)
{
    writeText(output, text);
    writeByte(output, '\n');
}

// A failure that standard output can't carry, told on standard error.
void reportOnStandardError(const char* message)
{
    unsigned char buffer[64];
    ByteSink errors = sinkOverStream(io::standardError(), buffer, sizeof buffer);
    lineOutput(errors, message);
    flushSink(errors);
}

// One trace line: format with each "%d" replaced by the next value.
void traceLine(ByteSink& output, const char* format, long first, long second = 0)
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

// Copies the run of bytes at the front of the input buffer that convert to
// themselves, in bulk. readByte alone would give the same output.
void copyAsciiRun(ByteSource& input, ByteSink& output)
{
    const unsigned char* run = input.next;
    while (run != input.end && *run < 0x80) ++run;
    writeBytes(output, input.next, static_cast<std::size_t>(run - input.next));
    input.next = run;
}

// The same for the reverse conversion, where a backslash may open an
// escape and a CR may be dropped.
void copyPlainRun(ByteSource& input, ByteSink& output)
{
    const unsigned char* run = input.next;
    while (run != input.end && *run < 0x80 && *run != '\\' && !(profile::dropCarriageReturn && *run == '\r'))
        ++run;
    writeBytes(output, input.next, static_cast<std::size_t>(run - input.next));
    input.next = run;
}

// The reverse loop's work for the bytes at the front of the input buffer
// up to the next backslash, done straight from buffer to buffer: a byte
// gives at most three, so a stretch of a third of the output room needs no
// test for room, and one without a backslash no test for that. Where less
// room than a byte's worth is left, the byte goes the loop's way, so the
// buffer is flushed at the same points as byte by byte.
void convertPlainRun(ByteSource& input, const std::uint16_t* lookuptable, ByteSink& output)
{
    const unsigned char* next = input.next;
    while (next != input.end && *next != '\\') {
        std::size_t room = (output.capacity - output.length) / 3;
        if (room == 0) {
            int byte = *next++;
            outputUnicodeToken(output, byte < 0x80 ? static_cast<std::uint16_t>(byte) : lookuptable[byte - firstTableByte]);
            continue;
        }
        std::size_t available = static_cast<std::size_t>(input.end - next);
        const unsigned char* stop = next + (available < room ? available : room);
        if (const void* backslash = std::memchr(next, '\\', static_cast<std::size_t>(stop - next)))
            stop = static_cast<const unsigned char*>(backslash);
        unsigned char* out = output.buffer + output.length;
        for (; next != stop; ++next) {
            std::uint16_t unicodeToken = *next < 0x80 ? *next : lookuptable[*next - firstTableByte];
            if (profile::dropCarriageReturn && unicodeToken == '\r') continue;
            if (unicodeToken < 0x80) {
                *out++ = static_cast<unsigned char>(unicodeToken);
            } else if (unicodeToken < 0x800) {
                *out++ = static_cast<unsigned char>(0xC0 | (unicodeToken >> 6));
                *out++ = static_cast<unsigned char>(0x80 | (unicodeToken & 0x3F));
            } else {
                *out++ = static_cast<unsigned char>(0xE0 | (unicodeToken >> 12));
                *out++ = static_cast<unsigned char>(0x80 | ((unicodeToken >> 6) & 0x3F));
                *out++ = static_cast<unsigned char>(0x80 | (unicodeToken & 0x3F));
            }
        }
        output.length = static_cast<std::size_t>(out - output.buffer);
    }
    input.next = next;
}

// The escape test for a backslash just taken: reads ahead into escbuff,
// behind the entries it still holds, and writes either the escaped
// character or the backslash. Returns the entries left to replay.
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
    if (codepoint >= 0) {
        if constexpr (profile::traceEscapes) traceLine(output, "DEBUG found unicodeToken %d", codepoint);
        outputUnicodeToken(output, static_cast<std::uint16_t>(codepoint));
        return 0;
    }
    if constexpr (profile::traceEscapes)
        traceLine(output, "DEBUG didn't find unicodeToken, bytebuff now %d, esclen now %d", '\\', esclen);
    outputUnicodeToken(output, '\\');
    return esclen;
}

int dump(const std::uint16_t* lookuptable, const char* name, ByteSink& output)
{
    // A file that can be read counts as existing and is never touched.
    if (io::Stream* existing = io::openInput(name)) {
        io::close(existing);
        lineOutput(output, "ERROR: output file already exists.");
        return exitBadEncodingOrDump;
    }
    // Created only if nothing stands at the path yet: that refuses what the
    // test above can't see, a file without read permission or a link.
    io::Stream* file = nullptr;
    switch (io::createNew(name, &file)) {
    case io::Created::created:
        break;
    case io::Created::exists:
        lineOutput(output, "ERROR: output file already exists.");
        return exitBadEncodingOrDump;
    case io::Created::failed:
        lineOutput(output, "ERROR: output file could not be created.");
        return exitBadEncodingOrDump;
    }

    unsigned char buffer[2 * tableSize];
    ByteSink dumpFile = sinkOverStream(file, buffer, sizeof buffer);
    for (int i = 0; i < tableSize; ++i) {
        writeByte(dumpFile, static_cast<unsigned char>(lookuptable[i] & 0xFF));
        writeByte(dumpFile, static_cast<unsigned char>(lookuptable[i] >> 8));
    }
    bool written = flushSink(dumpFile);
    written = io::close(file) && written;
    if (!written) {
        // A dump that is not whole is no dump: it goes.
        io::remove(name);
        lineOutput(output, "ERROR: output file could not be written.");
        return exitBadEncodingOrDump;
    }
    return exitSuccess;
}

int run(int argc, char* argv[], std::uint16_t* lookuptable, ByteSink& output)
{
    bool reverse = false;
    switch (argc) {
    case 3:
        break;
    case 4:
        if (stringsEqual(argv[1], "-r") == 0) {
            reverse = true;
        } else if (stringsEqual(argv[1], "-d") != 0) {
            lineOutput(output, "ERROR: Unknown option.");
            return exitUnknownOption;
        }
        break;
    case 2:
        if (stringsEqual(argv[1], "-l") == 0) {
            lineOutput(output, listFirstPiece);
            lineOutput(output, listSecondPiece);
            return exitSuccess;
        }
        [[fallthrough]];
    default:
        lineOutput(output, helpFirstPiece);
        lineOutput(output, helpSecondPiece);
        return exitSuccess;
    }

    const char* encid = argv[argc - 2];
    const char* fileName = argv[argc - 1];
    if (loadlookuptable(encid, lookuptable) != 0) {
        lineOutput(output, "ERROR: Unknown target encoding.");
        return exitBadEncodingOrDump;
    }
    if (argc == 4 && !reverse) return dump(lookuptable, fileName, output);

    io::Stream* stream = io::openInput(fileName);
    if (stream == nullptr) {
        lineOutput(output, "ERROR: Failed to open input file.");
        return exitInputFailed;
    }
    ByteSource input = sourceOverStream(stream, inputBuffer, sizeof inputBuffer);
    if (reverse)
        convertToUnicode(input, lookuptable, output);
    else
        convertToCodepage(input, lookuptable, output);
    if (input.failed) {
        reportOnStandardError("ERROR: Failed to read input file.");
        return exitInputFailed;
    }
    return exitSuccess;
}

}  // namespace

long readUnicodeToken(ByteSource& input)
{
    int lead = readByte(input);
    if (lead == endOfInput) return -1;

    long value;
    int continuationBytes;
    if ((lead & 0x80) == 0) {
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        value = lead & 0x1F;
        continuationBytes = 1;
    } else if ((lead & 0xF0) == 0xE0) {
        value = lead & 0x0F;
        continuationBytes = 2;
    } else if ((lead & 0xF8) == 0xF0) {
        value = lead & 0x07;
        continuationBytes = 3;
    } else {
        return '?';  // a byte that can't start a sequence
    }
    // Taken blind: the top bits are not checked, and endOfInput (-1) gives
    // six one bits.
    for (; continuationBytes > 0; --continuationBytes)
        value = (value << 6) | (readByte(input) & 0x3F);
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

void writeEscapeForm(ByteSink& output, long unicodeToken)
{
    writeByte(output, '\\');
    writeByte(output, 'u');
    writeHex(output, static_cast<profile::EscapeValue>(unicodeToken), 4);
}

void convertToCodepage(ByteSource& input, const std::uint16_t* lookuptable, ByteSink& output)
{
    for (;;) {
        copyAsciiRun(input, output);
        long unicodeToken = readUnicodeToken(input);
        if (unicodeToken == -1) break;
        int mapped = unicodeToCodepage(unicodeToken, lookuptable);
        if (mapped == writeEscape) writeEscapeForm(output, unicodeToken);
        if (mapped < 0) continue;
        writeByte(output, static_cast<unsigned char>(mapped));
    }
    closeSource(input);
}

void outputUnicodeToken(ByteSink& output, std::uint16_t unicodeToken)
{
    if (profile::dropCarriageReturn && unicodeToken == '\r') return;
    if (unicodeToken < 0x80) {
        writeByte(output, static_cast<unsigned char>(unicodeToken));
    } else if (unicodeToken < 0x800) {
        writeByte(output, static_cast<unsigned char>(0xC0 | (unicodeToken >> 6)));
        writeByte(output, static_cast<unsigned char>(0x80 | (unicodeToken & 0x3F)));
    } else {
        writeByte(output, static_cast<unsigned char>(0xE0 | (unicodeToken >> 12)));
        writeByte(output, static_cast<unsigned char>(0x80 | ((unicodeToken >> 6) & 0x3F)));
        writeByte(output, static_cast<unsigned char>(0x80 | (unicodeToken & 0x3F)));
    }
}

int hexDigitValue(int value)
{
    if (value >= '0' && value <= '9') return value - '0';
    if (value >= 'A' && value <= 'F') return value - 'A' + 10;
    if (value >= 'a' && value <= 'f') return value - 'a' + 10;
    return -1;
}

long escapeCodepoint(const int* escbuff, int esclen)
{
    if (esclen != escapeLength || escbuff[0] != 'u') return -1;
    long codepoint = 0;
    for (int i = 1; i < escapeLength; ++i) {
        int digit = hexDigitValue(escbuff[i]);
        if (digit < 0) return -1;
        codepoint = codepoint * 16 + digit;
    }
    return codepoint;
}

void convertToUnicode(ByteSource& input, const std::uint16_t* lookuptable, ByteSink& output)
{
    // The read-ahead of the escape test, oldest entry first. An entry is a
    // whole input value: a byte, or endOfInput, which must stay apart from
    // the byte 255.
    int escbuff[escapeLength];
    int esclen = 0;
    for (;;) {
        int bytebuff;
        if (esclen > 0) {
            bytebuff = escbuff[0];
            if constexpr (profile::traceEscapes)
                traceLine(output, "DEBUG popped %d from escbuff, esclen now %d", bytebuff, esclen);
            for (int i = 1; i < esclen; ++i) escbuff[i - 1] = escbuff[i];
            --esclen;
        } else {
            if constexpr (profile::convertsPlainRuns(std::uint16_t{}))
                convertPlainRun(input, lookuptable, output);
            else
                copyPlainRun(input, output);
            bytebuff = readByte(input);
        }
        if (bytebuff == endOfInput) break;
        if (bytebuff == '\\')
            esclen = escapeTest(input, escbuff, esclen, output);
        else
            outputUnicodeToken(output, bytebuff < 0x80 ? static_cast<std::uint16_t>(bytebuff)
                                                       : lookuptable[bytebuff - firstTableByte]);
    }
    closeSource(input);
}

int main(int argc, char* argv[])
{
    std::uint16_t lookuptable[tableSize];
    std::memcpy(lookuptable, defaultTable, sizeof lookuptable);

    ByteSink output = sinkOverStream(io::standardOutput(), outputBuffer, sizeof outputBuffer);
    int exitCode = run(argc, argv, lookuptable, output);
    if (!flushSink(output)) {
        reportOnStandardError("ERROR: Failed to write output.");
        exitCode = exitOutputFailed;
    }
    return exitCode;
}
