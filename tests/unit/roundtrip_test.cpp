// Forward then back: text of characters a table holds comes back as it
// was, and characters it lacks come back through their escapes. Built with
// the trace off, which is what a user reads back on a build without it.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "convert.h"
#include "oracle.h"

namespace {

constexpr int textsPerTable = 200;

// With the backslash left out, a backslash in converted text can only have come from an escape,
// which the first test relies on. The other 127 ASCII characters stay, NUL and the control
// characters among them.
std::vector<std::uint32_t> asciiWithoutBackslash()
{
    std::vector<std::uint32_t> pool;
    for (std::uint32_t c = 0; c < 0x80; ++c)
        if (c != '\\') pool.push_back(c);
    return pool;
}

// The length counts code points, not bytes, and 0 gives an empty text. The pool must not be empty,
// or size() - 1 would wrap round to a huge index.
std::string randomText(std::mt19937& random, const std::vector<std::uint32_t>& pool, std::size_t length)
{
    std::uniform_int_distribution<std::size_t> pick(0, pool.size() - 1);
    std::string text;
    for (std::size_t i = 0; i < length; ++i) text += utf8(pool[pick(random)]);
    return text;
}

TEST(RoundTrip, CharactersATableHoldsComeBackUnchanged)
{
    // The fixed seed makes a failure repeatable. One generator runs through all the tables, so a
    // table's texts also depend on those before it.
    std::mt19937 random(852);
    std::uniform_int_distribution<std::size_t> length(0, 300);
    for (const std::string& encid : encids) {
        std::vector<std::uint32_t> pool = asciiWithoutBackslash();
        for (std::uint16_t codepoint : expectedTable(encid))
            if (codepoint >= 0x80) pool.push_back(codepoint);
        for (int n = 0; n < textsPerTable; ++n) {
            std::string text = randomText(random, pool, length(random));
            std::string bytes = forward(text, encid);
            ASSERT_EQ(bytes.find('\\'), std::string::npos) << encid << ": an escape for a held character";
            ASSERT_EQ(reverse(bytes, encid), text) << encid << ": " << hex(text);
        }
    }
}

TEST(RoundTrip, CharactersATableLacksComeBackThroughEscapes)
{
    std::mt19937 random(866);
    std::uniform_int_distribution<std::size_t> length(0, 100);
    for (const std::string& encid : encids) {
        Table table = expectedTable(encid);
        std::set<std::uint32_t> held(table.begin(), table.end());
        std::vector<std::uint32_t> lacking;
        // The range takes in D800 to DFFF, which utf8() writes as three bytes like their
        // neighbours, so these must come back too. It ends at FFFF, the last code point utf8() can
        // write.
        for (std::uint32_t c = 0x80; c <= 0xFFFF; ++c)
            if (held.count(c) == 0 && c != 0xFEFF) lacking.push_back(c);
        std::vector<std::uint32_t> pool = asciiWithoutBackslash();
        // As many lacking characters as ASCII ones, picked afresh per text.
        std::uniform_int_distribution<std::size_t> pickLacking(0, lacking.size() - 1);
        for (int n = 0; n < textsPerTable; ++n) {
            std::vector<std::uint32_t> mixed = pool;
            // The pool's 127 ASCII characters are joined by 127 draws, repeats allowed, so about
            // half of each text needs escapes.
            for (std::size_t i = 0; i < pool.size(); ++i) mixed.push_back(lacking[pickLacking(random)]);
            std::string text = randomText(random, mixed, length(random));
            ASSERT_EQ(reverse(forward(text, encid), encid), text) << encid << ": " << hex(text);
        }
    }
}

// The random texts only sample the lacking characters. Here each one occurs once, in ascending
// order with no ASCII between, so escapes also stand directly side by side.
TEST(RoundTrip, EveryLackingCharacterOfEveryTableThroughItsEscape)
{
    for (const std::string& encid : encids) {
        Table table = expectedTable(encid);
        std::set<std::uint32_t> held(table.begin(), table.end());
        std::string text;
        for (std::uint32_t c = 0x80; c <= 0xFFFF; ++c)
            if (held.count(c) == 0 && c != 0xFEFF) text += utf8(c);
        ASSERT_EQ(reverse(forward(text, encid), encid), text) << encid;
    }
}

}  // namespace
