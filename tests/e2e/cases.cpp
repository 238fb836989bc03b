/*
 * Builds the list of end-to-end cases: the words of a command line, the input, and the standard
 * output, standard error, exit code and file it must lead to. The expected texts are spelled out
 * here or made from the oracle's tables, so a changed message in the program shows as a failed
 * case. Outputs are written as the Linux program gives them, trace lines included. For the other
 * builds untracedOutput takes the traces out, and dosOutput works on its result to apply the DOS
 * line ends, unless a case brings its own DOS output.
 */
#include "cases.h"

#include "oracle.h"

using namespace std::string_literals;

namespace {

// Each message ends in the newline that lineOutput adds. The first five are expected on standard
// output; cannotRead and cannotWrite are expected on standard error, since reportOnStandardError
// writes them.
const std::string unknownEncoding = "ERROR: Unknown target encoding.\n";
const std::string unknownOption = "ERROR: Unknown option.\n";
const std::string cannotOpen = "ERROR: Failed to open input file.\n";
const std::string fileExists = "ERROR: output file already exists.\n";
const std::string cannotCreate = "ERROR: output file could not be created.\n";
const std::string cannotRead = "ERROR: Failed to read input file.\n";
const std::string cannotWrite = "ERROR: Failed to write output.\n";

// The program prints its help as two pieces, each closed by a newline of lineOutput. Hence the
// empty line after the usage lines, which end in a newline of their own, and the single newline
// after the homepage. The version and homepage must be those the tested program was built with.
std::string helpText(const std::string& version, const std::string& homepage)
{
    return "varuroru v" + version + " Copyright (C) 2026 the varuroru authors\n"
           "varuroru converts text files between UTF-8 and other codepages, both ways.\n"
           "\n"
           "Usage: varuroru [-r] encid file.txt\n"
           "       varuroru -d encid outfile.bin\n"
           "       varuroru -l\n"
           "\n"
           " -r  if specified, reverses the conversion (codepage -> UTF-8)\n"
           " -d  dumps the map table for encid into a file, output format is a sequence of\n"
           "     16-bit little-endian unicode codepoints for each codepage byte in the\n"
           "     range 128..255\n"
           " -l  displays the list of supported codepages\n"
           "\n"
           "varuroru is free software under the MIT licence and comes with no warranty.\n"
           "homepage: " + homepage + "\n";
}

// The encids stand right-aligned in five places, so 437 has two spaces before it and 1250 has one.
// The rows must keep the order of the registry, and the last newline is the empty line that closes
// the list.
const std::string listText =
    " encid   codepage description\n"
    " ---------------------------------------------------------------------\n"
    "  437    Original IBM PC codepage 437\n"
    "  775    CP 775 (a.k.a. 'MS-DOS Baltic Rim')\n"
    "  808    CP 808 (like 866, but with euro symbol)\n"
    "  850    CP 850 (a.k.a. 'Latin 1')\n"
    "  852    CP 852 (a.k.a. 'Latin 2')\n"
    "  857    CP 857 ('MS-DOS Turkish')\n"
    "  858    CP 858 (like 850, but with euro symbol)\n"
    "  866    CP 866\n"
    " 1250    Windows-1250 codepage\n"
    " 1252    Windows-1252 codepage\n"
    "  kam    Kamenicky encoding (a.k.a. CP867 or CP895)\n"
    "  maz    Mazovia (a.k.a. CP667, CP790 or CP991)\n"
    "\n";

// The trace lines of an escape test, as the Linux program prints them.
std::string sawBackslash(int esclen)
{
    // The count is of the bytes still waiting in the read-ahead when the backslash is taken: 0 for
    // one that comes straight from the file, more for one that is itself replayed.
    return "DEBUG saw \\ escape char, esclen now " + std::to_string(esclen) + "\n";
}
std::string readAhead(int esclen)
{
    // The read-ahead is filled up to five places, the u and four digits of an escape. When the
    // input ends sooner, the end takes one place: a backslash followed by a and b gives 3.
    return "DEBUG read escbuf, esclen now " + std::to_string(esclen) + "\n";
}
std::string found(int codepoint)
{
    // The code point is printed in decimal, so the digits 00E9 appear as 233.
    return "DEBUG found unicodeToken " + std::to_string(codepoint) + "\n";
}
std::string refused(int esclen)
{
    // The 92 is the backslash itself, which is put out as text after this line.
    return "DEBUG didn't find unicodeToken, bytebuff now 92, esclen now " + std::to_string(esclen) + "\n";
}
std::string popped(int value, int esclen)
{
    // The value is the byte in decimal, or -1 for the end of the input. The count is the one
    // before the byte is taken out, so five replayed bytes show 5, 4, 3, 2 and 1.
    return "DEBUG popped " + std::to_string(value) + " from escbuff, esclen now " + std::to_string(esclen) + "\n";
}

// A backslash read from the file, then five bytes that make no escape:
// the refusal, the backslash, and each byte replayed as its character.
std::string refusedThenReplayed(const std::string& five, const Table& table)
{
    // None of the five may be a backslash: a replayed one opens a test of its own and prints more
    // lines, so such cases spell out their traces by hand.
    std::string text = sawBackslash(0) + readAhead(5) + refused(5) + "\\";
    int esclen = 5;
    // Unsigned, so that a byte such as 0xFF prints as 255 and not as the -1 of the end, and so
    // that the table index below can't be negative.
    for (unsigned char byte : five) {
        text += popped(byte, esclen--);
        // The table begins at byte 0x80: byte 0x82 takes entry 2, while a byte below 0x80 is its
        // own code point.
        text += utf8(byte < 0x80 ? byte : table[byte - 0x80]);
    }
    return text;
}

// The number of words picks the mode before any word is looked at: two words are an encid and a
// file, three begin with an option, and other counts print the help, save for a lone -l. That is
// why -l or -r before a single word is refused as an encid and not as an option.
void addFrontEnd(std::vector<Case>& cases, const std::string& version, const std::string& homepage)
{
    const std::string help = helpText(version, homepage);
    // Where several words are wrong, the expected message shows the order of the tests: the
    // option, then the encid, then the file. An unknown option thus wins over an unknown encid,
    // and an unknown encid over a missing file.
    cases.insert(cases.end(), {
        {.name = "no words: help", .args = {}, .out = help},
        {.name = "-l: list", .args = {"-l"}, .out = listText},
        {.name = "upper-case -L: help", .args = {"-L"}, .out = help},
        {.name = "-r alone: help", .args = {"-r"}, .out = help},
        {.name = "-d alone: help", .args = {"-d"}, .out = help},
        {.name = "-l with a letter more: help", .args = {"-ll"}, .out = help},
        {.name = "--l: help", .args = {"--l"}, .out = help},
        {.name = "l without hyphen: help", .args = {"l"}, .out = help},
        {.name = "an encid alone: help", .args = {"852"}, .out = help},
        {.name = "an empty word: help", .args = {""}, .out = help},
        {.name = "-l and a word: -l taken as encid", .args = {"-l", "x"}, .out = unknownEncoding, .exit = 1},
        {.name = "-r and an encid without file", .args = {"-r", "852"}, .out = unknownEncoding, .exit = 1},
        {.name = "-d and an encid without file", .args = {"-d", "852"}, .out = unknownEncoding, .exit = 1},
        {.name = "three words, an encid first", .args = {"852", "a.txt", "b.txt"}, .out = unknownOption, .exit = 3},
        {.name = "three words, -l first", .args = {"-l", "852", "{in}"}, .out = unknownOption, .exit = 3},
        {.name = "three words, -R first", .args = {"-R", "852", "{in}"}, .out = unknownOption, .exit = 3},
        {.name = "three words, -rr first", .args = {"-rr", "852", "{in}"}, .out = unknownOption, .exit = 3},
        {.name = "option tested before encid", .args = {"-x", "nope", "{in}"}, .out = unknownOption, .exit = 3},
        {.name = "four words: help", .args = {"-r", "852", "{in}", "x"}, .out = help},
        {.name = "five words: help", .args = {"a", "b", "c", "d", "e"}, .out = help},
        {.name = "encid tested before file (reverse)", .args = {"-r", "999", "missing.txt"}, .out = unknownEncoding,
         .exit = 1},
        {.name = "encid tested before file (forward)", .args = {"999", "missing.txt"}, .out = unknownEncoding,
         .exit = 1},
        {.name = "missing input file", .args = {"852", "missing.txt"}, .out = cannotOpen, .exit = 2},
        {.name = "missing input file (reverse)", .args = {"-r", "852", "missing.txt"}, .out = cannotOpen, .exit = 2},
        {.name = "a directory as input", .args = {"852", "{dir}"}, .out = cannotOpen, .exit = 2},
        {.name = "a directory as input (reverse)", .args = {"-r", "437", "{dir}"}, .out = cannotOpen, .exit = 2},
        {.name = "a file named - is a file, not standard input", .args = {"437", "{in}"}, .input = "dash\n",
         .out = "dash\n", .inputName = "-"},
        {.name = "- names a file that does not exist", .args = {"437", "-"}, .out = cannotOpen, .exit = 2},
        // Opened for reading alone: a file that may not be written converts.
        {.name = "an input file that may only be read", .args = {"437", "{in}"}, .input = "read only\n",
         .out = "read only\n", .readOnlyInput = true},
    });

    // Words the registry refuses, in every mode that takes an encid.
    for (const char* word : {"", "43", "125", "8500", "0437", "437 ", "KAM", "Maz", "CP852", "cp852", "867", "895",
                             "667", "790", "991"}) {
        // The s suffix makes the first quote a std::string, without which the + would add two
        // pointers and not compile. The quotes keep the empty word and the one with a trailing
        // space readable in the case's name.
        std::string quoted = "\""s + word + "\"";
        // No input is given, since the encid is refused before the file is opened.
        cases.push_back({.name = "refused encid " + quoted, .args = {word, "{in}"}, .out = unknownEncoding, .exit = 1});
        cases.push_back(
            {.name = "refused encid " + quoted + " (reverse)", .args = {"-r", word, "{in}"}, .out = unknownEncoding,
             .exit = 1});
    }
}

// Eight-byte words of NULs with a byte that starts nothing in place 1,
// then in place 2, and so on to place 7, each after an e acute, behind
// which a word begins; and what they convert to in 437.
std::string strayInEachPlace(bool converted)
{
    // The leading a takes the place of the first byte. With seven rounds the input has 1 + 7 * 10
    // = 71 bytes and the output 1 + 7 * 9 = 64, as the two bytes of the e acute become one.
    std::string text = "a";
    for (std::size_t place = 1; place < 8; ++place) {
        // Built by length, since a literal of NULs would count as empty.
        std::string word(8, '\0');
        // leadByte returns -1 for 0x80, and the forward conversion puts a question mark in its
        // place. The NULs around it pass unchanged.
        word[place] = converted ? '?' : '\x80';
        text += (converted ? "\x82" : "\xC3\xA9") + word;
    }
    return text;
}

void addForward(std::vector<Case>& cases)
{
    struct Row {
        const char* name;
        const char* encid;
        std::string input;
        std::string out;
        std::optional<std::string> dosOut = std::nullopt;
    };
    // A continuation byte gives its low six bits whatever it is, and the end of the input gives
    // six ones. So C3 and A make 3 * 64 + 1 = 0xC1, a lone C3 makes 0xFF, which is byte 0x98 in
    // 437, and a lone E2 makes 0x2FFF. A literal with a NUL inside needs the s suffix to keep what
    // follows it. A literal is split after a hex escape where the next letter is a hex digit too,
    // or the escape would swallow it.
    const Row rows[] = {
        {"empty input", "437", "", ""},
        {"ASCII passes", "437", "Hello, world!\n\tTabs and ~ tildes\n", "Hello, world!\n\tTabs and ~ tildes\n"},
        {"all of ASCII", "437", [] { std::string s; for (int c = 0; c < 128; ++c) s += char(c); return s; }(),
         [] { std::string s; for (int c = 0; c < 128; ++c) s += char(c); return s; }()},
        {"byte order mark at the start and inside", "437", "\xEF\xBB\xBF" "ab\xEF\xBB\xBF" "c", "abc"},
        {"U+FFFE is no byte order mark", "437", "\xEF\xBF\xBE", "\\uFFFE"},
        {"e acute", "437", "\xC3\xA9", "\x82"},
        {"euro sign escaped", "437", "\xE2\x82\xAC", "\\u20AC"},
        {"U+0080 escaped", "437", "\xC2\x80", "\\u0080"},
        {"stray continuation byte", "437", "\xC3\xA9\xA9", "\x82?"},
        // Words of eight bytes that the Linux program may copy as ASCII
        // at once: a NUL, then bytes that start nothing, which are no
        // ASCII (the first byte of the input goes a byte at a time).
        {"NUL and stray continuation bytes in one word", "437", "a\0\x80\x80\x80\x80\x80\x80\x80"s, "a\0???????"s},
        {"a byte that starts nothing in each place of a word among NULs", "437", strayInEachPlace(false),
         strayInEachPlace(true)},
        {"bytes that start nothing", "437", "\x80\xBF\xF8\xFFx", "????x"},
        {"ASCII consumed as continuation", "437", "\xC3" "A!", "\\u00C1!"},
        {"lone C3 at the end", "437", "ab\xC3", "ab\x98"},
        {"lone E2 at the end", "437", "\xE2", "\\u2FFF"},
        {"E2 82 at the end", "437", "\xE2\x82", "\\u20BF"},
        {"overlong NUL", "437", "\xC0\x80", "\0"s},
        {"overlong slash", "437", "\xC0\xAF", "/"},
        {"overlong LF", "437", "a\xE0\x80\x8A" "b", "a\nb"},
        {"surrogate", "437", "\xED\xA0\x80", "\\uD800"},
        {"U+1F600", "437", "\xF0\x9F\x98\x80", "\\u1F600", "\\uF600"},
        {"U+1FFFFF", "437", "\xF7\xBF\xBF\xBF", "\\u1FFFFF", "\\uFFFF"},
        {"U+1FEFF is not dropped", "437", "\xF0\x9F\xBB\xBF", "\\u1FEFF", "\\uFEFF"},
        {"U+100E9 is not e acute", "437", "\xF0\x90\x83\xA9", "\\u100E9", "\\u00E9"},
        {"U+10FFFF", "437", "\xF4\x8F\xBF\xBF", "\\u10FFFF", "\\uFFFF"},
        {"question mark in 1252", "1252", "?", "?"},
        {"byte 26 is no end", "437", "a\x1A" "b", "a\x1A" "b"},
        {"CR LF kept (DOS: CR CR LF)", "437", "one\r\ntwo\r\n", "one\r\ntwo\r\n"},
        {"lone LF and lone CR", "437", "a\nb\rc", "a\nb\rc"},
        {"backslash and escape-shaped text pass", "437", "C:\\DOS \\u00e9 \\\\", "C:\\DOS \\u00e9 \\\\"},
        {"euro in 808", "808", "\xE2\x82\xAC", "\xFD"},
        {"currency sign in 866", "866", "\xC2\xA4", "\xFD"},
        {"euro lacking in 866", "866", "\xE2\x82\xAC", "\\u20AC"},
        {"numero sign in 866 and 808", "808", "\xE2\x84\x96", "\xFC"},
        {"euro in 858", "858", "\xE2\x82\xAC", "\xD5"},
        {"euro in 857", "857", "\xE2\x82\xAC", "\xD5"},
        {"euro in 1250", "1250", "\xE2\x82\xAC", "\x80"},
        {"euro lacking in 850", "850", "\xE2\x82\xAC", "\\u20AC"},
        {"dotless i in 850", "850", "\xC4\xB1", "\xD5"},
        {"dotless i in 857", "857", "\xC4\xB1", "\x8D"},
        {"dotless i lacking in 858", "858", "\xC4\xB1", "\\u0131"},
        {"f hook in 1252, lacking in 1250", "1250", "\xC6\x92", "\\u0192"},
        {"Czech in Kamenicky", "kam", "\xC4\x8C" "e\xC5\xA1tina", "\x80" "e\xA8tina"},
        {"Polish in Mazovia", "maz", "\xC5\x81\xC3\xB3" "d\xC5\xBA", "\x9C\xA2" "d\xA6"},
        {"Czech in 852, with a character it lacks", "852", "P\xC5\x99\xC3\xAD\xC5\xA1" "ern\xC4\x9B \xE2\x82\xAC",
         "P\xFD\xA1\xE7" "ern\xD8 \\u20AC"},
    };
    for (const Row& row : rows)
        cases.push_back({.name = "forward: "s + row.name, .args = {row.encid, "{in}"}, .input = row.input,
                         .out = row.out, .dosOut = row.dosOut});

    // The Linux program's output buffer of 65,536 bytes filled to its last
    // seven by ASCII, which the block converters copy, then the longest
    // escape the forward conversion writes, of eight bytes: it must go
    // into a buffer written out first. One byte past the buffer changes
    // no output; AddressSanitizer's build shows it.
    std::string fill(65529, 'a');
    // The 65,529 letters and the eight characters of the escape make 65,537 bytes, one more than
    // the buffer holds. A change to the size of that buffer or to the longest escape needs a new
    // fill length, or the case no longer meets the edge.
    cases.push_back({.name = "forward: the longest escape in the last bytes of the output buffer",
                     .args = {"852", "{in}"}, .input = fill + "\xF4\x8F\xBF\xBF\n", .out = fill + "\\u10FFFF\n",
                     .builds = onLinux});
}

void addReverse(std::vector<Case>& cases)
{
    // Serves the rows in which bytes from 0x80 up are replayed; all rows of this function run in
    // 437.
    const Table t437 = expectedTable("437");
    struct Row {
        const char* name;
        std::string input;
        std::string out;
    };
    // A refused escape gives back its bytes one by one, and a backslash among them starts a new
    // test with the bytes behind it still waiting. For two backslashes before u00E9 the first test
    // reads a backslash, u, 0, 0 and E and is refused. The replayed backslash then finds four
    // bytes waiting, one more is read, the 9, and the escape is found as 233. The rows with 0xFF
    // check that this byte, popped as 255, is not taken for the end, popped as -1.
    const Row rows[] = {
        {"empty input", "", ""},
        {"e acute and no-break space", "\x82\xFF", "\xC3\xA9\xC2\xA0"},
        {"CR LF, lone CR, byte 26", "a\r\nb\rc\x1A" "d\n", "a\r\nb\rc\x1A" "d\n"},
        {"escape of e acute", "\\u00E9", sawBackslash(0) + readAhead(5) + found(233) + "\xC3\xA9"},
        {"escape in lower case", "\\u00e9", sawBackslash(0) + readAhead(5) + found(233) + "\xC3\xA9"},
        {"escape of the euro sign", "\\u20AC", sawBackslash(0) + readAhead(5) + found(8364) + "\xE2\x82\xAC"},
        {"escape of A", "\\u0041", sawBackslash(0) + readAhead(5) + found(65) + "A"},
        {"escape of NUL", "\\u0000", sawBackslash(0) + readAhead(5) + found(0) + "\0"s},
        {"escape of a surrogate", "\\uD800", sawBackslash(0) + readAhead(5) + found(55296) + "\xED\xA0\x80"},
        {"escape of FFFF", "\\uFFFF", sawBackslash(0) + readAhead(5) + found(65535) + "\xEF\xBF\xBF"},
        {"escape of CR", "a\\u000Db", "a" + sawBackslash(0) + readAhead(5) + found(13) + "\rb"},
        {"escape of LF", "a\\u000Ab", "a" + sawBackslash(0) + readAhead(5) + found(10) + "\nb"},
        {"a fifth digit is text", "\\u00E9F", sawBackslash(0) + readAhead(5) + found(233) + "\xC3\xA9" "F"},
        {"a G among the digits", "\\u00G9!", refusedThenReplayed("u00G9", t437) + "!"},
        {"capital U", "\\U00E9", refusedThenReplayed("U00E9", t437)},
        {"backslash at the end", "ab\\", "ab" + sawBackslash(0) + readAhead(1) + refused(1) + "\\" + popped(-1, 1)},
        {"backslash, a and b at the end", "\\ab",
         sawBackslash(0) + readAhead(3) + refused(3) + "\\" + popped(97, 3) + "a" + popped(98, 2) + "b" +
             popped(-1, 1)},
        {"backslash, u and two digits at the end", "\\u00",
         sawBackslash(0) + readAhead(4) + refused(4) + "\\" + popped(117, 4) + "u" + popped(48, 3) + "0" +
             popped(48, 2) + "0" + popped(-1, 1)},
        {"two backslashes before an escape", "\\\\u00E9",
         sawBackslash(0) + readAhead(5) + refused(5) + "\\" + popped(92, 5) + sawBackslash(4) + readAhead(5) +
             found(233) + "\xC3\xA9"},
        {"backslash, x, then an escape", "\\x\\u00E9.",
         sawBackslash(0) + readAhead(5) + refused(5) + "\\" + popped(120, 5) + "x" + popped(92, 4) + sawBackslash(3) +
             readAhead(5) + found(233) + "\xC3\xA9."},
        {"code page bytes in the read-ahead, FF included", "\\\x82\xFF\x80\xFF" "a\xFF",
         refusedThenReplayed("\x82\xFF\x80\xFF" "a", t437) + "\xC2\xA0"},
        {"FF before the end in the read-ahead", "\\u\xFF",
         sawBackslash(0) + readAhead(3) + refused(3) + "\\" + popped(117, 3) + "u" + popped(255, 2) + "\xC2\xA0" +
             popped(-1, 1)},
        {"two escapes in a row", "\\u00E9\\u20AC",
         sawBackslash(0) + readAhead(5) + found(233) + "\xC3\xA9" + sawBackslash(0) + readAhead(5) + found(8364) +
             "\xE2\x82\xAC"},
        {"an escape right after a refused one", "\\u12\\u00E9",
         sawBackslash(0) + readAhead(5) + refused(5) + "\\" + popped(117, 5) + "u" + popped(49, 4) + "1" +
             popped(50, 3) + "2" + popped(92, 2) + sawBackslash(1) + readAhead(5) + found(233) + "\xC3\xA9"},
    };
    for (const Row& row : rows)
        cases.push_back({.name = "reverse: "s + row.name, .args = {"-r", "437", "{in}"}, .input = row.input,
                         .out = row.out});

    // Longer inputs, against the DOS program's buffers of 4,096 bytes:
    // output of three bytes for each byte of input fills the output buffer
    // three times over, and an escape begins in the input buffer's last byte.
    std::string shades(4096, '\xB0'), shadesOut;
    // Byte 0xB0 is entry 48, U+2591, so the output is 3 * 4,096 = 12,288 bytes. Without the cast a
    // signed char would give a negative index.
    for (char byte : shades) shadesOut += utf8(t437[static_cast<unsigned char>(byte) - 0x80]);
    cases.push_back({.name = "reverse: 4,096 bytes that take three bytes each", .args = {"-r", "437", "{in}"},
                     .input = shades, .out = shadesOut});
    // After 4,095 letters the backslash is the last byte of the first full buffer, and the five
    // characters behind it come only with the next read.
    std::string letters(4095, 'a');
    cases.push_back({.name = "reverse: an escape that begins in byte 4,096", .args = {"-r", "437", "{in}"},
                     .input = letters + "\\u00E9",
                     .out = letters + sawBackslash(0) + readAhead(5) + found(233) + "\xC3\xA9"});
}

// Three cases for each code page: its characters forward, its bytes back, and its dump. An encid
// added to the oracle's list gets them without a change here.
void addPerTable(std::vector<Case>& cases)
{
    for (const std::string& encid : encids) {
        const Table table = expectedTable(encid);

        // Every character the table holds, forward into its byte.
        std::string text, bytes;
        // An entry below 0x80 is an ASCII character, which the forward conversion passes as its
        // own byte and not as 128 + i. The expectation also needs each character to stand in a
        // table once, since one character can't convert to two different bytes.
        for (int i = 0; i < 128; ++i) {
            text += utf8(table[i]);
            bytes += static_cast<char>(table[i] < 0x80 ? table[i] : 128 + i);
        }
        cases.push_back({.name = "forward: every character of " + encid, .args = {encid, "{in}"}, .input = text,
                         .out = bytes});

        // All 256 bytes back. The backslash opens an escape test that the
        // five bytes after it refuse.
        std::string all, back;
        // The counter is an int, as it must reach 256 to end the loop.
        for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
        for (int byte = 0; byte < 256; ++byte) {
            // The backslash is byte 92, so the five bytes read ahead are 93 to 97, none of them a
            // backslash, as refusedThenReplayed needs. Adding 5 here and 1 in the loop's own step
            // goes on at byte 98.
            if (byte == '\\') {
                back += refusedThenReplayed(all.substr(byte + 1, 5), table);
                byte += 5;
                continue;
            }
            back += utf8(byte < 0x80 ? byte : table[byte - 0x80]);
        }
        cases.push_back({.name = "reverse: all 256 bytes of " + encid, .args = {"-r", encid, "{in}"}, .input = all,
                         .out = back});

        // The file must hold 128 entries of two bytes, low byte first, 256 bytes in all. Nothing
        // is expected on standard output, as a dump that succeeds prints no message.
        cases.push_back({.name = "dump of " + encid, .args = {"-d", encid, "{out}"}, .file = dumpBytes(table)});
    }
}

void addDump(std::vector<Case>& cases)
{
    // Whatever stands at the path must survive, so the cases with a file there expect its old
    // content back beside the message. The encid is looked up before the path is touched: with a
    // wrong one the message is about the encoding even when the file exists, and no file is
    // created. The builds are bits joined with |, and limit a case to the systems on which its
    // path or its setup means the same.
    cases.insert(cases.end(), {
        {.name = "dump: an existing file is kept", .args = {"-d", "437", "{out}"}, .out = fileExists, .exit = 1,
         .file = existingContent, .setup = Setup::file},
        {.name = "dump: encid tested before the file", .args = {"-d", "999", "{out}"}, .out = unknownEncoding,
         .exit = 1, .file = existingContent, .setup = Setup::file},
        {.name = "dump: a refused encid creates nothing", .args = {"-d", "kAm", "{out}"}, .out = unknownEncoding,
         .exit = 1, .file = std::nullopt},
        {.name = "dump: an unreadable existing file is kept", .args = {"-d", "852", "{out}"}, .out = fileExists,
         .exit = 1, .builds = onLinux | onWindows, .file = existingContent, .setup = Setup::unreadableFile},
        // Not on Windows: under Wine a dangling Unix link is no file at all,
        // and Windows' own links are no Unix links.
        {.name = "dump: a dangling symbolic link is not followed", .args = {"-d", "852", "{out}"}, .out = fileExists,
         .exit = 1, .builds = onLinux, .setup = Setup::danglingLink},
        {.name = "dump: a symbolic link to itself is not followed", .args = {"-d", "852", "{out}"}, .out = fileExists,
         .exit = 1, .builds = onLinux, .setup = Setup::loopingLink},
        {.name = "dump: a directory in the way", .args = {"-d", "852", "{out}"}, .out = fileExists, .exit = 1,
         .setup = Setup::directory},
        {.name = "dump: a directory that does not exist", .args = {"-d", "437", "nodir/new.bin"},
         .out = cannotCreate, .exit = 1},
        // A device stands at its name: refused without being opened. DOS
        // and Windows keep device names in every directory; /dev/null is a
        // Unix path, which Wine would take for Z:\dev\null.
        {.name = "dump: the device NUL", .args = {"-d", "437", "NUL"}, .out = fileExists, .exit = 1,
         .builds = onDos | onWindows},
        {.name = "dump: the device CON", .args = {"-d", "437", "CON"}, .out = fileExists, .exit = 1,
         .builds = onDos | onWindows},
        {.name = "dump: a device", .args = {"-d", "437", "/dev/null"}, .out = fileExists, .exit = 1,
         .builds = onLinux},
    });
}

// Failures the Linux program can be made to meet, and the Windows program
// under Wine, which hands it /dev/full as a file and reads /proc/self/mem
// as Z:\proc\self\mem.
void addLinuxFailures(std::vector<Case>& cases)
{
    constexpr unsigned linuxAndWindows = onLinux | onWindows;
    // run finishes standard output after the mode has returned, and a failure there replaces the
    // exit code: the help's 0 and the unknown encid's 1 both become 4. A run that has nothing to
    // write meets no error on a full device, so the empty conversion and the dump keep their 0. A
    // read error is told after the conversion has stopped, with exit code 2.
    cases.insert(cases.end(), {
        {.name = "full output: forward", .args = {"437", "{in}"}, .input = "some text\n", .exit = 4,
         .builds = linuxAndWindows, .err = cannotWrite, .stdoutPath = "/dev/full"},
        {.name = "full output: reverse", .args = {"-r", "437", "{in}"}, .input = "\x82\n", .exit = 4,
         .builds = linuxAndWindows, .err = cannotWrite, .stdoutPath = "/dev/full"},
        {.name = "full output: help", .args = {}, .exit = 4, .builds = linuxAndWindows, .err = cannotWrite,
         .stdoutPath = "/dev/full"},
        {.name = "full output: list", .args = {"-l"}, .exit = 4, .builds = linuxAndWindows, .err = cannotWrite,
         .stdoutPath = "/dev/full"},
        {.name = "full output: a message", .args = {"999", "{in}"}, .exit = 4, .builds = linuxAndWindows,
         .err = cannotWrite, .stdoutPath = "/dev/full"},
        {.name = "full output: empty conversion writes nothing", .args = {"437", "{in}"}, .exit = 0,
         .builds = linuxAndWindows, .stdoutPath = "/dev/full"},
        {.name = "full output: a dump prints nothing", .args = {"-d", "437", "{out}"}, .exit = 0,
         .builds = linuxAndWindows, .file = dumpBytes(expectedTable("437")), .stdoutPath = "/dev/full"},
        {.name = "read error: forward", .args = {"437", "/proc/self/mem"}, .exit = 2, .builds = linuxAndWindows,
         .err = cannotRead},
        {.name = "read error: reverse", .args = {"-r", "437", "/proc/self/mem"}, .exit = 2, .builds = linuxAndWindows,
         .err = cannotRead},
    });
}

}  // namespace

// The groups are joined in a fixed order, so the list is the same on each call with the same
// arguments, which go into the expected help text alone.
std::vector<Case> allCases(const std::string& version, const std::string& homepage)
{
    std::vector<Case> cases;
    addFrontEnd(cases, version, homepage);
    addForward(cases);
    addReverse(cases);
    addPerTable(cases);
    addDump(cases);
    addLinuxFailures(cases);
    return cases;
}

namespace {

// The same shape that runMode takes for a reverse conversion: three words, -r first. Cases that
// fail before converting can match too, which does no harm, as their messages hold neither trace
// lines nor carriage returns.
bool isReverse(const Case& c)
{
    return c.args.size() == 3 && c.args[0] == "-r";
}

}  // namespace

std::string untracedOutput(const Case& c)
{
    // Only a reverse conversion prints traces, so other outputs are returned untouched.
    if (!isReverse(c)) return c.out;
    std::string kept;
    // The loop has no step of its own: a trace moves i past its line, and any other byte moves it
    // by one.
    for (std::size_t i = 0; i < c.out.size();) {
        // Looked for at every byte, not just at line starts, since a trace follows directly on the
        // text before it, as in ab and then DEBUG. The input of a reverse case must therefore not
        // contain this word and space as text.
        if (c.out.compare(i, 6, "DEBUG ") == 0) {
            // Relies on each trace ending in a newline, as the helpers above write them: without
            // one, npos + 1 would be 0 and the scan would begin again. The newline goes with the
            // trace, so the text on both sides joins up.
            i = c.out.find('\n', i) + 1;
            continue;
        }
        kept += c.out[i++];
    }
    return kept;
}

std::string dosOutput(const Case& c)
{
    // Taken as it stands, with no line ends changed, so a row that sets it must spell out the
    // final bytes.
    if (c.dosOut) return *c.dosOut;
    std::string text = untracedOutput(c);
    if (isReverse(c)) {
        std::string kept;
        for (char byte : text)
            if (byte != '\r') kept += byte;
        text = kept;
    }
    std::string dos;
    // Here c is a byte and hides the case of the same name. Each line feed gets a carriage return
    // before it, even where one stands already: forward, CR LF becomes CR CR LF, while in reverse
    // it comes out as CR LF again.
    for (char c : text) {
        if (c == '\n') dos += '\r';
        dos += c;
    }
    return dos;
}
