// The guess on short real sentences in each language and code page, and
// on the inputs that are no code page's text: UTF-8, ASCII, nothing,
// binary. The sentences are encoded with the oracle's tables, and the
// pages that read them alike are found from those tables too, sharing no
// code with the guess.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "guess.h"
#include "oracle.h"

namespace {

struct Sentence {
    const char* language;
    const char* page;   // the page it is written in
    const char* group;  // the pages the guess must name together, as one group
    const char* text;   // UTF-8
};

// Each the first line of a letter or a note; none from the model's texts.
const Sentence sentences[] = {
    {"cs", "852", "852", "Příliš žluťoučký kůň úpěl ďábelské ódy."},
    {"cs", "1250", "1250", "Příliš žluťoučký kůň úpěl ďábelské ódy."},
    {"cs", "kam", "kam", "Příliš žluťoučký kůň úpěl ďábelské ódy."},
    {"cs", "852", "852", "Večer jsme šli k řece, kde čekala loďka."},
    {"sk", "1250", "1250", "Ľudia sa stretli pri jazere a rozprávali o počasí."},
    {"sk", "kam", "kam", "Ľudia sa stretli pri jazere a rozprávali o počasí."},
    {"pl", "maz", "maz", "Zażółć gęślą jaźń, powiedział chłopiec."},
    {"pl", "852", "852", "Zażółć gęślą jaźń, powiedział chłopiec."},
    {"pl", "1250", "1250", "Zażółć gęślą jaźń, powiedział chłopiec."},
    {"hu", "852", "852", "Árvíztűrő tükörfúrógép, mondta a mérnök."},
    {"hu", "1250", "1250", "Árvíztűrő tükörfúrógép, mondta a mérnök."},
    {"hr", "1250", "1250", "Čovjek je išao kroz šumu i vidio đaka."},
    {"sl", "852", "852", "Življenje je lepo, če imaš prijatelje."},
    // Without the euro sign 866 and 808 are one page.
    {"ru", "866", "866 808", "Съешь же ещё этих мягких французских булок."},
    {"tr", "857", "857", "Çok güzel bir gün, İstanbul'da ışıklar yanıyor."},
    {"lt", "775", "775", "Ąžuolas auga šalia kelio, o vėjas pučia."},
    {"lv", "775", "775", "Rīgā šodien līst lietus un ir vēss."},
    // õ and ä, ö, ü stand at the same bytes in 775 and 850. (õ alone
    // reads as ä in 1252, which Estonian writes too: the ä tells them.)
    {"et", "775", "775 850 857 858", "Jõulud on tulemas ja lumi sajab õues, ütles väike tüdruk."},
    // ß, ä, ö and ü are the bytes of 437 in eight of the pages.
    {"de", "850", "437 775 850 852 857 858 kam maz", "Die Straße führt über die Brücke zum Bäcker."},
    {"de", "1252", "1252 1250", "Die Straße führt über die Brücke zum Bäcker."},
    {"de", "858", "858 857", "Das Frühstück kostet 12 € pro Person, sagt Jürgen."},
    {"fr", "1252", "1252", "Le garçon a mangé une crêpe près de la fenêtre."},
    {"fr", "850", "437 850 857 858 maz", "Le garçon a mangé une crêpe près de la fenêtre."},
    {"es", "1252", "1252", "¿Dónde está el niño? Mañana vendrá su padre."},
    {"pt", "850", "850 857 858", "A educação não é barata, disse o professor."},
    {"pt", "1252", "1252", "A educação não é barata, disse o professor."},
    {"it", "437", "437 850 858", "Perché la città è così bella? Più tardi andrò."},
    {"nl", "1252", "1252 1250", "Het café is gesloten; ideeën zijn welkom."},
    {"da", "850", "850 775 857 858", "Søren købte æbler på torvet i går."},
    {"sv", "437", "437 775 850 857 858", "Vi åkte till sjön och såg älgar."},
    {"no", "1252", "1252", "Vi kjørte over fjellet og så på været."},
    {"fi", "850", "437 775 850 852 857 858 kam maz", "Hyvää päivää, sanoi vanha mies järven rannalla."},
    {"is", "1252", "1252", "Þetta er ágætt, sagði hún við mig í gær."},
    {"ca", "1252", "1252", "El nen va menjar pa amb tomàquet i ous a l'hotel de Lleida amb força gust."},
};

// The code points of a UTF-8 string (the sentences are well formed).
std::vector<std::uint32_t> codepoints(const std::string& text)
{
    std::vector<std::uint32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        std::uint32_t point = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (int k = 1; k < length; ++k) point = point << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        points.push_back(point);
        i += static_cast<std::size_t>(length);
    }
    return points;
}

// The text in the page by the oracle's table; false if the page lacks a
// character.
bool encode(const std::string& text, const std::string& encid, std::string& bytes)
{
    Table table = expectedTable(encid);
    bytes.clear();
    for (std::uint32_t point : codepoints(text)) {
        if (point < 0x80) {
            bytes += static_cast<char>(point);
            continue;
        }
        int found = -1;
        for (int i = 0; i < 128; ++i)
            if (table[i] == point) found = i;
        if (found < 0) return false;
        bytes += static_cast<char>(0x80 + found);
    }
    return true;
}

std::set<std::string> words(const char* list)
{
    std::istringstream in(list);
    std::set<std::string> result;
    for (std::string word; in >> word;) result.insert(word);
    return result;
}

std::set<std::string> pagesOf(std::uint16_t pages)
{
    std::set<std::string> result;
    for (int i = 0; i < codePageCount; ++i)
        if (pages & (1u << i)) result.insert(registry[i].encid);
    return result;
}

std::string joined(const std::set<std::string>& set)
{
    std::string text;
    for (const std::string& word : set) text += (text.empty() ? "" : " ") + word;
    return text;
}

GuessState state;

GuessResult guess(const std::string& bytes)
{
    GuessResult result{};
    guessBytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), state, result);
    return result;
}

TEST(Guess, NamesThePageOfEachSentence)
{
    int cases = 0;
    for (const Sentence& sentence : sentences) {
        std::string bytes;
        ASSERT_TRUE(encode(sentence.text, sentence.page, bytes)) << sentence.page << " lacks a character of "
                                                                  << sentence.text;
        GuessResult result = guess(bytes);
        std::string where = std::string(sentence.language) + " in " + sentence.page + ": " + hex(bytes);
        EXPECT_EQ(result.kind, GuessKind::codePage) << where;
        std::set<std::string> expected = words(sentence.group);
        EXPECT_EQ(joined(pagesOf(result.groups[0].pages)), joined(expected)) << where;
        EXPECT_TRUE(expected.count(result.word)) << where << ", named " << result.word;
        EXPECT_FALSE(result.lowConfidence) << where;
        EXPECT_GT(result.groups[0].permille, 500) << where;
        ++cases;
    }
    EXPECT_EQ(cases, 34);
}

// Every group holds exactly the pages that read the input as one of its
// pages does, by the oracle's tables: a tie is never shown as a difference.
TEST(Guess, GroupsArePagesThatReadTheInputAlike)
{
    for (const Sentence& sentence : sentences) {
        std::string bytes;
        ASSERT_TRUE(encode(sentence.text, sentence.page, bytes));
        GuessResult result = guess(bytes);
        std::uint16_t seen = 0;
        for (int g = 0; g < result.groupCount; ++g) {
            const GuessGroup& group = result.groups[g];
            EXPECT_TRUE(group.pages & (1u << group.named));
            Table named = expectedTable(registry[group.named].encid);
            for (int page = 0; page < codePageCount; ++page) {
                Table other = expectedTable(registry[page].encid);
                bool alike = true;
                for (unsigned char byte : bytes)
                    if (byte >= 0x80 && named[byte - 0x80] != other[byte - 0x80]) alike = false;
                EXPECT_EQ(alike, (group.pages & (1u << page)) != 0)
                    << sentence.language << " in " << sentence.page << ": group of " << registry[group.named].encid
                    << " and " << registry[page].encid;
            }
            EXPECT_FALSE(seen & group.pages);
            seen = static_cast<std::uint16_t>(seen | group.pages);
            if (g > 0) {
                EXPECT_LE(result.groups[g - 1].cost, group.cost);
            }
        }
        EXPECT_EQ(seen, (1u << codePageCount) - 1);
    }
}

// 866 and 808 differ in one byte, the currency sign or the euro sign:
// the euro sign after a price is the likelier, but one sign is little
// evidence, too little for certainty.
TEST(Guess, TellsTheEuroSignFromTheCurrencySignByItsPlace)
{
    std::string bytes;
    ASSERT_TRUE(encode("Цена билета: 100 € за взрослого.", "808", bytes));
    GuessResult result = guess(bytes);
    ASSERT_GE(result.groupCount, 2);
    EXPECT_STREQ(result.word, "808");
    EXPECT_EQ(joined(pagesOf(result.groups[1].pages)), "866");
    EXPECT_GT(result.groups[0].permille, 500);
    EXPECT_LT(result.groups[0].permille, 900);
}

TEST(Guess, Utf8)
{
    GuessResult result = guess("P\xC5\x99\xC3\xADli\xC5\xA1 \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88\n");
    EXPECT_EQ(result.kind, GuessKind::utf8);
    EXPECT_STREQ(result.word, "utf-8");
    // A byte order mark alone is a multi-byte sequence too.
    EXPECT_EQ(guess("\xEF\xBB\xBFplain\n").kind, GuessKind::utf8);
}

// Well-formed lead and continuation bytes that UTF-8 still forbids, and a
// sequence cut short by the end of the input.
TEST(Guess, NotUtf8)
{
    const char* inputs[] = {
        "ov\xC3\xA9rlong \xC0\xAF",  // C0 leads an overlong form
        "ov\xC3\xA9rlong \xE0\x80\xAF",
        "surrogate \xC3\xA9 \xED\xA0\x80",
        "too high \xC3\xA9 \xF4\x90\x80\x80",
        "lone continuation \xC3\xA9 \xA9",
        "cut short \xC3\xA9 \xC3",
    };
    for (const char* input : inputs) EXPECT_EQ(guess(input).kind, GuessKind::codePage) << input;
}

// A sequence cut by the bound of the read is no fault of the input.
TEST(Guess, Utf8CutAtTheBoundOfTheRead)
{
    std::string bytes(guessReadLimit - 1, 'a');
    bytes += "\xC3\xA9";
    GuessResult result{};
    guessStart(state);
    guessFeed(state, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    guessFinish(state, false, result);
    EXPECT_EQ(result.kind, GuessKind::utf8);
    EXPECT_EQ(result.bytesRead, guessReadLimit);
    guessFinish(state, true, result);
    EXPECT_EQ(result.kind, GuessKind::codePage);
}

TEST(Guess, AsciiAndNothingReadAlikeInEveryPage)
{
    for (const std::string& input : {std::string("Dear Sir,\r\nthe parcel came today.\r\n"), std::string()}) {
        GuessResult result = guess(input);
        EXPECT_EQ(result.kind, input.empty() ? GuessKind::empty : GuessKind::ascii);
        EXPECT_STREQ(result.word, "437");
        ASSERT_EQ(result.groupCount, 1);
        EXPECT_EQ(result.groups[0].pages, (1u << codePageCount) - 1);
        EXPECT_FALSE(result.lowConfidence);
    }
}

// Bytes past the bound of the read are not looked at.
TEST(Guess, ReadsNoFurtherThanItsBound)
{
    std::string bytes(guessReadLimit, 'a');
    std::string tail;
    ASSERT_TRUE(encode(" Příliš žluťoučký kůň", "852", tail));
    bytes += tail;
    GuessResult result = guess(bytes);
    EXPECT_EQ(result.kind, GuessKind::ascii);
    EXPECT_EQ(result.bytesRead, guessReadLimit);
}

// Fed in pieces of any size, the guess is the same.
TEST(Guess, PiecesMakeNoDifference)
{
    std::string bytes;
    ASSERT_TRUE(encode("Zażółć gęślą jaźń, powiedział chłopiec.", "maz", bytes));
    GuessResult whole = guess(bytes);
    for (std::size_t piece : {1, 2, 3, 7}) {
        GuessResult result{};
        guessStart(state);
        for (std::size_t i = 0; i < bytes.size(); i += piece)
            guessFeed(state, reinterpret_cast<const unsigned char*>(bytes.data()) + i,
                      std::min(piece, bytes.size() - i));
        guessFinish(state, true, result);
        EXPECT_STREQ(result.word, whole.word);
        EXPECT_EQ(result.groups[0].cost, whole.groups[0].cost);
        EXPECT_EQ(result.groupCount, whole.groupCount);
    }
}

// A program, an image, random bytes: a guess, flagged.
TEST(Guess, BinaryIsLowConfidence)
{
    std::string elf("\x7F" "ELF\x02\x01\x01", 7);
    elf += std::string(9, '\0');
    for (int i = 0; i < 256; ++i) elf += static_cast<char>(i * 37 % 256);
    std::string noise;
    unsigned value = 12345;
    for (int i = 0; i < 4000; ++i) {
        value = value * 1103515245u + 12345u;
        noise += static_cast<char>(value >> 24);
    }
    for (const std::string& input : {elf, noise, std::string(100, '\0')}) {
        GuessResult result = guess(input);
        EXPECT_TRUE(result.lowConfidence) << hex(input.substr(0, 16));
        EXPECT_NE(result.word, nullptr);
    }
}

}  // namespace
