// The module's entry points, which the page and the tests call: the
// conversion as the command line runs it, the tables the map shows, the
// registry the page lists, and the guess of which code page a file is
// in. A forward conversion can be watched: the script is told of each
// escape as the conversion writes it, and learns how many bytes were not
// UTF-8.
//
// A conversion is run() itself, once per instance of the module, like the
// other programs once per process; the script makes a new instance for
// each. The other entries can be called on any instance, as often as
// wanted; a guess runs start, feed..., finish on one instance.
#include <cstdint>
#include <cstring>

#include "codepages.h"
#include "engine.h"
#include "guess.h"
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

// The guess's state and the piece of the input it is handed through,
// static like all of the module's memory.
GuessState guessState;
GuessResult guessResult;
unsigned char guessPiece[64 * 1024];
// What the script reads of a finished guess; see varuroru_guess_finish.
std::int32_t guessRecord[5 + 3 * codePageCount];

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

// The guess. The script calls start, copies the input's first
// varuroru_guess_read_limit() bytes (or all of a smaller input) into
// varuroru_guess_buffer() a piece of at most varuroru_guess_piece_size()
// bytes at a time, calling feed with each piece's size, and then finish,
// telling whether those bytes were the whole input.
int varuroru_guess_read_limit()
{
    return static_cast<int>(guessReadLimit);
}

unsigned char* varuroru_guess_buffer()
{
    return guessPiece;
}

int varuroru_guess_piece_size()
{
    return static_cast<int>(sizeof guessPiece);
}

void varuroru_guess_start()
{
    guessStart(guessState);
}

void varuroru_guess_feed(int size)
{
    guessFeed(guessState, guessPiece, static_cast<std::size_t>(size));
}

// The guess as 32-bit words, valid until the next finish:
//   kind (0 empty, 1 ascii, 2 utf-8, 3 code page), low confidence (0/1),
//   binary (0/1), the word (a pointer to its text), the group count,
//   then for each group, best first: its pages (bit i: registry index i),
//   the index of the page to name for it, its confidence in permille.
const std::int32_t* varuroru_guess_finish(int inputEnded)
{
    guessFinish(guessState, inputEnded != 0, guessResult);
    std::int32_t* at = guessRecord;
    *at++ = static_cast<std::int32_t>(guessResult.kind);
    *at++ = guessResult.lowConfidence ? 1 : 0;
    *at++ = guessResult.binary ? 1 : 0;
    *at++ = static_cast<std::int32_t>(reinterpret_cast<std::uintptr_t>(guessResult.word));
    *at++ = guessResult.groupCount;
    for (int i = 0; i < guessResult.groupCount; ++i) {
        *at++ = guessResult.groups[i].pages;
        *at++ = guessResult.groups[i].named;
        *at++ = guessResult.groups[i].permille;
    }
    return guessRecord;
}
}
