// The guess: which of the twelve code pages a byte string is text in, or
// whether it is UTF-8 or plain ASCII. Pure and table-driven: no heap, no
// stream, memory of a fixed size in the caller's GuessState.
//
// What it reads: the first guessReadLimit bytes (1 MiB) of the input;
// more are ignored. All of them are checked for UTF-8, UTF-16, bytes above
// 0x7F and control bytes, and the bytes above 0x7F present are counted to
// tell which pages read the input alike. The readings are scored on the
// first guessScoredPairs pairs of neighbouring bytes that hold a byte above
// 0x7F, which bounds the time a guess takes; a pair of two ASCII bytes
// reads the same in every page and tells nothing.
//
// Each page's reading is scored with the model of guess_model.h under
// every language the page can write, and the likeliest language scores
// it. Only what tells pages apart decides between them: a sign costs the
// same in every language, and a page that leaves a byte of the input
// undefined is no candidate. Pages that map every byte above 0x7F present
// to the same code points read the input alike: they form one group,
// whatever their scores. The encodings outside the registry are scored
// too: where one reads the input plainly better than every page, it is
// named; where nothing reads it as text, the answer is "unknown".
#ifndef VARURORU_GUESS_H
#define VARURORU_GUESS_H

#include <cstddef>
#include <cstdint>

#include "codepages.h"
#include "guess_model.h"

constexpr std::size_t guessReadLimit = 1024 * 1024;
constexpr int guessScoredPairs = 8192;

// The order in which a group's pages are named: the older, commoner page
// before the one made from it, so that 437 names ASCII and 866 names a
// group of 866 and 808. Sized by its list, which must name every page of
// the registry once.
constexpr const char* guessNamingOrder[] = {"437", "850", "852", "866", "1252", "1250",
                                            "775", "857", "858", "808", "kam", "maz"};
static_assert(sizeof guessNamingOrder / sizeof guessNamingOrder[0] == codePageCount,
              "guessNamingOrder must list every page of the registry: a page added there needs its place "
              "here, and its languages in the guess's model (guess_model.cpp's pageLanguages)");

enum class GuessKind {
    empty,     // no byte at all: every page reads it alike
    ascii,     // no byte above 0x7F: every page reads it alike
    utf8,      // valid UTF-8 holding at least one sequence of two or more bytes
    codePage,  // bytes above 0x7F that are not such UTF-8, text in a page of the registry
    unknown,   // bytes above 0x7F that no page of the registry reads as text of a known language
    foreign,   // plainly text in an encoding outside the registry, named in word
};

// Pages that read the input alike.
struct GuessGroup {
    std::uint16_t pages;    // bit i: registry[i]
    std::uint8_t named;     // the registry index of the page to name for it
    std::uint16_t permille; // confidence, 0..1000; the groups' add up to about 1000
    std::int32_t cost;      // the best reading's cost in the model's units, lower is
                            // likelier; INT32_MAX for pages that leave a byte undefined
    std::uint32_t highCost; // the same, unsigned
};

struct GuessResult {
    GuessKind kind;
    // The guess may well be wrong: the input looks binary (a NUL byte, or
    // more than one byte in 32 a control other than tab, line and page
    // ends, Ctrl-Z and escape), or its best reading scores worse than the
    // model's text does, or the best group is no likelier than all the
    // others together.
    // A confidence of 1000 needs readings that differ in many letters.
    bool lowConfidence;
    // The first of those: a NUL byte, or too many controls for text.
    bool binary;
    // What to read it with: "utf-8" or an encid of the registry; "unknown";
    // or, for foreign, the encoding's name as iconv spells it ("utf-16le",
    // "windows-1251", "koi8-r", ...). The groups are filled whatever the kind.
    const char* word;
    int groupCount;    // 1..12, best first
    GuessGroup groups[codePageCount];
    std::size_t bytesRead;    // at most guessReadLimit
    int scoredPairs;          // with a byte above 0x7F, at most guessScoredPairs
    // The input went on past the bytes read: an ascii answer holds only as
    // far as they go.
    bool partial;
};

// The pages a reading is scored in: the registry's, then the encodings
// outside it that the guess can name.
constexpr int guessPageCount = codePageCount + guessmodel::foreignPageCount;

// The state of one guess, fed a piece at a time.
struct GuessState {
    std::uint16_t tables[guessPageCount][tableSize];
    std::uint16_t symbols[guessPageCount][2 * tableSize];  // of every byte
    // The pairs scored, each distinct pair once with how often it came: the
    // readings are scored on them when the guess is finished.
    std::uint16_t pairCounts[2 * tableSize][2 * tableSize];
    std::uint16_t pairs[guessScoredPairs];  // before << 8 | after, in the order first seen
    int pairCount;
    std::uint32_t counts[tableSize];          // of each byte 0x80..0xFF
    std::uint32_t small[2];                   // bytes 0x00..0x07 at even and odd offsets
    unsigned char start[2];                   // the first two bytes
    // Each page's languages, from the model.
    const std::uint8_t* readAs[guessPageCount];
    int readAsCount[guessPageCount];
    std::size_t bytesRead;
    std::size_t controls;
    bool nul;
    bool high;
    int scoredPairs;
    int previous;  // the byte before the next one, '\n' at the start
    // UTF-8: continuation bytes still owed, the range of the next one, and
    // the code point they build.
    int owed;
    int nextLow, nextHigh;
    std::uint32_t codepoint;
    bool utf8Valid;
    bool utf8Multibyte;
    std::uint32_t utf8Cost;  // of its characters above U+007F, read as UTF-8
    std::uint32_t utf8Sequences;  // of two or more bytes, complete, before any fault
};

void guessStart(GuessState& state);
// Takes the next bytes of the input; those past guessReadLimit are ignored.
void guessFeed(GuessState& state, const unsigned char* bytes, std::size_t size);
// inputEnded: the bytes fed were the whole input (a UTF-8 sequence cut
// short by its end makes it no UTF-8), not its first guessReadLimit.
void guessFinish(const GuessState& state, bool inputEnded, GuessResult& result);

// The three in one, for an input held whole in memory.
void guessBytes(const unsigned char* bytes, std::size_t size, GuessState& state, GuessResult& result);

#endif
