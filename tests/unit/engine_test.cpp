// The UTF-8 reader and writer, the table search and the escape recogniser,
// on byte arrays.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "convert.h"
#include "descriptor_streams.h"
#include "oracle.h"
#include "engine.h"

using namespace std::string_literals;

namespace {

// Drains a source over the bytes and returns the tokens in order. -1 can mark the end because a
// decoded value is never negative: the largest, from F7 BF BF BF, is 1FFFFF.
std::vector<long> tokensOf(const std::string& bytes)
{
    ByteSource source = sourceOverBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    std::vector<long> tokens;
    for (long token; (token = readUnicodeToken(source)) != -1;) tokens.push_back(token);
    // The end stays the end when asked again.
    EXPECT_EQ(readUnicodeToken(source), -1);
    return tokens;
}

// The reader joins the low bits of the lead with six bits of each continuation byte: E2 82 AC
// gives 2000 + 80 + 2C = 20AC. It doesn't check that a continuation is one, so C3 41 gives C0 + 01
// = C1. Where the input ends early, the lacking bits count as ones: E2 82 gives 2000 + 80 + 3F =
// 20BF.
TEST(ReadUnicodeToken, DecodesByFixedRules)
{
    // The s suffix matters for the strings with a NUL: built from a plain literal, "\0" would be
    // an empty string and the case would test nothing.
    struct Case {
        std::string bytes;
        std::vector<long> tokens;
        const char* why;
    } cases[] = {
        {"", {}, "empty input"},
        {"A\x7F\n"s, {0x41, 0x7F, 0x0A}, "ASCII"},
        {"\0"s, {0}, "NUL is a character"},
        {"\xC3\xA9", {0xE9}, "two bytes"},
        {"\xE2\x82\xAC", {0x20AC}, "three bytes"},
        {"\xF0\x9F\x98\x80", {0x1F600}, "four bytes"},
        {"\xF7\xBF\xBF\xBF", {0x1FFFFF}, "the largest value, beyond U+10FFFF"},
        {"\xF4\x90\x80\x80", {0x110000}, "beyond U+10FFFF"},
        {"\xEF\xBB\xBF", {0xFEFF}, "a byte order mark is read like any character"},
        {"\xC0\x80", {0}, "overlong NUL"},
        {"\xC1\xBF", {0x7F}, "overlong 7F"},
        {"\xE0\x80\x8A", {0x0A}, "overlong LF"},
        {"\xED\xA0\x80", {0xD800}, "surrogate"},
        {"\x80", {'?'}, "continuation byte where a sequence starts"},
        {"\xBF\xF8\xFF", {'?', '?', '?'}, "bytes that start no sequence, one ? each"},
        {"\xC3\xA9\xA9", {0xE9, '?'}, "a stray continuation after a sequence"},
        {"\xC3\x41", {0xC1}, "an ASCII byte taken blind as continuation"},
        {"\xC3\xC3\xA9", {0xC3, '?'}, "a lead byte taken blind as continuation"},
        {"\xC3", {0xFF}, "end after a two-byte lead: six one bits"},
        {"\xE2", {0x2FFF}, "end after a three-byte lead"},
        {"\xE2\x82", {0x20BF}, "end inside a three-byte sequence"},
        {"\xF0", {0x3FFFF}, "end after a four-byte lead: eighteen one bits"},
        {"\xF7", {0x1FFFFF}, "end after F7"},
    };
    for (const Case& c : cases) EXPECT_EQ(tokensOf(c.bytes), c.tokens) << c.why << ": " << hex(c.bytes);
}

// The results fall into three kinds: a byte value, writeNothing for a byte order mark the table
// lacks, and writeEscape for any other character it lacks. A table hit at index i gives 128 + i.
TEST(UnicodeToCodepage, MapsSearchesDropsAndEscapes)
{
    Table t437 = loadTable("437");
    Table t1252 = loadTable("1252");
    EXPECT_EQ(unicodeToCodepage(0x00, t437.data()), 0x00);
    EXPECT_EQ(unicodeToCodepage(0x7F, t437.data()), 0x7F);
    // 1252 holds U+003F in its undefined bytes, the first at 0x81, so a search that included ASCII
    // would give 0x81 here instead of '?'.
    EXPECT_EQ(unicodeToCodepage('?', t1252.data()), '?') << "ASCII is never looked up";
    EXPECT_EQ(unicodeToCodepage(0xC7, t437.data()), 0x80) << "first entry";
    EXPECT_EQ(unicodeToCodepage(0xA0, t437.data()), 0xFF) << "last entry";
    EXPECT_EQ(unicodeToCodepage(0xE9, t437.data()), 0x82);
    EXPECT_EQ(unicodeToCodepage(0x80, t437.data()), writeEscape);
    EXPECT_EQ(unicodeToCodepage(0x20AC, t437.data()), writeEscape);
    EXPECT_EQ(unicodeToCodepage(0x20AC, t1252.data()), 0x80);
    EXPECT_EQ(unicodeToCodepage(0xFEFF, t437.data()), writeNothing);
    // The byte-swapped mark has no special treatment: it is looked up and escaped like other
    // characters.
    EXPECT_EQ(unicodeToCodepage(0xFFFE, t437.data()), writeEscape);
    EXPECT_EQ(unicodeToCodepage(0x1FEFF, t437.data()), writeEscape) << "only U+FEFF itself is dropped";
    // Cut to 16 bits, 0x100E9 would be 0xE9 and match the entry for byte 0x82, so the comparison
    // must use the whole value.
    EXPECT_EQ(unicodeToCodepage(0x100E9, t437.data()), writeEscape) << "entries are not truncated values";
    EXPECT_EQ(unicodeToCodepage(0x1FFFFF, t437.data()), writeEscape);
}

TEST(UnicodeToCodepage, LowestIndexWinsAndAByteOrderMarkInTheTableMaps)
{
    Table table{};
    // With 126 equal entries left after the two writes below, the search for U+0100 has to stop at
    // index 0, which is byte 0x80.
    table.fill(0x0100);
    table[5] = 0xFEFF;
    table[9] = 0xFEFF;
    EXPECT_EQ(unicodeToCodepage(0x0100, table.data()), 0x80);
    // The table is searched before the rule that drops U+FEFF applies. Index 5 gives 0x85; taking
    // the later duplicate would give 0x89.
    EXPECT_EQ(unicodeToCodepage(0xFEFF, table.data()), 0x85);
}

// Expecting exactly 128 + i works only because no code point above 7F stands twice in a table.
// Entries below 0x80 are left out, since those characters map to themselves without a search.
TEST(UnicodeToCodepage, FindsEveryEntryOfEveryTable)
{
    for (const std::string& encid : encids) {
        Table table = loadTable(encid);
        for (int i = 0; i < 128; ++i)
            if (table[i] >= 0x80) {
                EXPECT_EQ(unicodeToCodepage(table[i], table.data()), 128 + i) << encid;
            }
    }
}

// Surrogates are included: the writer encodes them in three bytes like their neighbours and
// doesn't reject them.
TEST(OutputUnicodeToken, EveryCodePointAsUtf8)
{
    // Four bytes are enough, as a 16-bit code point takes at most three in UTF-8.
    std::vector<unsigned char> buffer(4);
    // The counter is wider than the code point on purpose: a 16-bit one would wrap from FFFF to 0
    // and the loop would never end.
    for (std::uint32_t v = 0; v <= 0xFFFF; ++v) {
        // A new sink for each value starts again at length 0, so the buffer can be reused and
        // sink.length is the size of this one form.
        ByteSink sink = sinkOverBytes(buffer.data(), buffer.size());
        outputUnicodeToken(sink, static_cast<std::uint16_t>(v));
        std::string written(reinterpret_cast<char*>(buffer.data()), sink.length);
        ASSERT_EQ(written, utf8(v)) << "U+" << std::hex << v;
    }
}

// Checks both sides of each change of length against literal bytes, independent of the utf8
// helper: 7F is the last one-byte form, 07FF the last of two bytes, and 0800 the first of three.
TEST(OutputUnicodeToken, Boundaries)
{
    struct Case {
        std::uint16_t codepoint;
        std::string bytes;
    } cases[] = {
        {0x0000, "\0"s},         {0x000D, "\r"},         {0x007F, "\x7F"},         {0x0080, "\xC2\x80"},
        {0x07FF, "\xDF\xBF"},    {0x0800, "\xE0\xA0\x80"}, {0xD800, "\xED\xA0\x80"}, {0xFEFF, "\xEF\xBB\xBF"},
        {0xFFFF, "\xEF\xBF\xBF"},
    };
    for (const Case& c : cases) {
        unsigned char buffer[4];
        ByteSink sink = sinkOverBytes(buffer, sizeof buffer);
        outputUnicodeToken(sink, c.codepoint);
        EXPECT_EQ(hex(std::string(reinterpret_cast<char*>(buffer), sink.length)), hex(c.bytes));
    }
}

// The recogniser gets what follows the backslash, as ints so that endOfInput can stand among them.
// B9 is '9' with the top bit set and 139 is '9' plus 100 hex, so masking or narrowing an entry
// would wrongly accept it. The characters / : @ G ` g are the direct neighbours of the digit
// ranges, where a comparison off by one would show.
TEST(EscapeCodepoint, AcceptsExactlyUAndFourHexDigits)
{
    auto values = [](const std::string& text) {
        std::vector<int> v;
        for (unsigned char c : text) v.push_back(c);
        return v;
    };
    struct Case {
        std::vector<int> entries;
        long codepoint;
    } cases[] = {
        {values("u00E9"), 0xE9},
        {values("u00e9"), 0xE9},
        {values("uFFFF"), 0xFFFF},
        {values("u0000"), 0},
        {values("uaBcD"), 0xABCD},
        {values("U00E9"), -1},
        {values("u00G9"), -1},
        {values("u00E"), -1},
        {values("x00E9"), -1},
        {{'u', '0', '0', 'E', endOfInput}, -1},
        {{'u', '0', '0', 'E', 0xB9}, -1},
        {{'u', '0', '0', 'E', 0x39 + 0x100}, -1},
        {values("u/:@G"), -1},
        {values("u`gF@"), -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(escapeCodepoint(c.entries.data(), static_cast<int>(c.entries.size())), c.codepoint);
}

// Every input value, endOfInput and values past a byte included, against
// the digits as a lookup string: a digit's value is its place there, and
// each letter stands twice, in both cases.
TEST(HexDigitValue, AllInputValues)
{
    const std::string digits = "0123456789ABCDEFabcdef";
    for (int v = -1; v < 512; ++v) {
        // Values past a byte must not reach the cast: 0x130 would become '0' and be taken for a
        // digit.
        std::size_t place = v >= 0 && v < 256 ? digits.find(static_cast<char>(v)) : std::string::npos;
        // Capitals stand at places 10 to 15 and small letters at 16 to 21, hence the 6 taken off:
        // 'a' at 16 gives 10, as 'A' does.
        int expected = place == std::string::npos ? notAHexDigit : static_cast<int>(place < 16 ? place : place - 6);
        EXPECT_EQ(hexDigitValue(v), expected) << v;
    }
}

// A stream that hands over its bytes, then fails: a socket whose peer
// went away with data of ours unread gives the bytes it holds, then
// ECONNRESET.
io::Stream* readThenFail(const std::string& bytes, int sockets[2])
{
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets), 0);
    EXPECT_EQ(write(sockets[0], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // This byte is never read, and it must be sent before the close: it is what turns the peer's
    // end from a plain end of input into an error.
    EXPECT_EQ(write(sockets[1], "x", 1), 1);
    close(sockets[0]);
    // The caller still has the descriptor number in sockets[1], so it can check later that the
    // conversion closed it.
    return io::streamOverDescriptor(sockets[1]);
}

// A file of the given bytes, read from its start: its descriptor.
int fileOf(const std::string& bytes)
{
    // The file lives in memory and has no name in the file system, so there is nothing to delete:
    // it goes away with its last descriptor.
    int descriptor = memfd_create("varuroru-test", 0);
    EXPECT_GE(descriptor, 0);
    EXPECT_EQ(write(descriptor, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    // Writing left the offset at the end; without this step a reader would meet the end of the
    // file at once.
    lseek(descriptor, 0, SEEK_SET);
    return descriptor;
}

TEST(Conversion, AReadErrorEndsTheInputAndIsRecorded)
{
    for (bool reverse : {false, true}) {
        std::string bytes = reverse ? "caf\x82 au lait" : "caf\xC3\xA9 au lait, twelve bytes and more";
        int sockets[2];
        io::Stream* stream = readThenFail(bytes, sockets);
        ASSERT_NE(stream, nullptr);
        // Four bytes are far fewer than the text, so the source has to refill several times and
        // the error comes after earlier refills have succeeded.
        unsigned char inBuffer[4];
        ByteSource source = sourceOverStream(stream, inBuffer, sizeof inBuffer);
        unsigned char outBuffer[256];
        ByteSink sink = sinkOverBytes(outBuffer, sizeof outBuffer);
        Table table = loadTable("437");
        if (reverse)
            convertToUnicode(source, table.data(), sink);
        else
            convertToCodepage(source, table.data(), sink);
        EXPECT_TRUE(source.failed);
        std::string written(reinterpret_cast<char*>(outBuffer), sink.length);
        // The bytes that came before the error must be converted in full; the failure is reported
        // beside the output and doesn't discard it.
        EXPECT_EQ(written, reverse ? "caf\xC3\xA9 au lait" : "caf\x82 au lait, twelve bytes and more");
        // F_GETFD fails on a descriptor that isn't open, which makes it a test for closure without
        // side effects.
        EXPECT_EQ(fcntl(sockets[1], F_GETFD), -1) << "the conversion closes its input";
    }
}

TEST(Conversion, TheEndOfAFileIsNoReadError)
{
    io::Stream* stream = io::streamOverDescriptor(fileOf("abc\xC3\xA9"));
    ASSERT_NE(stream, nullptr);
    // With two bytes at a time, C3 ends one fill and A9 starts the next, so the last character is
    // split just before the true end of the file.
    unsigned char inBuffer[2];
    ByteSource source = sourceOverStream(stream, inBuffer, sizeof inBuffer);
    unsigned char outBuffer[16];
    ByteSink sink = sinkOverBytes(outBuffer, sizeof outBuffer);
    Table table = loadTable("437");
    convertToCodepage(source, table.data(), sink);
    EXPECT_FALSE(source.failed);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(outBuffer), sink.length), "abc\x82");
}

}  // namespace

namespace {

// The conversions through real streams with small buffers of every size:
// each sequence, escape, trace line and backslash test meets the end of a
// buffer somewhere, and the output must still be that of one pass over
// memory.
std::string throughStreams(bool reverse, const std::string& text, const Table& table, std::size_t inSize,
                           std::size_t outSize)
{
    int outFile = fileOf("");
    io::Stream* in = io::streamOverDescriptor(fileOf(text));
    io::Stream* out = io::streamOverDescriptor(outFile);
    EXPECT_TRUE(in != nullptr && out != nullptr);
    // EXPECT_TRUE records a failure but carries on, and ASSERT_TRUE can't be used in a function
    // that returns a value, so the null case needs its own return.
    if (in == nullptr || out == nullptr) return "";
    std::vector<unsigned char> inBuffer(inSize), outBuffer(outSize);
    ByteSource source = sourceOverStream(in, inBuffer.data(), inBuffer.size());
    ByteSink sink = sinkOverStream(out, outBuffer.data(), outBuffer.size());
    if (reverse)
        convertToUnicode(source, table.data(), sink);
    else
        convertToCodepage(source, table.data(), sink);
    // The conversion may leave its last bytes in the buffer; unless they are flushed, the file
    // read back below would lack its tail.
    EXPECT_TRUE(flushSink(sink));
    // Seeking to the end gives the size of the output, and pread then reads from offset 0 whatever
    // the current position is.
    std::string result(static_cast<std::size_t>(lseek(outFile, 0, SEEK_END)), '\0');
    EXPECT_EQ(pread(outFile, result.data(), result.size(), 0), static_cast<ssize_t>(result.size()));
    // The output stream is closed only after the file has been read back through its descriptor.
    // The input needs no close here, because the conversion does that itself.
    io::close(out);
    return result;
}

TEST(Conversion, BufferBoundariesChangeNothing)
{
    // The C3 after "bad" takes the space behind it as its continuation and gives C0 + 20 = U+00E0.
    // The C3 at the very end has nothing to take and gives U+00FF.
    const std::string utf8Text =
        "Plain ASCII, then \xC3\xA9\xC3\xA8 and \xE2\x82\xAC\xE2\x82\xAC, \xF0\x9F\x98\x80, \xEF\xBB\xBF, "
        "bad \x80\xFF\xC3 bytes, \\u00E9 text, long ASCII run of many words to fill a word or two "
        "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xC4\x8D\xC5\x99\xC5\xBE \xE2\x84\x96\xC3";
    // Whole escapes stand right beside broken ones, and the last is cut off by the end of input,
    // so bytes read ahead for a failed escape must still come out. The literal is split before "a
    // words" because a hex escape takes every hex digit that follows, and \xFFa would be one
    // number.
    const std::string pageText =
        "\\u00E9\\\\u20AC\\x\\u12\\u00e9 plain \x82\xFF\x80 bytes \\\x82\xFF\x80\xFF" "a words words words\r\n"
        "\\U0041 \\u00G9 \\u0041\\u000A end\\u00";
    for (const char* encid : {"437", "866", "1252"}) {
        Table table = loadTable(encid);
        std::string forwardOnce = forward(utf8Text, encid);
        std::string reverseOnce = reverse(pageText, encid);
        for (std::size_t inSize = 1; inSize <= 24; ++inSize)
            for (std::size_t outSize : {8, 9, 10, 11, 13, 16, 31, 64}) {
                ASSERT_EQ(hex(throughStreams(false, utf8Text, table, inSize, outSize)), hex(forwardOnce))
                    << encid << " forward, buffers " << inSize << " and " << outSize;
                ASSERT_EQ(hex(throughStreams(true, pageText, table, inSize, outSize)), hex(reverseOnce))
                    << encid << " reverse, buffers " << inSize << " and " << outSize;
            }
    }
}

// The longest escapes, \u1FFFFF and \u10FFFF, met with every number of
// bytes left in the output buffer: the buffer is written out before an
// escape that may not fit, and nothing is ever stored past its end, which
// the guard bytes behind it would show.
TEST(Conversion, TheLongestEscapesInTheLastBytesOfTheOutputBuffer)
{
    constexpr std::size_t capacity = 16;
    constexpr unsigned char guard = 0xA5;
    const std::string escapes = "\\u1FFFFF\\u10FFFF";
    Table table = loadTable("852");
    // Going up to two full buffers meets every remaining room, also after the buffer has been
    // written out once. With 9 letters stored, 7 bytes are left, one too few for the first escape.
    for (std::size_t fill = 0; fill <= 2 * capacity; ++fill) {
        std::string text = std::string(fill, 'a') + "\xF7\xBF\xBF\xBF\xF4\x8F\xBF\xBF";
        int outFile = fileOf("");
        io::Stream* in = io::streamOverDescriptor(fileOf(text));
        io::Stream* out = io::streamOverDescriptor(outFile);
        ASSERT_TRUE(in != nullptr && out != nullptr);
        unsigned char inBuffer[capacity];
        std::vector<unsigned char> outBuffer(capacity + 8, guard);
        ByteSource source = sourceOverStream(in, inBuffer, sizeof inBuffer);
        // The sink is told only of the first 16 bytes, not of the vector's 24, so a write too far
        // lands in the guard bytes and is seen in the loop below.
        ByteSink sink = sinkOverStream(out, outBuffer.data(), capacity);
        convertToCodepage(source, table.data(), sink);
        EXPECT_TRUE(flushSink(sink));
        std::string result(static_cast<std::size_t>(lseek(outFile, 0, SEEK_END)), '\0');
        EXPECT_EQ(pread(outFile, result.data(), result.size(), 0), static_cast<ssize_t>(result.size()));
        io::close(out);
        EXPECT_EQ(result, std::string(fill, 'a') + escapes) << fill << " bytes before the escapes";
        for (std::size_t i = capacity; i < outBuffer.size(); ++i)
            ASSERT_EQ(outBuffer[i], guard) << "byte " << i << " of a buffer of " << capacity << " written, " << fill
                                           << " bytes before the escapes";
    }
}

}  // namespace
