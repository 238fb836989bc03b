#include "guess.h"

#include <cstring>

#include "string_equality.h"

namespace {

// A registry page's index, -1 for none.
int registryIndex(const char* encid)
{
    for (int i = 0; i < codePageCount; ++i)
        if (stringsEqual(registry[i].encid, encid)) return i;
    return -1;
}

// The model's languages of a page of the registry, by its encid.
const guessmodel::PageLanguages* modelOf(const char* encid)
{
    for (int i = 0; i < guessmodel::pageLanguageCount; ++i)
        if (stringsEqual(guessmodel::pageLanguages[i].encid, encid)) return &guessmodel::pageLanguages[i];
    return nullptr;
}

// The symbol of a code point above U+007F; a table's U+003F (a byte the
// encoding leaves undefined) reads as punctuation.
std::uint16_t symbolOf(std::uint16_t codepoint, bool& found)
{
    int low = 0, high = guessmodel::letterCount;
    while (low < high) {
        int middle = (low + high) / 2;
        if (guessmodel::letters[middle].codepoint < codepoint)
            low = middle + 1;
        else
            high = middle;
    }
    found = low < guessmodel::letterCount && guessmodel::letters[low].codepoint == codepoint;
    return found ? guessmodel::letters[low].symbol : 2;
}

// Of ASCII: a blank or control 0, a digit 1, other signs 2, letters 3..28.
std::uint16_t asciiSymbol(int byte)
{
    if (byte >= 'A' && byte <= 'Z') return static_cast<std::uint16_t>(guessmodel::firstAsciiLetter + byte - 'A');
    if (byte >= 'a' && byte <= 'z') return static_cast<std::uint16_t>(guessmodel::firstAsciiLetter + byte - 'a');
    if (byte >= '0' && byte <= '9') return 1;
    if (byte <= 0x20 || byte == 0x7F) return 0;
    return 2;
}

// Control bytes that text holds: tab, line and page ends, Ctrl-Z (the end
// of a DOS file) and escape (printer and terminal codes).
inline bool isTextControl(int byte)
{
    return (byte >= 0x09 && byte <= 0x0D) || byte == 0x1A || byte == 0x1B;
}

// What stands beside a sign: space, digit, punctuation, letter, the same
// sign, another sign.
inline int contextOf(int symbol, int sign)
{
    if (symbol == sign) return 4;
    if (symbol >= guessmodel::firstSign) return 5;
    return symbol < 3 ? symbol : 3;
}

// Box drawing's arms to the left and the right of a symbol, none for
// any other.
inline int leftArm(int symbol)
{
    return symbol >= guessmodel::firstSign ? guessmodel::signs[symbol - guessmodel::firstSign].leftArm : 0;
}

inline int rightArm(int symbol)
{
    return symbol >= guessmodel::firstSign ? guessmodel::signs[symbol - guessmodel::firstSign].rightArm : 0;
}

inline bool isBox(int symbol)
{
    return symbol >= guessmodel::firstSign && guessmodel::signs[symbol - guessmodel::firstSign].signClass == 0;
}

// The signs' part of a pair's cost: the same in every language. A sign
// costs what it costs in its context; box drawing, besides, where the arms
// of two joins side by side don't meet or an arm reaches to something
// that draws nothing.
std::uint32_t signCost(int a, int b)
{
    std::uint32_t cost = 0;
    if (b >= guessmodel::firstSign) {
        const guessmodel::Sign& sign = guessmodel::signs[b - guessmodel::firstSign];
        // A run of one sign (a rule, a frame's side) pays for its first.
        cost += (a == b ? 0 : sign.cost) + sign.after[contextOf(a, b)];
    }
    if (a >= guessmodel::firstSign) {
        const guessmodel::Sign& sign = guessmodel::signs[a - guessmodel::firstSign];
        cost += sign.before[contextOf(b, a)];
        if (b >= guessmodel::firstSign && a != b && rightArm(a) != leftArm(b) &&
            sign.signClass == guessmodel::signs[b - guessmodel::firstSign].signClass)
            cost += guessmodel::armsApart;
    }
    if (rightArm(a) != 0 && !isBox(b)) cost += guessmodel::armsOpen;
    if (leftArm(b) != 0 && !isBox(a)) cost += guessmodel::armsOpen;
    return cost;
}

// The costs of one page's reading: of its pairs with a byte above 0x7F
// under each of its languages, and of its signs, alike in every language.
struct Reading {
    std::uint32_t costs[guessmodel::mostLanguages];
    std::uint32_t signs;
};

void scorePairs(const GuessState& state, int page, Reading& reading)
{
    std::memset(&reading, 0, sizeof reading);
    const std::uint8_t* readAs = state.readAs[page];
    for (int p = 0; p < state.pairCount; ++p) {
        int before = state.pairs[p] >> 8, after = state.pairs[p] & 0xFF;
        std::uint32_t times = state.pairCounts[before][after];
        int a = state.symbols[page][before];
        int b = state.symbols[page][after];
        if (a >= guessmodel::firstSign || b >= guessmodel::firstSign) reading.signs += times * signCost(a, b);
        for (int i = 0; i < state.readAsCount[page]; ++i) {
            const guessmodel::Language& language = guessmodel::languages[readAs[i]];
            reading.costs[i] += times * language.costs[language.symbols[a] * language.symbolCount + language.symbols[b]];
        }
    }
}

// What a character above U+007F costs read as UTF-8, in the model's units:
// nothing for one of the model's letters and signs (and the byte order
// mark), a little for other punctuation, arrows, symbols and emoji, and
// much for one of a script the model has no language of, which text in
// these languages holds one at a time at most.
std::uint32_t utf8CharacterCost(std::uint32_t codepoint)
{
    bool found = false;
    if (codepoint == 0xFEFF) return 0;
    if (codepoint <= 0xFFFF) symbolOf(static_cast<std::uint16_t>(codepoint), found);
    if (found) return 0;
    if ((codepoint >= 0x2000 && codepoint <= 0x2BFF) || (codepoint >= 0x1F000 && codepoint <= 0x1FAFF) ||
        (codepoint >= 0xFE00 && codepoint <= 0xFE0F))
        return 8 * guessmodel::costUnitsPerBit;
    return 24 * guessmodel::costUnitsPerBit;
}

// The UTF-8 rules: a lead byte announces its continuation bytes, and the
// first of them is narrowed where overlong forms, surrogates and code
// points above U+10FFFF would begin.
void takeUtf8(GuessState& state, int byte)
{
    if (state.owed > 0) {
        if (byte < state.nextLow || byte > state.nextHigh) {
            state.utf8Valid = false;
            state.owed = 0;
            return;
        }
        state.codepoint = state.codepoint << 6 | static_cast<std::uint32_t>(byte & 0x3F);
        state.nextLow = 0x80;
        state.nextHigh = 0xBF;
        if (--state.owed == 0) {
            state.utf8Cost += utf8CharacterCost(state.codepoint);
            ++state.utf8Sequences;
        }
        return;
    }
    if (byte < 0x80) return;
    state.utf8Multibyte = true;
    state.nextLow = 0x80;
    state.nextHigh = 0xBF;
    if (byte >= 0xC2 && byte <= 0xDF) {
        state.owed = 1;
        state.codepoint = static_cast<std::uint32_t>(byte & 0x1F);
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        state.owed = 2;
        state.codepoint = static_cast<std::uint32_t>(byte & 0x0F);
        if (byte == 0xE0) state.nextLow = 0xA0;   // overlong
        if (byte == 0xED) state.nextHigh = 0x9F;  // surrogates
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        state.owed = 3;
        state.codepoint = static_cast<std::uint32_t>(byte & 0x07);
        if (byte == 0xF0) state.nextLow = 0x90;   // overlong
        if (byte == 0xF4) state.nextHigh = 0x8F;  // above U+10FFFF
    } else {
        state.utf8Valid = false;  // a continuation byte, C0, C1 or F5..FF leading
    }
}

}  // namespace

void guessStart(GuessState& state)
{
    std::memset(&state, 0, sizeof state);
    for (int page = 0; page < guessPageCount; ++page) {
        if (page < codePageCount) {
            std::memcpy(state.tables[page], defaultTable, sizeof state.tables[page]);
            loadlookuptable(registry[page].encid, state.tables[page]);
            const guessmodel::PageLanguages* model = modelOf(registry[page].encid);
            state.readAs[page] = model->language;
            state.readAsCount[page] = model->count;
        } else {
            const guessmodel::ForeignPage& foreign = guessmodel::foreignPages[page - codePageCount];
            std::memcpy(state.tables[page], foreign.table, sizeof state.tables[page]);
            state.readAs[page] = foreign.language;
            state.readAsCount[page] = foreign.count;
        }
        for (int byte = 0; byte < tableSize; ++byte) state.symbols[page][byte] = asciiSymbol(byte);
        for (int i = 0; i < tableSize; ++i) {
            bool found = false;
            state.symbols[page][tableSize + i] = symbolOf(state.tables[page][i], found);
        }
    }
    state.previous = '\n';
    state.utf8Valid = true;
}

void guessFeed(GuessState& state, const unsigned char* bytes, std::size_t size)
{
    if (size > guessReadLimit - state.bytesRead) size = guessReadLimit - state.bytesRead;
    for (std::size_t i = 0; i < size; ++i) {
        int byte = bytes[i];
        if (state.bytesRead + i < 2) state.start[state.bytesRead + i] = static_cast<unsigned char>(byte);
        if (byte >= 0x80) {
            state.high = true;
            ++state.counts[byte - firstTableByte];
        } else if (byte < 0x20 || byte == 0x7F) {
            if (byte == 0) state.nul = true;
            if (byte < 0x08) ++state.small[(state.bytesRead + i) % 2];
            if (!isTextControl(byte)) ++state.controls;
        }
        if (state.utf8Valid) takeUtf8(state, byte);
        if ((byte >= 0x80 || state.previous >= 0x80) && state.scoredPairs < guessScoredPairs) {
            std::uint16_t& times = state.pairCounts[state.previous][byte];
            if (times++ == 0)
                state.pairs[state.pairCount++] = static_cast<std::uint16_t>(state.previous << 8 | byte);
            ++state.scoredPairs;
        }
        state.previous = byte;
    }
    state.bytesRead += size;
}

namespace {

bool present(const GuessState& state, int i)
{
    return state.counts[i] != 0;
}

bool readAlike(const GuessState& state, int one, int other)
{
    for (int i = 0; i < tableSize; ++i)
        if (present(state, i) && state.tables[one][i] != state.tables[other][i]) return false;
    return true;
}

// A page that leaves a byte of the input undefined can't be what it is
// written in.
bool candidate(const GuessState& state, int page)
{
    for (int i = 0; i < tableSize; ++i)
        if (present(state, i) && state.tables[page][i] == '?') return false;
    return true;
}

// The cost of a page's reading: that of its pairs with a byte above 0x7F
// under its likeliest language, the one under which they cost the least,
// and of its signs. INT32_MAX for no candidate.
std::int32_t readingCost(const GuessState& state, int page)
{
    if (!candidate(state, page)) return INT32_MAX;
    Reading reading;
    scorePairs(state, page, reading);
    std::uint32_t best = UINT32_MAX;
    for (int i = 0; i < state.readAsCount[page]; ++i)
        if (reading.costs[i] < best) best = reading.costs[i];
    std::uint64_t cost = static_cast<std::uint64_t>(best) + reading.signs;
    return cost >= INT32_MAX ? INT32_MAX - 1 : static_cast<std::int32_t>(cost);
}

// 2 to the minus cost, a cost in units of 1/128 bit: 2^-(cost / 128), in
// units of 2^-30. The seven factors are 2^-(2^j / 128) in those units, for
// j = 0..6.
std::uint64_t powerOfHalf(std::uint32_t cost)
{
    constexpr std::uint64_t one = std::uint64_t{1} << 30;
    constexpr std::uint64_t factors[7] = {1067942999, 1062175491, 1050733751, 1028218693,
                                          984625594,  902905651,  759250125};
    std::uint32_t whole = cost / 128;
    if (whole >= 30) return 0;
    std::uint64_t value = one;
    for (int j = 0; j < 7; ++j)
        if (cost & (1u << j)) value = value * factors[j] >> 30;
    return value >> whole;
}

// Whether a code point is a letter in the model, not a sign.
bool isLetter(std::uint16_t codepoint)
{
    bool found = false;
    std::uint16_t symbol = symbolOf(codepoint, found);
    return found && symbol < guessmodel::firstSign && symbol != 0;
}

// How much the input tells two pages apart: the bytes of it that they read
// differently, twice for each read as a letter by either.
std::uint32_t evidence(const GuessState& state, int one, int other)
{
    std::uint32_t total = 0;
    for (int i = 0; i < tableSize; ++i) {
        std::uint16_t a = state.tables[one][i], b = state.tables[other][i];
        if (!present(state, i) || a == b) continue;
        total += state.counts[i] * (isLetter(a) || isLetter(b) ? 2 : 1);
    }
    return total;
}

void formGroups(const GuessState& state, const std::int32_t* costs, GuessResult& result)
{
    result.groupCount = 0;
    std::uint16_t grouped = 0;
    for (const char* encid : guessNamingOrder) {
        int page = registryIndex(encid);
        if (grouped & (1u << page)) continue;
        GuessGroup& group = result.groups[result.groupCount++];
        group.pages = 0;
        group.named = static_cast<std::uint8_t>(page);
        group.cost = INT32_MAX;
        for (const char* otherEncid : guessNamingOrder) {
            int other = registryIndex(otherEncid);
            if ((grouped & (1u << other)) || !readAlike(state, page, other)) continue;
            group.pages = static_cast<std::uint16_t>(group.pages | (1u << other));
            grouped = static_cast<std::uint16_t>(grouped | (1u << other));
            if (costs[other] < group.cost) group.cost = costs[other];
        }
        group.highCost = static_cast<std::uint32_t>(group.cost);
    }
    // Best first; a stable insertion sort keeps the naming order among
    // equal scores.
    for (int i = 1; i < result.groupCount; ++i) {
        GuessGroup moving = result.groups[i];
        int j = i;
        for (; j > 0 && result.groups[j - 1].cost > moving.cost; --j) result.groups[j] = result.groups[j - 1];
        result.groups[j] = moving;
    }
}

// Confidence: the groups' likelihoods, 2 to the minus their cost in bits
// against the best, made to add up to a thousand; the best's no more than the evidence allows, n bytes
// telling it from the runner-up giving it at most 1000 - 1000 / (n + 2).
// In integers, so that every build rounds alike.
void weigh(const GuessState& state, GuessResult& result)
{
    std::uint64_t weights[codePageCount];
    std::uint64_t total = 0;
    for (int i = 0; i < result.groupCount; ++i) {
        const GuessGroup& group = result.groups[i];
        std::uint64_t apart = static_cast<std::uint64_t>(group.cost) - static_cast<std::uint64_t>(result.groups[0].cost);
        std::uint64_t units = apart * 16;  // of 1/128 bit
        weights[i] = group.cost == INT32_MAX ? 0 : powerOfHalf(units > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(units));
        total += weights[i];
    }
    if (total == 0) {  // no candidate at all
        for (int i = 0; i < result.groupCount; ++i) result.groups[i].permille = 0;
        return;
    }
    for (int i = 0; i < result.groupCount; ++i)
        result.groups[i].permille = static_cast<std::uint16_t>((weights[i] * 1000 + total / 2) / total);
    if (result.groupCount < 2 || result.groups[1].cost == INT32_MAX) return;
    std::uint32_t told = evidence(state, result.groups[0].named, result.groups[1].named);
    std::uint32_t most = told >= 1000 ? 1000 : 1000 - 1000 / (told + 2);
    if (result.groups[0].permille <= most) return;
    // The rest goes to the others in proportion.
    std::uint64_t others = total - weights[0];
    result.groups[0].permille = static_cast<std::uint16_t>(most);
    for (int i = 1; i < result.groupCount; ++i)
        result.groups[i].permille = static_cast<std::uint16_t>(
            others == 0 ? (i == 1 ? 1000 - most : 0) : (weights[i] * (1000 - most) + others / 2) / others);
}

// The best reading of the encodings outside the registry, -1 for none.
int bestForeign(const std::int32_t* costs, std::int32_t& cost)
{
    int best = -1;
    cost = INT32_MAX;
    for (int page = codePageCount; page < guessPageCount; ++page) {
        if (costs[page] < cost) {
            cost = costs[page];
            best = page;
        }
    }
    return best;
}

// UTF-16 of the scripts here: one byte of each unit mostly 0x00..0x07 (the
// high byte of U+0000..U+07FF), the other seldom; or a byte order mark.
const char* utf16(const GuessState& state)
{
    if (state.bytesRead >= 2) {
        if (state.start[0] == 0xFF && state.start[1] == 0xFE) return "utf-16le";
        if (state.start[0] == 0xFE && state.start[1] == 0xFF) return "utf-16be";
    }
    std::size_t units = state.bytesRead / 2;
    if (units < 8) return nullptr;
    for (int high = 0; high < 2; ++high) {
        std::uint32_t highSmall = state.small[high], lowSmall = state.small[1 - high];
        if (highSmall * 10 >= units * 9 && lowSmall * 5 < units) return high ? "utf-16le" : "utf-16be";
    }
    return nullptr;
}

// A foreign answer needs a reading plainly better than every page's:
// sixteen bits cheaper (and a sixteenth more, for a short input, whose few
// letters an encoding full of letters reads well by chance), not that of
// the page named, and not doubtful.
constexpr std::int32_t foreignMargin = 16 * guessmodel::costUnitsPerBit;
// Fewer scored pairs than this can't show that no language reads the input.
constexpr int leastToTellText = 12;

void decide(const GuessState& state, const std::int32_t* costs, bool inputEnded, GuessResult& result)
{
    const GuessGroup& best = result.groups[0];
    bool scored = state.scoredPairs > 0;
    std::uint64_t mean = scored ? static_cast<std::uint64_t>(best.cost) / static_cast<std::uint64_t>(state.scoredPairs)
                                : 0;
    int length = state.scoredPairs >= guessmodel::longInputPairs ? 1 : 0;
    std::uint64_t doubtfulMean = static_cast<std::uint64_t>(guessmodel::doubtfulMeanCost[length]);
    bool doubtful = scored && mean > doubtfulMean;
    std::uint64_t notTextMean = static_cast<std::uint64_t>(guessmodel::notTextMeanCost[length]);
    bool notText = state.scoredPairs >= leastToTellText && (best.cost == INT32_MAX || mean > notTextMean);
    std::int32_t foreignCost = INT32_MAX;
    int foreign = bestForeign(costs, foreignCost);
    bool foreignBetter = foreign >= 0 && foreignCost != INT32_MAX &&
                         (best.cost == INT32_MAX ||
                          static_cast<std::int64_t>(foreignCost) + foreignMargin + (length == 0 ? best.cost / 16 : 0) <
                              best.cost) &&
                         !readAlike(state, foreign, best.named) &&
                         static_cast<std::uint64_t>(foreignCost) / static_cast<std::uint64_t>(state.scoredPairs) <=
                             doubtfulMean;
    const char* wide = state.nul || !state.high ? utf16(state) : nullptr;
    // UTF-8 spoilt by a cut end or by faults after some of its characters
    // is damaged UTF-8: neither unknown nor another encoding's.
    bool damagedUtf8 = (state.utf8Valid && state.utf8Multibyte && state.owed > 0 && inputEnded) ||
                       (!state.utf8Valid && state.utf8Sequences >= 2);

    result.binary = state.nul || state.controls * 32 > state.bytesRead;
    if (wide != nullptr) {
        result.kind = GuessKind::foreign;
        result.word = wide;
        result.binary = false;
        result.lowConfidence = false;
        return;
    }
    if (state.bytesRead == 0)
        result.kind = GuessKind::empty;
    else if (!state.high)
        result.kind = GuessKind::ascii;
    else if (state.utf8Valid && state.utf8Multibyte && (state.owed == 0 || !inputEnded) &&
             (doubtful || best.cost == INT32_MAX || state.utf8Cost <= static_cast<std::uint32_t>(best.cost)))
        result.kind = GuessKind::utf8;
    else if (damagedUtf8)
        result.kind = GuessKind::codePage;
    else if (foreignBetter)
        result.kind = GuessKind::foreign;
    else if (notText)
        result.kind = GuessKind::unknown;
    else
        result.kind = GuessKind::codePage;

    // One byte above 0x7F is no evidence to be sure on.
    bool unsure = result.kind == GuessKind::codePage && (best.permille <= 500 || state.scoredPairs <= 2);
    result.lowConfidence = result.binary || (result.kind == GuessKind::codePage && doubtful) || unsure ||
                           result.kind == GuessKind::unknown;
    switch (result.kind) {
    case GuessKind::utf8: result.word = "utf-8"; break;
    case GuessKind::foreign: result.word = guessmodel::foreignPages[foreign - codePageCount].name; break;
    case GuessKind::unknown: result.word = "unknown"; break;
    default: result.word = registry[best.named].encid; break;
    }
}

}  // namespace

void guessFinish(const GuessState& state, bool inputEnded, GuessResult& result)
{
    result.bytesRead = state.bytesRead;
    result.scoredPairs = state.scoredPairs;
    result.partial = !inputEnded;
    std::int32_t costs[guessPageCount];
    for (int page = 0; page < guessPageCount; ++page) costs[page] = readingCost(state, page);
    formGroups(state, costs, result);
    weigh(state, result);
    decide(state, costs, inputEnded, result);
}

void guessBytes(const unsigned char* bytes, std::size_t size, GuessState& state, GuessResult& result)
{
    guessStart(state);
    guessFeed(state, bytes, size);
    guessFinish(state, size <= guessReadLimit, result);
}
