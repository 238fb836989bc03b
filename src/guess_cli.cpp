// varuroru-guess: names the code page a text file is in, the word that
// varuroru -r takes to read it. This is its command line: the texts, the
// exit codes, the reading of each file and the printing of the guess;
// the guess itself is guess.cpp's.
#include "guess_cli.h"

#include <cstring>

#include "bytestream.h"
#include "codepages.h"
#include "file_kinds.h"
#include "guess.h"
#include "profile.h"
#include "streams.h"
#include "string_equality.h"

#if !defined(VARURORU_VERSION) || !defined(VARURORU_HOMEPAGE)
#error "the build sets VARURORU_VERSION and VARURORU_HOMEPAGE, which the help text names"
#endif

namespace {

// Exit codes.
constexpr int exitSuccess = 0;
constexpr int exitInputFailed = 2;   // a file can't be opened or read, or is a directory
constexpr int exitUsage = 3;         // an unknown option, or no file to guess
constexpr int exitOutputFailed = 4;  // standard output can't be written or closed

constexpr char helpText[] =
    "varuroru-guess v" VARURORU_VERSION " Copyright (C) 2026 the varuroru authors\n"
    "varuroru-guess names the codepage a text file is in, for varuroru -r.\n"
    "\n"
    "Usage: varuroru-guess file...\n"
    "       varuroru-guess -a file...\n"
    "\n"
    "Prints the encid to read the file with, utf-8 for a UTF-8 file, and 437\n"
    "for plain ASCII, which every codepage reads alike; for several files, one\n"
    "\"file: encid\" line each.\n"
    " -a  prints every codepage with its confidence, best first; codepages that\n"
    "     read the file alike share a line\n"
    "\n"
    "varuroru-guess is free software under the MIT licence and comes with no\n"
    "warranty.\n"
    "homepage: " VARURORU_HOMEPAGE;

unsigned char inputBuffer[profile::inputBufferSize];
unsigned char outputBuffer[4096];
GuessState state;

void lineOutput(ByteSink& output, const char* text)
{
    writeText(output, text);
    writeByte(output, '\n');
}

// A message about one file, on standard error: "name: message".
void reportOnStandardError(const char* name, const char* message)
{
    unsigned char buffer[256];
    ByteSink errors = sinkOverStream(io::standardError(), buffer, sizeof buffer);
    if (name != nullptr) {
        writeText(errors, name);
        writeText(errors, ": ");
    }
    lineOutput(errors, message);
    flushSink(errors);
}

// Reads the file's first guessReadLimit bytes into the guess; false, told
// on standard error, when it can't.
bool guessFile(const char* name, GuessResult& result)
{
    io::Stream* stream = io::openInput(name);
    if (stream == nullptr) {
        reportOnStandardError(name, io::isDirectory(name) ? "ERROR: Input file is a directory."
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
        reportOnStandardError(name, "ERROR: Failed to read input file.");
        return false;
    }
    guessFinish(state, ended, result);
    return true;
}

// Confidence in tenths of a percent, right-aligned in six places: " 99.5%".
void writePermille(ByteSink& output, int permille)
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
    for (int pad = count + 3; pad < 6; ++pad) text[length++] = ' ';
    while (count > 0) text[length++] = digits[--count];
    text[length++] = '.';
    text[length++] = static_cast<char>('0' + permille % 10);
    text[length++] = '%';
    writeBytes(output, reinterpret_cast<const unsigned char*>(text), static_cast<std::size_t>(length));
}

// The ranking: a line per group, its confidence and its pages, the named
// one first.
void writeRanking(ByteSink& output, const GuessResult& result)
{
    for (int i = 0; i < result.groupCount; ++i) {
        const GuessGroup& group = result.groups[i];
        writePermille(output, group.permille);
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

int runCommand(int argc, char* argv[], ByteSink& output)
{
    int first = 1;
    bool ranking = false;
    if (argc < 2 || stringsEqual(argv[1], "-h") || stringsEqual(argv[1], "--help")) {
        lineOutput(output, helpText);
        return exitSuccess;
    }
    if (stringsEqual(argv[1], "-a")) {
        ranking = true;
        first = 2;
    } else if (stringsEqual(argv[1], "--")) {
        first = 2;
    } else if (argv[1][0] == '-' && argv[1][1] != '\0') {
        reportOnStandardError(nullptr, "ERROR: Unknown option.");
        return exitUsage;
    }
    if (first == argc) {
        reportOnStandardError(nullptr, "ERROR: No input file.");
        return exitUsage;
    }

    bool several = argc - first > 1;
    int exitCode = exitSuccess;
    for (int i = first; i < argc; ++i) {
        GuessResult result;
        if (!guessFile(argv[i], result)) {
            exitCode = exitInputFailed;
            continue;
        }
        if (several) {
            writeText(output, argv[i]);
            writeText(output, ": ");
        }
        writeText(output, result.word);
        if (ranking && result.lowConfidence) writeText(output, " (low confidence)");
        writeByte(output, '\n');
        if (ranking) {
            // UTF-8 is no code page's text: no ranking of them follows.
            if (result.kind != GuessKind::utf8) writeRanking(output, result);
            if (several && i + 1 < argc) writeByte(output, '\n');
        } else if (result.lowConfidence) {
            // Standard output keeps the one word that scripts take.
            reportOnStandardError(argv[i], "WARNING: Low confidence in the guess.");
        }
        if (output.failed) break;
    }
    return exitCode;
}

}  // namespace

int runGuess(int argc, char* argv[])
{
    ByteSink output = sinkOverStream(io::standardOutput(), outputBuffer, sizeof outputBuffer);
    int exitCode = runCommand(argc, argv, output);
    if (!finishSink(output)) {
        reportOnStandardError(nullptr, "ERROR: Failed to write output.");
        exitCode = exitOutputFailed;
    }
    return exitCode;
}
