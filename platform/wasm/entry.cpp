// The module's entry points, which the page and the tests call: the
// conversion as the command line runs it, the tables the map shows, the
// registry the page lists, and the escapes of a forward conversion.
//
// A conversion is run() itself, once per instance of the module, like the
// other programs once per process; the script makes a new instance for
// each. The other entries can be called on any instance, as often as
// wanted.
#include <cstdint>
#include <cstring>

#include "bytestream.h"
#include "codepages.h"
#include "engine.h"
#include "page_calls.h"
#include "profile.h"
#include "streams.h"
#include "varuroru.h"

namespace {

std::uint16_t shownTable[tableSize];
unsigned char countBuffer[profile::inputBufferSize];

// The name run() opens the input by; the script's input has no other.
char inputName[] = "input";
char programName[] = "varuroru";
char reverseOption[] = "-r";

}  // namespace

extern "C" {

// Converts the script's input with the command line "varuroru [-r] encid
// input": writes what the programs write to standard output and error,
// and returns the exit code.
int varuroru_convert(int reverse, char* encid)
{
    char* words[5] = {programName};
    int count = 1;
    if (reverse != 0) words[count++] = reverseOption;
    words[count++] = encid;
    words[count++] = inputName;
    words[count] = nullptr;
    return run(count, words);
}

// The table of the code page named by encid, as the conversions use it:
// 128 code points for the bytes 128..255, valid until the next call; or
// nullptr for a word the registry lacks.
const std::uint16_t* varuroru_table(const char* encid)
{
    std::memcpy(shownTable, defaultTable, sizeof shownTable);
    return loadlookuptable(encid, shownTable) == tableLoaded ? shownTable : nullptr;
}

// The registry, in the order of the list text.
int varuroru_codepage_count()
{
    return codePageCount;
}

const char* varuroru_encid(int index)
{
    return registry[index].encid;
}

const char* varuroru_description(int index)
{
    return registry[index].description;
}

// Reads the script's input as the forward conversion into encid does and
// tells the script of every character it writes as an escape
// (varuroru_escaped), in the order of the text. Returns 0, or -1 for a
// word the registry lacks, an input that can't be opened or a failed read.
int varuroru_count_escapes(const char* encid)
{
    std::uint16_t lookuptable[tableSize];
    std::memcpy(lookuptable, defaultTable, sizeof lookuptable);
    if (loadlookuptable(encid, lookuptable) != tableLoaded) return -1;
    io::Stream* stream = io::openInput(inputName);
    if (stream == nullptr) return -1;
    ByteSource input = sourceOverStream(stream, countBuffer, sizeof countBuffer);
    for (long unicodeToken; (unicodeToken = readUnicodeToken(input)) != endOfInput;)
        if (unicodeToCodepage(unicodeToken, lookuptable) == writeEscape) varuroru_escaped(unicodeToken);
    bool failed = input.failed;
    closeSource(input);
    return failed ? -1 : 0;
}
}
