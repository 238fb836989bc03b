// The module's entry points, which the page and the tests call: the
// conversion as the command line runs it, the tables the map shows, the
// registry the page lists. A forward conversion can be watched: the script
// is told of each escape as the conversion writes it, and learns how many
// bytes were not UTF-8.
//
// A conversion is run() itself, once per instance of the module, like the
// other programs once per process; the script makes a new instance for
// each. The other entries can be called on any instance, as often as
// wanted.
#include <cstdint>
#include <cstring>

#include "codepages.h"
#include "engine.h"
#include "page_calls.h"
#include "varuroru.h"

namespace {

std::uint16_t shownTable[tableSize];

// The bytes of the watched conversion that could not start a UTF-8
// sequence, each written as '?'. A double counts every byte of any file a
// browser can pick, and the script reads it as a number.
double notUtf8Count = 0;

void tellEscape(long unicodeToken)
{
    varuroru_escaped(unicodeToken);
}

void countNotUtf8()
{
    ++notUtf8Count;
}

constexpr ForwardWatch pageWatch = {tellEscape, countNotUtf8};

// The name run() opens the input by; the script's input has no other.
char inputName[] = "input";
char programName[] = "varuroru";
char reverseOption[] = "-r";

}  // namespace

extern "C" {

// Converts the script's input with the command line "varuroru [-r] encid
// input": writes what the programs write to standard output and error,
// and returns the exit code. With watch set, a forward conversion tells
// the script of each escape (varuroru_escaped) and counts the bytes that
// were not UTF-8 (varuroru_not_utf8).
int varuroru_convert(int reverse, char* encid, int watch)
{
    notUtf8Count = 0;
    forwardWatch = watch != 0 ? &pageWatch : nullptr;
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

// The bytes of the last watched conversion that were not UTF-8 and became
// '?'.
double varuroru_not_utf8()
{
    return notUtf8Count;
}
}
