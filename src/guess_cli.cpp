// varuroru-guess: names the code page a text file is in, the word that
// varuroru -r takes to read it. This is its command line: the texts, the
// exit codes, the reading of each file and the printing of the guess;
// the guess itself is guess.cpp's.
#include "guess_cli.h"

#include <cstring>

#include "bytestream.h"
#include "codepages.h"
#include "command_line.h"
#include "file_kinds.h"
#include "guess.h"
#include "profile_contract.h"
#include "streams.h"
#include "string_equality.h"

#if !defined(VARURORU_VERSION) || !defined(VARURORU_HOMEPAGE)
#error "the build sets VARURORU_VERSION and VARURORU_HOMEPAGE, which the help text names"
#endif

namespace {

constexpr char helpText[] =
    "varuroru-guess v" VARURORU_VERSION " Copyright (C) 2026 the varuroru authors\n"
    "varuroru-guess names the codepage a text file is in, for varuroru -r.\n"
    "\n"
    "Usage: varuroru-guess file...\n"
    "       varuroru-guess -a file...\n"
    "       varuroru-guess -t file...\n"
    "\n"
    "Prints the encid to read the file with, utf-8 for a UTF-8 file, and 437\n"
    "for plain ASCII, which every codepage reads alike; unknown when no\n"
    "codepage reads it as text, or the iconv name of another encoding it is\n"
    "plainly in; for several files, one \"file: encid\" line each.\n"
    " -a  prints every codepage with its confidence, best first; codepages that\n"
    "     read the file alike share a line\n"
    " -t  prints one line per file for scripts: the file, the encid, its kind,\n"
    "     the confidence and the warnings, separated by tabs\n"
    "\n"
    "varuroru-guess is free software under the MIT licence and comes with no\n"
    "warranty.\n"
    "homepage: " VARURORU_HOMEPAGE;

unsigned char inputBuffer[profile::inputBufferSize];
unsigned char outputBuffer[4096];
GuessState state;

// How the answers are printed: the word alone (the file's name before it
// when there are several), with the ranking, or as a line for scripts.
enum class Form { word, ranking, table };

bool isControl(unsigned char byte)
{
    return byte < 0x20 || byte == 0x7f;
}

// A file's name as every line shows it: as it is, unless it holds a control
// character (a newline would split the line, a tab a field of -t's) or
// begins with a double quote. Such a name is written in double quotes with
// \" \\ \t \n \r and, for the other controls, \ and three octal digits,
// as git writes such names, so that each file stays one line and the name
// can be read back.
void writeName(ByteSink& output, const char* name)
{
    bool quoted = name[0] == '"';
    for (const char* c = name; *c != '\0' && !quoted; ++c) quoted = isControl(static_cast<unsigned char>(*c));
    if (!quoted) {
        writeText(output, name);
        return;
    }
    writeByte(output, '"');
    for (const char* c = name; *c != '\0'; ++c) {
        unsigned char byte = static_cast<unsigned char>(*c);
        const char* escape = byte == '"' ? "\\\"" : byte == '\\' ? "\\\\" : byte == '\t' ? "\\t"
                             : byte == '\n' ? "\\n" : byte == '\r' ? "\\r" : nullptr;
        if (escape != nullptr) {
            writeText(output, escape);
        } else if (isControl(byte)) {
            unsigned char octal[4] = {'\\', static_cast<unsigned char>('0' + (byte >> 6)),
                                      static_cast<unsigned char>('0' + (byte >> 3 & 7)),
                                      static_cast<unsigned char>('0' + (byte & 7))};
            writeBytes(output, octal, sizeof octal);
        } else {
            writeByte(output, byte);
        }
    }
    writeByte(output, '"');
}

// A message about one file, on standard error: "name: message".
void reportAboutFile(const char* name, const char* message)
{
    unsigned char buffer[256];
    ByteSink errors = sinkOverStream(io::standardError(), buffer, sizeof buffer);
    writeName(errors, name);
    writeText(errors, ": ");
    lineOutput(errors, message);
    flushSink(errors);
}

// Reads the file's first guessReadLimit bytes into the guess; false, told
// on standard error, when it can't.
bool guessFile(const char* name, GuessResult& result)
{
    io::Stream* stream = io::openInput(name);
    if (stream == nullptr) {
        reportAboutFile(name, io::isDirectory(name) ? "ERROR: Input file is a directory."
                                                          : "ERROR: Failed to open input file.");
        return false;
    }
    guessStart(state);
    bool ended = false;
    std::size_t wanted = guessReadLimit;
    while (wanted > 0) {
        std::size_t size = wanted < sizeof inputBuffer ? wanted : sizeof inputBuffer;
        std::size_t got = io::read(stream, inputBuffer, size);
        guessFeed(state, inputBuffer, got);
        wanted -= got;
        if (got < size) {
            ended = true;
            break;
        }
    }
    // At the bound: one byte more tells whether the input went on.
    if (!ended) ended = io::read(stream, inputBuffer, 1) == 0;
    bool failed = io::readFailed(stream);
    io::close(stream);
    if (failed) {
        reportAboutFile(name, "ERROR: Failed to read input file.");
        return false;
    }
    guessFinish(state, ended, result);
    return true;
}

// ASCII as far as read, but the input went on: 437 holds only for the
// bytes read, and the letters may come after them.
bool asciiSoFar(const GuessResult& result)
{
    return result.kind == GuessKind::ascii && result.partial;
}

// An answer that is none of the pages: unknown, or another encoding.
bool namesNoPage(const GuessResult& result)
{
    return result.kind == GuessKind::unknown || result.kind == GuessKind::foreign;
}

// Confidence in tenths of a percent: "99.5", or right-aligned in six
// places with a percent sign, " 99.5%".
void writePermille(ByteSink& output, int permille, bool aligned)
{
    char text[8];
    int length = 0;
    char digits[4];
    int count = 0;
    int whole = permille / 10;
    do {
        digits[count++] = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole != 0);
    for (int pad = count + 3; aligned && pad < 6; ++pad) text[length++] = ' ';
    while (count > 0) text[length++] = digits[--count];
    text[length++] = '.';
    text[length++] = static_cast<char>('0' + permille % 10);
    if (aligned) text[length++] = '%';
    writeBytes(output, reinterpret_cast<const unsigned char*>(text), static_cast<std::size_t>(length));
}

// The ranking: a line per group, its confidence and its pages, the named
// one first. An answer that is none of the pages (unknown, or another
// encoding) stands above them with no confidence of its own: the groups'
// are the pages' among themselves.
void writeRanking(ByteSink& output, const GuessResult& result)
{
    if (namesNoPage(result)) {
        writeText(output, "     -  ");
        lineOutput(output, result.word);
    }
    for (int i = 0; i < result.groupCount; ++i) {
        const GuessGroup& group = result.groups[i];
        writePermille(output, group.permille, true);
        writeText(output, "  ");
        writeText(output, registry[group.named].encid);
        for (int page = 0; page < codePageCount; ++page) {
            if (page == group.named || !(group.pages & (1u << page))) continue;
            writeByte(output, ' ');
            writeText(output, registry[page].encid);
        }
        writeByte(output, '\n');
    }
}

// What -t calls each kind of answer, by GuessKind.
const char* kindWord(GuessKind kind)
{
    switch (kind) {
    case GuessKind::empty: return "empty";
    case GuessKind::ascii: return "ascii";
    case GuessKind::utf8: return "utf-8";
    case GuessKind::codePage: return "codepage";
    case GuessKind::unknown: return "unknown";
    case GuessKind::foreign: return "other";
    }
    return "unknown";
}

// The line for scripts: name, word, kind, confidence and warnings,
// separated by tabs. The confidence is the named group's, 100.0 for
// UTF-8, and "-" for unknown and another encoding, which have none; the
// warnings are a comma-separated list of low-confidence, binary
// and ascii-so-far, or "-" for none.
void writeTableLine(ByteSink& output, const char* name, const GuessResult& result)
{
    writeName(output, name);
    writeByte(output, '\t');
    writeText(output, result.word);
    writeByte(output, '\t');
    writeText(output, kindWord(result.kind));
    writeByte(output, '\t');
    if (namesNoPage(result))
        writeByte(output, '-');
    else
        writePermille(output, result.kind == GuessKind::utf8 ? 1000 : result.groups[0].permille, false);
    writeByte(output, '\t');
    const char* warnings[] = {result.lowConfidence ? "low-confidence" : nullptr,
                              result.binary ? "binary" : nullptr,
                              asciiSoFar(result) ? "ascii-so-far" : nullptr};
    bool any = false;
    for (const char* warning : warnings) {
        if (warning == nullptr) continue;
        if (any) writeByte(output, ',');
        writeText(output, warning);
        any = true;
    }
    lineOutput(output, any ? "" : "-");
}

// The word, and with -a the ranking; the doubts on standard error, or
// with -a after the word, so that standard output keeps the one word
// that scripts take.
void writeAnswer(ByteSink& output, Form form, const char* name, bool named, const GuessResult& result)
{
    if (named) {
        writeName(output, name);
        writeText(output, ": ");
    }
    writeText(output, result.word);
    if (form == Form::ranking) {
        if (result.lowConfidence) writeText(output, " (low confidence)");
        if (asciiSoFar(result)) writeText(output, " (ASCII as far as read)");
        writeByte(output, '\n');
        // UTF-8 is no code page's text: no ranking of them follows.
        if (result.kind != GuessKind::utf8) writeRanking(output, result);
        return;
    }
    writeByte(output, '\n');
    if (result.lowConfidence) reportAboutFile(name, "WARNING: Low confidence in the guess.");
    if (asciiSoFar(result))
        reportAboutFile(name, "WARNING: The first MiB is ASCII and the rest was not read.");
}

int runCommand(int argc, char* argv[], ByteSink& output)
{
    int first = 1;
    Form form = Form::word;
    if (argc < 2 || stringsEqual(argv[1], "-h") || stringsEqual(argv[1], "--help")) {
        lineOutput(output, helpText);
        return exitSuccess;
    }
    if (stringsEqual(argv[1], "-a") || stringsEqual(argv[1], "-t")) {
        form = argv[1][1] == 'a' ? Form::ranking : Form::table;
        first = 2;
    } else if (stringsEqual(argv[1], "--")) {
        first = 2;
    } else if (argv[1][0] == '-' && argv[1][1] != '\0') {
        reportOnStandardError("ERROR: Unknown option.");
        return exitUsage;
    }
    if (first == argc) {
        reportOnStandardError("ERROR: No input file.");
        return exitUsage;
    }

    bool several = argc - first > 1;
    int exitCode = exitSuccess;
    bool answered = false;
    for (int i = first; i < argc; ++i) {
        GuessResult result;
        if (!guessFile(argv[i], result)) {
            exitCode = exitInputFailed;
            continue;
        }
        if (form == Form::table) {
            writeTableLine(output, argv[i], result);
        } else {
            // An empty line between the rankings of several files.
            if (form == Form::ranking && answered) writeByte(output, '\n');
            writeAnswer(output, form, argv[i], several, result);
            answered = true;
        }
        if (output.failed) break;
    }
    return exitCode;
}

}  // namespace

int runGuess(int argc, char* argv[])
{
    ByteSink output = sinkOverStream(io::standardOutput(), outputBuffer, sizeof outputBuffer);
    return finishStandardOutput(output, runCommand(argc, argv, output));
}
