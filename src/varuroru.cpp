// varuroru: converts text files between UTF-8 and single-byte DOS and
// Windows code pages, both ways.
#include "varuroru.h"

#include <cstring>

#include "bytestream.h"
#include "codepages.h"
#include "profile.h"
#include "steps.h"
#include "streams.h"

#ifndef VARURORU_HOMEPAGE
#error "the build sets VARURORU_HOMEPAGE, the address the help text ends with"
#endif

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

// The UTF-8 form of every byte under a table, up to three bytes and then
// their count, for the reverse conversion in bulk; where it does not work in
// bulk, a placeholder.
constexpr int utf8FormCount = profile::convertsInBulk ? 256 : 1;
using Utf8Forms = unsigned char[utf8FormCount][4];
// Where CR is dropped, not every byte has a UTF-8 form.
static_assert(!(profile::convertsInBulk && profile::dropCarriageReturn), "bulk conversion writes CR");

void makeUtf8Forms(const std::uint16_t* lookuptable, Utf8Forms& forms)
{
    for (int byte = 0; byte < utf8FormCount; ++byte) {
        unsigned char* end = encodeUtf8(forms[byte], codepointOf(byte, lookuptable));
        forms[byte][3] = static_cast<unsigned char>(end - forms[byte]);
    }
}

// The reverse conversion of the bytes at the front of the input buffer up
// to the next backslash, which may open an escape, from buffer to buffer:
// in stretches that surely fit the output buffer, so that no byte needs a
// test for room. In bulk, ASCII goes a word at a time and every other byte
// as its whole UTF-8 form, stored with its count as one word; both write
// no more than three bytes a byte, plus one.
void convertPlainRun(ByteSource& input, const std::uint16_t* lookuptable, const Utf8Forms& forms, ByteSink& output)
{
    const unsigned char* next = input.next;
    while (next != input.end) {
        if (output.capacity - output.length <= longestUtf8) flushSink(output);
        std::size_t fits = (output.capacity - output.length - 1) / longestUtf8;
        std::size_t left = static_cast<std::size_t>(input.end - next);
        const unsigned char* stop = next + (left < fits ? left : fits);
        const void* backslash = std::memchr(next, '\\', static_cast<std::size_t>(stop - next));
        if (backslash != nullptr) stop = static_cast<const unsigned char*>(backslash);
        unsigned char* out = output.buffer + output.length;
        if constexpr (profile::convertsInBulk) {
            while (next != stop) {
                if (copyAsciiWord(next, stop, out)) continue;
                const unsigned char* form = forms[*next++];
                std::memcpy(out, form, 4);
                out += form[3];
            }
        } else {
            while (next != stop) {
                std::uint16_t codepoint = codepointOf(*next++, lookuptable);
                if (profile::dropCarriageReturn && codepoint == '\r') continue;
                out = encodeUtf8(out, codepoint);
            }
        }
        output.length = static_cast<std::size_t>(out - output.buffer);
        if (backslash != nullptr) break;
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
    int continuationBytes = leadByte(lead, value);
    if (continuationBytes < 0) return '?';
    // Taken blind: the top bits are not checked, and endOfInput (-1) gives
    // six one bits.
    for (; continuationBytes > 0; --continuationBytes) value = (value << 6) | (readByte(input) & 0x3F);
    return value;
}

int unicodeToCodepage(long unicodeToken, const std::uint16_t* lookuptable)
{
    return mapToCodepage(unicodeToken, lookuptable);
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
        if constexpr (profile::convertsInBulk) profile::convertSequencesInBulk(input, lookuptable, output);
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
    if (output.capacity - output.length < longestUtf8) flushSink(output);
    output.length = static_cast<std::size_t>(encodeUtf8(output.buffer + output.length, unicodeToken) - output.buffer);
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
    Utf8Forms forms;
    if constexpr (profile::convertsInBulk) makeUtf8Forms(lookuptable, forms);
    for (;;) {
        int bytebuff;
        if (esclen > 0) {
            bytebuff = escbuff[0];
            if constexpr (profile::traceEscapes)
                traceLine(output, "DEBUG popped %d from escbuff, esclen now %d", bytebuff, esclen);
            for (int i = 1; i < esclen; ++i) escbuff[i - 1] = escbuff[i];
            --esclen;
        } else {
            convertPlainRun(input, lookuptable, forms, output);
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
