#include "guess.h"

#include <cstring>

namespace {

// The order in which a group's pages are named: the older, commoner page
// before the one made from it, so that 437 names ASCII and a tie of 866
// and 808 reads as 866. Registry indexes.
constexpr std::uint8_t namingOrder[codePageCount] = {
    0,   // 437
    3,   // 850
    4,   // 852
    7,   // 866
    9,   // 1252
    8,   // 1250
    1,   // 775
    5,   // 857
    6,   // 858
    2,   // 808
    10,  // kam
    11,  // maz
};

// A byte above 0x7F that a page leaves undefined (its table holds U+003F):
// no text holds it, so it reads as a sign outside every alphabet, not as
// a question mark.
constexpr guessmodel::Symbol undefinedByte = {30, 0};

guessmodel::Symbol symbolOf(std::uint16_t codepoint)
{
    if (codepoint < 0x80) return undefinedByte;
    int low = 0, high = guessmodel::letterCount;
    while (low < high) {
        int middle = (low + high) / 2;
        if (guessmodel::letters[middle].codepoint < codepoint)
            low = middle + 1;
        else
            high = middle;
    }
    // Every code point of every table is listed; an unlisted one would
    // mean a table changed without the model made again.
    if (low == guessmodel::letterCount || guessmodel::letters[low].codepoint != codepoint) return undefinedByte;
    return guessmodel::letters[low].symbol;
}

inline guessmodel::Symbol symbolOfByte(const GuessState& state, int page, int byte)
{
    return byte < 0x80 ? guessmodel::asciiSymbols[byte] : state.symbols[page][byte - firstTableByte];
}

// Control bytes that text holds: tab, line and page ends, Ctrl-Z (the end
// of a DOS file) and escape (printer and terminal codes).
inline bool isTextControl(int byte)
{
    return (byte >= 0x09 && byte <= 0x0D) || byte == 0x1A || byte == 0x1B;
}

void scorePair(GuessState& state, int before, int after)
{
    for (int page = 0; page < codePageCount; ++page) {
        guessmodel::Symbol a = symbolOfByte(state, page, before);
        guessmodel::Symbol b = symbolOfByte(state, page, after);
        const guessmodel::PageLanguages& readAs = guessmodel::pageLanguages[page];
        for (int i = 0; i < readAs.count; ++i) {
            const guessmodel::Language& language = guessmodel::languages[readAs.language[i]];
            int from = language.symbols[a.symbol];
            int to = language.symbols[b.symbol];
            state.costs[page][i] += language.costs[from * language.symbolCount + to] +
                                    language.caseCosts[a.letterCase * 3 + b.letterCase];
        }
    }
}

void scoreAsciiPair(GuessState& state, int before, int after)
{
    guessmodel::Symbol a = guessmodel::asciiSymbols[before];
    guessmodel::Symbol b = guessmodel::asciiSymbols[after];
    for (int i = 0; i < guessmodel::languageCount; ++i) {
        const guessmodel::Language& language = guessmodel::languages[i];
        state.asciiCosts[i] += language.costs[a.symbol * language.symbolCount + b.symbol] +
                               language.caseCosts[a.letterCase * 3 + b.letterCase];
    }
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
        --state.owed;
        state.nextLow = 0x80;
        state.nextHigh = 0xBF;
        return;
    }
    if (byte < 0x80) return;
    state.utf8Multibyte = true;
    state.nextLow = 0x80;
    state.nextHigh = 0xBF;
    if (byte >= 0xC2 && byte <= 0xDF) {
        state.owed = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        state.owed = 2;
        if (byte == 0xE0) state.nextLow = 0xA0;   // overlong
        if (byte == 0xED) state.nextHigh = 0x9F;  // surrogates
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        state.owed = 3;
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
    for (int page = 0; page < codePageCount; ++page) {
        std::memcpy(state.tables[page], defaultTable, sizeof state.tables[page]);
        loadlookuptable(registry[page].encid, state.tables[page]);
        for (int i = 0; i < tableSize; ++i) state.symbols[page][i] = symbolOf(state.tables[page][i]);
    }
    state.previous = '\n';
    state.utf8Valid = true;
}

void guessFeed(GuessState& state, const unsigned char* bytes, std::size_t size)
{
    if (size > guessReadLimit - state.bytesRead) size = guessReadLimit - state.bytesRead;
    for (std::size_t i = 0; i < size; ++i) {
        int byte = bytes[i];
        if (byte >= 0x80) {
            state.high = true;
            state.present[(byte - firstTableByte) / 8] |= static_cast<std::uint8_t>(1u << (byte % 8));
        } else if (byte < 0x20 || byte == 0x7F) {
            if (byte == 0) state.nul = true;
            if (!isTextControl(byte)) ++state.controls;
        }
        if (state.utf8Valid) takeUtf8(state, byte);
        if (byte >= 0x80 || state.previous >= 0x80) {
            if (state.scoredPairs < guessScoredPairs) {
                scorePair(state, state.previous, byte);
                ++state.scoredPairs;
            }
        } else if (state.asciiPairs < guessScoredPairs) {
            scoreAsciiPair(state, state.previous, byte);
            ++state.asciiPairs;
        }
        state.previous = byte;
    }
    state.bytesRead += size;
}

namespace {

bool readAlike(const GuessState& state, int one, int other)
{
    for (int i = 0; i < tableSize; ++i) {
        bool seen = (state.present[i / 8] >> (i % 8)) & 1;
        if (seen && state.tables[one][i] != state.tables[other][i]) return false;
    }
    return true;
}

// The cost of a page's reading, in 1/16 units: that of its pairs with a
// byte above 0x7F under the page's likeliest language, the one under
// which those pairs and the pairs of ASCII bytes cost the least together,
// measured against what such pairs of the language's own text cost on the
// average. The ASCII pairs choose the language but do not weigh in the
// comparison of pages, which read them alike; and a language learnt from
// a word list, whose costs are flatter, weighs the same as one learnt from
// running text. In high, the reading's own cost of those pairs.
std::int32_t readingCost(const GuessState& state, int page, std::uint32_t& high)
{
    std::uint32_t best = UINT32_MAX;
    std::int32_t cost = INT32_MAX;
    const guessmodel::PageLanguages& readAs = guessmodel::pageLanguages[page];
    for (int i = 0; i < readAs.count; ++i) {
        std::uint32_t both = state.costs[page][i] + state.asciiCosts[readAs.language[i]];
        if (both < best) {
            best = both;
            high = state.costs[page][i];
            cost = static_cast<std::int32_t>(16 * high) -
                   guessmodel::languages[readAs.language[i]].highMean16 * state.scoredPairs;
        }
    }
    return cost;
}

// 2 to the minus cost, a cost in 1/16 of the model's units of 1/8 bit:
// 2^-(cost / 128), in units of 2^-30. The seven factors are 2^-(2^j / 128)
// in those units, for j = 0..6.
std::uint64_t powerOfHalf(std::uint32_t cost)
{
    constexpr std::uint64_t one = std::uint64_t{1} << 30;
    constexpr std::uint64_t factors[7] = {1067942999, 1062175491, 1050733751, 1028218693,
                                          984625594,  902905651,  759250125};
    static_assert(16 * guessmodel::costUnitsPerBit == 128, "a bit is 128 of the costs compared");
    std::uint32_t whole = cost / 128;
    if (whole >= 30) return 0;
    std::uint64_t value = one;
    for (int j = 0; j < 7; ++j)
        if (cost & (1u << j)) value = value * factors[j] >> 30;
    return value >> whole;
}

}  // namespace

void guessFinish(const GuessState& state, bool inputEnded, GuessResult& result)
{
    result.bytesRead = state.bytesRead;
    result.scoredPairs = state.scoredPairs;
    result.partial = !inputEnded;
    if (state.bytesRead == 0)
        result.kind = GuessKind::empty;
    else if (!state.high)
        result.kind = GuessKind::ascii;
    else if (state.utf8Valid && state.utf8Multibyte && (state.owed == 0 || !inputEnded))
        result.kind = GuessKind::utf8;
    else
        result.kind = GuessKind::codePage;

    // The groups, each named by its first page in the naming order.
    result.groupCount = 0;
    std::uint16_t grouped = 0;
    for (int n = 0; n < codePageCount; ++n) {
        int page = namingOrder[n];
        if (grouped & (1u << page)) continue;
        GuessGroup& group = result.groups[result.groupCount++];
        group.pages = 0;
        group.named = static_cast<std::uint8_t>(page);
        group.cost = INT32_MAX;
        for (int m = n; m < codePageCount; ++m) {
            int other = namingOrder[m];
            if ((grouped & (1u << other)) || !readAlike(state, page, other)) continue;
            group.pages = static_cast<std::uint16_t>(group.pages | (1u << other));
            grouped = static_cast<std::uint16_t>(grouped | (1u << other));
            std::uint32_t high = 0;
            std::int32_t cost = readingCost(state, other, high);
            if (cost < group.cost) {
                group.cost = cost;
                group.highCost = high;
            }
        }
    }
    // Best first; a stable insertion sort keeps the naming order among
    // equal scores.
    for (int i = 1; i < result.groupCount; ++i) {
        GuessGroup moving = result.groups[i];
        int j = i;
        for (; j > 0 && result.groups[j - 1].cost > moving.cost; --j) result.groups[j] = result.groups[j - 1];
        result.groups[j] = moving;
    }

    // Confidence: the groups' likelihoods, 2 to the minus their cost in
    // bits against the best, made to add up to a thousand. In integers, so
    // that every build rounds alike.
    std::uint64_t weights[codePageCount];
    std::uint64_t total = 0;
    for (int i = 0; i < result.groupCount; ++i) {
        weights[i] = powerOfHalf(static_cast<std::uint32_t>(result.groups[i].cost - result.groups[0].cost));
        total += weights[i];
    }
    for (int i = 0; i < result.groupCount; ++i)
        result.groups[i].permille = static_cast<std::uint16_t>((weights[i] * 1000 + total / 2) / total);

    result.binary = state.nul || state.controls * 32 > state.bytesRead;
    bool doubtful = state.scoredPairs > 0 &&
                    result.groups[0].highCost > static_cast<std::uint32_t>(guessmodel::doubtfulMeanCost) *
                                                static_cast<std::uint32_t>(state.scoredPairs);
    bool unsure = result.kind == GuessKind::codePage && result.groups[0].permille <= 500;
    result.lowConfidence = result.binary || (result.kind == GuessKind::codePage && doubtful) || unsure;
    result.word = result.kind == GuessKind::utf8 ? "utf-8" : registry[result.groups[0].named].encid;
}

void guessBytes(const unsigned char* bytes, std::size_t size, GuessState& state, GuessResult& result)
{
    guessStart(state);
    guessFeed(state, bytes, size);
    guessFinish(state, size <= guessReadLimit, result);
}
