// varuroru: converts text files between UTF-8 and single-byte DOS and
// Windows code pages, both ways. This is its command line: the texts, the
// exit codes, the choice of run mode, the dump, and run, which each
// platform's entry calls; the conversions are the engine's.
#include <cstring>

#include "bytestream.h"
#include "codepages.h"
#include "command_line.h"
#include "engine.h"
#include "profile_contract.h"
#include "streams.h"
#include "string_equality.h"
#include "varuroru.h"

#if !defined(VARURORU_VERSION) || !defined(VARURORU_HOMEPAGE)
#error "the build sets VARURORU_VERSION and VARURORU_HOMEPAGE, which the help text names"
#endif

namespace {

// Exit codes beside command_line.h's: exitInputFailed is also an input
// that is the output, exitUsage an unknown option.
constexpr int exitBadEncodingOrDump = 1;  // unknown encid; dump file refused

constexpr char helpFirstPiece[] =
    "varuroru v" VARURORU_VERSION " Copyright (C) 2026 the varuroru authors\n"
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

constexpr char listHeading[] =
    " encid   codepage description\n"
    " ---------------------------------------------------------------------";

unsigned char inputBuffer[profile::inputBufferSize];
unsigned char outputBuffer[profile::outputBufferSize];

// The list text: the heading, a row for each code page with its encid
// right-aligned in five places, and an empty line.
void writeList(ByteSink& output)
{
    lineOutput(output, listHeading);
    for (const CodePage& page : registry) {
        writeText(output, &"     "[std::strlen(page.encid)]);
        writeText(output, page.encid);
        writeText(output, "    ");
        lineOutput(output, page.description);
    }
    writeByte(output, '\n');
}

int dump(const std::uint16_t* lookuptable, const char* name, ByteSink& output)
{
    // Nothing at the path is opened, let alone read: createNew refuses
    // whatever stands there, a FIFO or a device too, which an open would
    // wait on or read from.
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
    // A dump is whole or absent: one that is not whole is gone again.
    switch (io::finishNew(file, name, flushSink(dumpFile))) {
    case io::Created::created:
        return exitSuccess;
    case io::Created::exists:
        lineOutput(output, "ERROR: output file already exists.");
        return exitBadEncodingOrDump;
    case io::Created::failed:
        break;
    }
    lineOutput(output, "ERROR: output file could not be written.");
    return exitBadEncodingOrDump;
}

int runMode(int argc, char* argv[], std::uint16_t* lookuptable, ByteSink& output)
{
    bool reverse = false;
    switch (argc) {
    case 3:
        break;
    case 4:
        if (stringsEqual(argv[1], "-r")) {
            reverse = true;
        } else if (!stringsEqual(argv[1], "-d")) {
            lineOutput(output, "ERROR: Unknown option.");
            return exitUsage;
        }
        break;
    case 2:
        if (stringsEqual(argv[1], "-l")) {
            writeList(output);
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
    if (loadlookuptable(encid, lookuptable) == unknownEncid) {
        lineOutput(output, "ERROR: Unknown target encoding.");
        return exitBadEncodingOrDump;
    }
    if (argc == 4 && !reverse) return dump(lookuptable, fileName, output);

    io::Stream* stream = io::openInput(fileName);
    if (stream == nullptr) {
        lineOutput(output, "ERROR: Failed to open input file.");
        return exitInputFailed;
    }
    if constexpr (profile::refusesInputAsOutput) {
        // cat's refusal: reading what the run itself appends would never
        // end before the disk is full. Told on standard error, since
        // standard output is that very file.
        if (io::inputIsOutput(stream)) {
            io::close(stream);
            reportOnStandardError("ERROR: Input file is output file.");
            return exitInputFailed;
        }
    }
    ByteSource input = sourceOverStream(stream, inputBuffer, sizeof inputBuffer);
    if (reverse) {
        convertToUnicode(input, lookuptable, output);
    } else {
        profile::beforeForwardConversion(lookuptable);
        convertToCodepage(input, lookuptable, output);
    }
    // The conversion's result is standard output, an empty one too: a run
    // with nowhere to write fails.
    holdResult(output);
    if (input.failed) {
        reportOnStandardError("ERROR: Failed to read input file.");
        return exitInputFailed;
    }
    return exitSuccess;
}

}  // namespace

int run(int argc, char* argv[])
{
    std::uint16_t lookuptable[tableSize];
    std::memcpy(lookuptable, defaultTable, sizeof lookuptable);

    ByteSink output = sinkOverStream(io::standardOutput(), outputBuffer, sizeof outputBuffer);
    return finishStandardOutput(output, runMode(argc, argv, lookuptable, output));
}
