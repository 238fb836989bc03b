// The module's entry points, which the page and the tests call: the
// conversion as the command line runs it, the tables the map shows, the
// registry the page lists, and the guess of which code page a file is
// in. A forward conversion can be watched: the script is told of each
// escape as the conversion writes it, and learns how many bytes were not
// UTF-8.
//
// A conversion is run() itself. The module's streams (streams.cpp) keep
// nothing from one run to the next, so an instance converts as often as
// asked, one conversion at a time, and each call leaves nothing behind
// that the next one reads: a stream of pieces is its script's state, the
// bytes it holds back (varuroru_escape_held, varuroru_sequence_followers).
// A guess runs start, feed..., finish, and is read until the next finish.
#include <cstdint>
#include <cstring>

#include "codepages.h"
#include "engine.h"
#include "guess.h"
#include "page_calls.h"
#include "utf8_steps.h"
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

// The end of a stream's piece, which varuroru_escape_held reads: room for
// a backslash and the four entries after it that don't yet decide its
// escape (u and four digits: a fifth decides).
unsigned char heldWindow[5];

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

// Finishes the guess, telling whether the bytes fed were the whole input.
// What it found is read through the accessors below until the next finish.
void varuroru_guess_finish(int inputEnded)
{
    guessFinish(guessState, inputEnded != 0, guessResult);
}

// The kind, as the script names it.
const char* varuroru_guess_kind()
{
    switch (guessResult.kind) {
    case GuessKind::empty:
        return "empty";
    case GuessKind::ascii:
        return "ascii";
    case GuessKind::utf8:
        return "utf8";
    case GuessKind::codePage:
        return "codePage";
    case GuessKind::unknown:
        return "unknown";
    case GuessKind::foreign:
        return "foreign";
    }
    return "";  // unreachable: the switch names every kind
}

// What to read it with: "utf-8", an encid, "unknown" or a foreign name.
const char* varuroru_guess_word()
{
    return guessResult.word;
}

int varuroru_guess_low_confidence()
{
    return guessResult.lowConfidence ? 1 : 0;
}

int varuroru_guess_binary()
{
    return guessResult.binary ? 1 : 0;
}

int varuroru_guess_partial()
{
    return guessResult.partial ? 1 : 0;
}

// The groups, best first; index 0..count-1.
int varuroru_guess_group_count()
{
    return guessResult.groupCount;
}

// The group's pages: bit i is the registry's page i.
int varuroru_guess_group_pages(int index)
{
    return guessResult.groups[index].pages;
}

// The registry index of the page to name for the group.
int varuroru_guess_group_named(int index)
{
    return guessResult.groups[index].named;
}

// Its confidence in permille.
int varuroru_guess_group_permille(int index)
{
    return guessResult.groups[index].permille;
}

// What a stream's script holds back of a piece's end, so that a
// conversion of what comes before it writes what the whole would. The
// script copies up to varuroru_held_window_size() bytes of the end into
// varuroru_held_window().
unsigned char* varuroru_held_window()
{
    return heldWindow;
}

int varuroru_held_window_size()
{
    return static_cast<int>(sizeof heldWindow);
}

// Forward: the continuation bytes the byte announces when it leads a
// UTF-8 sequence, or -1 when it stands alone (as a '?', in the reader's
// rule). A sequence the piece cuts short waits for the rest.
int varuroru_sequence_followers(int byte)
{
    long value;
    return leadByte(byte, value);
}

// Reverse: how many of the size bytes in the window, the piece's last, to
// hold back: from a backslash whose escape the bytes after it may still
// complete. An escape's own entries hold no backslash, so every backslash
// is where the reverse loop tests one.
int varuroru_escape_held(int size)
{
    for (int at = 0; at < size; ++at) {
        if (heldWindow[at] != '\\') continue;
        bool open = true;
        for (int next = at + 1; next < size && open; ++next)
            open = next == at + 1 ? heldWindow[next] == 'u' : hexDigitValue(heldWindow[next]) != notAHexDigit;
        if (open) return size - at;
    }
    return 0;
}
}
