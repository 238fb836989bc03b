// The DOS runtime's stream layer and argument words, run on the build
// machine as 32-bit code (the DOS profile's widths) over the scripted DOS
// of fake/dos.h.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "arguments.h"
#include "bytestream.h"
#include "dos.h"
#include "streams.h"
#include "tally.h"

using namespace std::string_literals;

// The program finds its command tail in the PSP; the test writes its own.
extern "C" {
// Byte 0 holds the length and the text starts at byte 1, which leaves 127 bytes for the longest
// tail. argumentWords fills the array anew for each row before it calls splitCommandTail.
unsigned char commandTail[128];
}

namespace {

std::string hex(const std::string& bytes)
{
    std::string text;
    // Two digits, a blank and the terminating zero fill these 4 bytes exactly.
    char digits[4];
    // The loop variable is unsigned so that a byte above 127 stays positive when it is passed on
    // as an int. As a negative value 0x82 would format as FFFFFF82 and be cut to "FFF".
    for (unsigned char byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X ", byte);
        text += digits;
    }
    return text.empty() ? "(nothing)" : text;
}

// Each call adds one result to the tally. The text is built before the call, so a check that holds
// pays for its message as well.
void expect(bool holds, const std::string& what)
{
    if (holds)
        tally::pass();
    else
        tally::fail(what);
}

// The comparison covers the whole length of both strings, zero bytes included. The message shows
// them in hex because CR, LF and byte 26 would be unreadable, or upset the terminal, if printed
// raw.
void expectBytes(const std::string& got, const std::string& expected, const std::string& what)
{
    expect(got == expected, what + "\n    got      " + hex(got) + "\n    expected " + hex(expected));
}

// Looks at the write calls recorded since the last fake::reset. An empty text is the case that
// matters: writeTextMode then ends with a length of 0, and writeAll has to return before it
// reaches DOS.
bool noZeroWrites()
{
    for (std::uint16_t count : fake::writeCalls)
        if (count == 0) return false;
    return true;
}

// The text-mode writer gathers its translation in a buffer of 256 bytes,
// so no call can hand DOS more: one that does has written past it.
bool withinTheTranslationBuffer()
{
    for (std::uint16_t count : fake::writeCalls)
        if (count > 256) return false;
    return true;
}

std::string repeat(const std::string& piece, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// Runs each row on both standard streams, the ones set to text mode, and checks the bytes that
// arrive as well as the sizes of the calls that carried them.
void textModeWrites()
{
    struct Row {
        const char* name;
        std::string in;
        std::string out;
    };
    // The writer flushes when fewer than 2 bytes are free, since an LF may need both. After 255
    // x's, 255 + 2 exceeds 256, so the calls carry 255 and 2 bytes. After 254 the pair just fits,
    // and the calls carry 256 and 1. The 300 LFs become 600 bytes, sent as 256, 256 and 88.
    const Row rows[] = {
        {"nothing", "", ""},
        {"no line feed", "abc", "abc"},
        {"a lone LF", "\n", "\r\n"},
        {"two lines", "a\nb\n", "a\r\nb\r\n"},
        {"CR LF gains a CR", "a\r\n", "a\r\r\n"},
        {"a lone CR stays", "a\rb", "a\rb"},
        {"bytes above 127 and byte 26 pass", "\x82\x1A\xFF\n", "\x82\x1A\xFF\r\n"},
        {"an LF at the end of a full translation buffer", repeat("x", 255) + "\n", repeat("x", 255) + "\r\n"},
        {"an LF at its start", repeat("x", 254) + "\n" + "y", repeat("x", 254) + "\r\n" + "y"},
        {"many LFs, over several buffers", repeat("\n", 300), repeat("\r\n", 300)},
        {"long lines", repeat(repeat("z", 99) + "\n", 40), repeat(repeat("z", 99) + "\r\n", 40)},
    };
    for (const Row& row : rows) {
        for (io::Stream* stream : {io::standardOutput(), io::standardError()}) {
            // The fake appends to its records, so without a reset the bytes and call sizes of the
            // previous case would count in this one.
            fake::reset();
            int handle = stream == io::standardOutput() ? 1 : 2;
            std::string what = std::string("text mode on handle ") + char('0' + handle) + ": " + row.name;
            bool ok = io::write(stream, reinterpret_cast<const unsigned char*>(row.in.data()), row.in.size());
            expect(ok, what + ": write reports success");
            expectBytes(fake::written[handle], row.out, what);
            expect(noZeroWrites(), what + ": no write of 0 bytes, which would truncate a file");
            expect(withinTheTranslationBuffer(), what + ": no write larger than the translation buffer");
        }
    }
}

// The fake cuts a write short once diskRoom is used up and returns the smaller count. The stream
// layer has to notice that the count differs from what it asked for and report failure.
void shortWrites()
{
    // 500 bytes, 600 once the LFs are translated.
    const std::string text = repeat("line\n", 100);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text.data());
    // The translated text leaves in calls of 255, 255 and 90 bytes. Rooms of 0 and 1 cut the first
    // call short, 255 leaves nothing for the second, 256 gives it a single byte, and 599 lacks
    // only the last byte of the third.
    for (long room : {0L, 1L, 255L, 256L, 599L}) {
        fake::reset();
        fake::diskRoom = room;
        expect(!io::write(io::standardOutput(), bytes, text.size()),
               "a full disk after " + std::to_string(room) + " bytes fails a text-mode write");
    }
    // A file is not translated, so the 500 bytes go out in one call and a room of 499 is one byte
    // short.
    for (long room : {0L, 1L, 499L}) {
        fake::reset();
        io::Stream* file = nullptr;
        expect(io::createNew("NEW.BIN", &file) == io::Created::created, "create a file");
        fake::diskRoom = room;
        expect(!io::write(file, bytes, text.size()),
               "a full disk after " + std::to_string(room) + " bytes fails a file write");
        // fake::reset does not touch the stream pool. With its two slots, the third round could
        // not create a file if the earlier ones stayed open.
        io::close(file);
    }
    fake::reset();
    // Text mode needs room for the translated 600 bytes, while the file further down gets by with
    // 500. Together with 599 and 499 above, these mark both sides of the limit.
    fake::diskRoom = 600;
    expect(io::write(io::standardOutput(), bytes, text.size()), "a disk with just the room takes the text");
    fake::reset();
    io::Stream* file = nullptr;
    io::createNew("NEW.BIN", &file);
    fake::diskRoom = 500;
    expect(io::write(file, bytes, text.size()), "a disk with just the room takes the file");
    io::close(file);
}

void fileStreams()
{
    // A file is binary: LF stays LF.
    fake::reset();
    io::Stream* file = nullptr;
    expect(io::createNew("NEW.BIN", &file) == io::Created::created && file != nullptr, "create a new file");
    // The s suffix makes a std::string of all 6 bytes. A plain literal would be read up to its
    // first zero byte and lose the last one.
    const std::string dump = "\x0A\x01\x0D\x22\x1A\x00"s;
    expect(io::write(file, reinterpret_cast<const unsigned char*>(dump.data()), dump.size()), "write the file");
    // 6 is the handle that fake::createResult gives after a reset.
    expectBytes(fake::written[6], dump, "a file is written byte for byte");
    expect(io::close(file), "close the file");
    expect(fake::closed == std::vector<std::uint16_t>{6}, "closing closes the file's handle");

    struct Row {
        const char* name;
        int result;
        std::uint16_t error;
        int attributes;
        io::Created expected;
    };
    // Error 50h settles the matter by itself, without a look at the attributes. For the other
    // errors the attributes decide: error 5 means exists when they can be read and failed when
    // they can't.
    const Row rows[] = {
        {"error 50h: a file holds the name", dos::callFailed, 0x50, 0x20, io::Created::exists},
        {"access denied, and something stands there (a directory)", dos::callFailed, 0x05, 0x10,
         io::Created::exists},
        {"path not found, nothing stands there", dos::callFailed, 0x03, dos::callFailed, io::Created::failed},
        {"access denied, nothing stands there (a full root directory)", dos::callFailed, 0x05, dos::callFailed,
         io::Created::failed},
        {"too many open files", dos::callFailed, 0x04, dos::callFailed, io::Created::failed},
    };
    for (const Row& row : rows) {
        fake::reset();
        fake::createResult = row.result;
        fake::createError = row.error;
        fake::attributesResult = row.attributes;
        // A refused creation returns before a slot is claimed, so these rows have no stream to
        // close.
        io::Stream* stream = nullptr;
        expect(io::createNew("X.BIN", &stream) == row.expected, std::string("create new: ") + row.name);
    }

    fake::reset();
    fake::openResult = dos::callFailed;
    expect(io::openInput("MISSING.TXT") == nullptr, "a file DOS can't open gives no stream");

    fake::reset();
    io::Stream* input = io::openInput("IN.TXT");
    expect(input != nullptr, "open an input file");
    fake::closeResult = dos::callFailed;
    // io::close frees the slot before it asks DOS to close the handle, so the pool gets it back
    // even here.
    expect(!io::close(input), "a failed close is reported");

    // Slots are given back on close: many runs of open and close never run
    // out of them.
    bool allOpened = true;
    // The pool has two slots, so one lost per round would already show in the third round.
    for (int i = 0; i < 20; ++i) {
        fake::reset();
        io::Stream* stream = io::openInput("IN.TXT");
        allOpened = allOpened && stream != nullptr;
        if (stream != nullptr) io::close(stream);
    }
    expect(allOpened, "closed streams free their slots");
}

// DOS has no unnamed files: a dump stands at its name from the start, and
// one that is not whole, or whose close fails (DOS writes out what it
// still holds there), is deleted again.
void newFiles()
{
    struct Row {
        const char* name;
        bool whole;
        int closeResult;
        io::Created expected;
    };
    // The rows are the four combinations of whole and a close that works or fails. finishNew
    // closes first and looks at whole afterwards, so the handle is closed in the rows that are not
    // whole too.
    const Row rows[] = {
        {"whole and closed: it stays", true, 0, io::Created::created},
        {"not whole: it is deleted", false, 0, io::Created::failed},
        {"whole, but the close fails: it is deleted", true, dos::callFailed, io::Created::failed},
        {"not whole, and the close fails: it is deleted", false, dos::callFailed, io::Created::failed},
    };
    for (const Row& row : rows) {
        fake::reset();
        std::string what = std::string("finish a new file: ") + row.name;
        io::Stream* file = nullptr;
        expect(io::createNew("NEW.BIN", &file) == io::Created::created, what + ": created");
        fake::closeResult = row.closeResult;
        expect(io::finishNew(file, "NEW.BIN", row.whole) == row.expected, what + ": the result");
        expect(fake::closed == std::vector<std::uint16_t>{6}, what + ": its handle is closed");
        std::vector<std::string> deleted;
        if (row.expected != io::Created::created) deleted.push_back("NEW.BIN");
        // Comparing the whole list checks the name and that the file is deleted just once.
        expect(fake::deleted == deleted, what + ": deleted only when not whole");
    }
}

void reads()
{
    struct Row {
        const char* name;
        std::string data;
        std::size_t chunk;
        int failsAfter;
        std::size_t size;
        std::string expected;
        bool failed;
    };
    const std::string text = repeat("0123456789", 50);
    // A failsAfter of -1 means no failure; otherwise it is the number of calls that succeed first.
    // With 7 bytes a call, 100 bytes take 14 full calls and one of 2. With 30 a call and a failure
    // after 2, the 60 bytes already read are still returned, along with the error.
    const Row rows[] = {
        {"a whole buffer", text, 0xFFFF, -1, 100, text.substr(0, 100), false},
        {"the end of the file comes short", text, 0xFFFF, -1, 1000, text, false},
        {"an empty file", "", 0xFFFF, -1, 100, "", false},
        {"a device gives a line a call; the buffer is filled", text, 7, -1, 100, text.substr(0, 100), false},
        {"a device up to its end", text, 64, -1, 1000, text, false},
        {"a failure on the first call", text, 0xFFFF, 0, 100, "", true},
        {"a failure after some bytes", text, 30, 2, 100, text.substr(0, 60), true},
    };
    for (const Row& row : rows) {
        fake::reset();
        fake::readData = row.data;
        fake::readChunk = row.chunk;
        fake::readFailsAfter = row.failsAfter;
        io::Stream* input = io::openInput("IN.TXT");
        std::vector<unsigned char> buffer(row.size);
        std::size_t count = io::read(input, buffer.data(), buffer.size());
        std::string what = std::string("read: ") + row.name;
        expectBytes(std::string(buffer.begin(), buffer.begin() + static_cast<long>(count)), row.expected, what);
        expect(io::readFailed(input) == row.failed, what + ": readFailed is " + (row.failed ? "true" : "false"));
        if (row.failed) {
            // The fake would deliver again from here on, and in the last row 440 bytes are still
            // unread. A result of 0 therefore comes from the stream's own readError and not from
            // DOS.
            fake::readFailsAfter = -1;
            expect(io::read(input, buffer.data(), buffer.size()) == 0 && io::readFailed(input),
                   what + ": nothing more is read after a failure");
        }
        io::close(input);
    }
}

// A device such as CON reports an end (Ctrl-Z, or an empty line read) and
// would hand over more if it were read again; the program's byte source
// over it takes the end as the end and never reads again.
void deviceEnds()
{
    // The end stands after 3 bytes. A read of 2 bytes is filled before it, a read of 3 is filled
    // exactly up to it, and a read of 16 meets it partway. The pool has two slots for these three
    // rounds, so each stream has to be given back.
    for (std::size_t capacity : {std::size_t{2}, std::size_t{3}, std::size_t{16}}) {
        fake::reset();
        fake::readData = "abcMORE";
        fake::readEndAt = 3;
        fake::readChunk = 2;
        io::Stream* device = io::openInput("CON");
        std::vector<unsigned char> buffer(capacity);
        ByteSource source = sourceOverStream(device, buffer.data(), buffer.size());
        std::string got;
        for (int byte; (byte = readByte(source)) != endOfInput;) got += static_cast<char>(byte);
        int callsAtTheEnd = fake::readCalls;
        // The fake reports the end just once, so a further DOS call would hand over bytes of
        // "MORE". The call count is compared as well, to catch a read whose bytes are not passed
        // on.
        bool stillEnded = readByte(source) == endOfInput && readByte(source) == endOfInput;
        std::string what = "a device's end, buffer of " + std::to_string(capacity);
        expectBytes(got, "abc", what + ": the bytes before it");
        expect(stillEnded && fake::readCalls == callsAtTheEnd, what + ": not read again after it");
        expect(!source.failed, what + ": no read error");
        closeSource(source);
    }
}

void argumentWords()
{
    struct Row {
        const char* name;
        std::string tail;
        std::vector<std::string> words;
        // The default lets the other rows leave this field out. It is needed where the length byte
        // must disagree with the text: 6 covers " abc d" of " abc def".
        int length = -1;  // the length byte, if not the tail's own length
    };
    std::vector<Row> rows = {
        {"no tail", "", {}},
        {"a blank only", " ", {}},
        {"the usual leading blank", " -r 852 IN.TXT", {"-r", "852", "IN.TXT"}},
        {"tabs and runs of blanks", "\t-d  \t437\t\tOUT.BIN  ", {"-d", "437", "OUT.BIN"}},
        {"case is kept", " -L Kam", {"-L", "Kam"}},
        {"a quoted word holds blanks", " \"my file.txt\" x", {"my file.txt", "x"}},
        {"an empty quoted word", " \"\" IN.TXT", {"", "IN.TXT"}},
        {"quotes inside a word", " a\"b c\"d", {"ab cd"}},
        {"a quote left open runs to the end", " \"a b", {"a b"}},
        {"a trailing blank in quotes", " \"437 \"", {"437 "}},
        {"a backslash is a path separator", " C:\\DOS\\IN.TXT", {"C:\\DOS\\IN.TXT"}},
        {"the CR ends the tail", " a b\rc", {"a", "b"}},
        {"the length byte ends the tail", " abc def", {"abc", "d"}, 6},
        {"a hyphen is a word", " 437 -", {"437", "-"}},
    };
    // The two tails that fill the word buffer to its last byte.
    std::string many = "a";
    std::vector<std::string> manyWords = {"a"};
    // 64 letters with 63 blanks between them make 127 bytes of tail. Each word with its
    // terminating zero takes 2 bytes, 128 in all, the same as one word of 127 bytes and its zero.
    for (int i = 1; i < 64; ++i) {
        many += " a";
        manyWords.push_back("a");
    }
    rows.push_back({"64 words, the most a tail can hold", many, manyWords});
    rows.push_back({"one word of 127 bytes", std::string(127, 'w'), {std::string(127, 'w')}});

    for (const Row& row : rows) {
        std::string what = std::string("argument words: ") + row.name;
        // A longer tail would be copied past the end of commandTail, so such a row counts as a
        // failure and is not run.
        if (row.tail.size() > 127) {
            expect(false, what + ": the test's tail is longer than DOS allows");
            continue;
        }
        // The filler is no blank, quote, CR or zero. It wipes out the previous row, and a splitter
        // that runs past the end picks up bytes that show in the words instead of stopping by
        // luck.
        std::fill(std::begin(commandTail), std::end(commandTail), 0xEE);
        commandTail[0] = static_cast<unsigned char>(row.length >= 0 ? row.length : static_cast<int>(row.tail.size()));
        row.tail.copy(reinterpret_cast<char*>(commandTail + 1), row.tail.size());
        // The CR follows the text without being counted in the length byte. A tail of 127 bytes
        // fills the array and leaves no room for it, so there the length alone marks the end.
        if (row.tail.size() < 127) commandTail[1 + row.tail.size()] = '\r';

        int argc = splitCommandTail();
        std::vector<std::string> got;
        for (int i = 1; i < argc; ++i) got.push_back(argumentVector[i]);
        std::string shown;
        // The brackets make empty words and blanks visible: an empty quoted word shows as [].
        for (const std::string& word : got) shown += "[" + word + "]";
        std::string wanted;
        for (const std::string& word : row.words) wanted += "[" + word + "]";
        expect(got == row.words, what + "\n    got      " + shown + "\n    expected " + wanted);
        expect(std::string(argumentVector[0]) == "VARURORU", what + ": argv[0] is the program name");
        expect(argumentVector[argc] == nullptr, what + ": argv[argc] is a null pointer");
    }
}

}  // namespace

// The tests that use the scripted DOS reset it themselves, but they share the stream pool, which
// no reset clears. A test that left streams open could make a later one fail to open its file.
int main()
{
    textModeWrites();
    shortWrites();
    fileStreams();
    newFiles();
    reads();
    deviceEnds();
    argumentWords();
    return tally::finish("DOS runtime");
}
