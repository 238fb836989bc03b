// The guess on short real sentences in each language and code page, and
// on the inputs that are no code page's text: UTF-8, ASCII, nothing,
// binary. The sentences are encoded with the oracle's tables, and the
// pages that read them alike are found from those tables too, sharing no
// code with the guess.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "guess.h"
#include "guess_model.h"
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

// The text repeated until it is at least size bytes long.
std::string repeated(const std::string& text, std::size_t size)
{
    std::string result;
    while (result.size() < size) result += text;
    return result;
}

std::string inPage(const std::string& text, const char* encid)
{
    std::string bytes;
    EXPECT_TRUE(encode(text, encid, bytes)) << encid << " lacks a character of " << text;
    return bytes;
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
        "caf\xC3\xA9 \xF0\x80\x80\xAF",  // F0 leads an overlong form
        "caf\xC3\xA9 \xF5\x80\x80\x80",  // F5..F7 would lead code points above U+10FFFF
        "caf\xC3\xA9 \xF7\xBF\xBF\xBF",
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

// UTF-8 that its cut end or a few faults spoil is no UTF-8, but neither
// unknown nor another encoding's: a page, unsure.
TEST(Guess, DamagedUtf8IsAPage)
{
    const std::string czech = repeated("P\xC5\x99\xC3\xADli\xC5\xA1 \xC5\xBElu\xC5\xA5ou\xC4\x8Dk\xC3\xBD k\xC5\xAF\xC5\x88\n", 2000);
    for (const std::string& bytes : {czech + "\xC5", czech + "\x80\xBF\xC3" "A\xED\xA0\x80\n" + czech}) {
        GuessResult result = guess(bytes);
        EXPECT_EQ(result.kind, GuessKind::codePage) << result.word;
        EXPECT_TRUE(result.lowConfidence);
    }
}

// One byte above 0x7F is too little to be sure of a page.
TEST(Guess, OneByteIsNoCertainty)
{
    GuessResult result = guess("x\x80y\n");
    EXPECT_EQ(result.kind, GuessKind::codePage);
    EXPECT_TRUE(result.lowConfidence);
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
        EXPECT_FALSE(result.partial);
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
    // ASCII only as far as read: the letters came later.
    EXPECT_TRUE(result.partial);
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

// Text in the twelve pages with what files hold around it: rules and
// frames, code, upper case, quotes, a sign the two pages differ in.
struct Case {
    const char* what;
    const char* page;   // it is written in
    const char* named;  // the pages of which the guess must name one
    std::string text;   // UTF-8
};

std::vector<Case> cases()
{
    std::string single, doubled;
    for (int i = 0; i < 40; ++i) single += "\u2500", doubled += "\u2550";
    return {
        {"Czech between rules", "852", "852",
         repeated("Příliš žluťoučký kůň úpěl ďábelské ódy, řekl děda Šťastný.\n" + single + "\n", 600)},
        {"Russian between double rules", "866", "866 808",
         repeated("Съешь же ещё этих мягких французских булок, да выпей чаю.\n" + doubled + "\n", 600)},
        {"a framed form in Polish", "852", "852",
         "┌──────────────────────────────┐\n"
         "│ Nazwisko: Wójcik             │\n"
         "│ Miejscowość: Łódź            │\n"
         "│ Zawód: księgowa              │\n"
         "├──────────────────────────────┤\n"
         "│ Uwagi: zgłoszenie przyjęte   │\n"
         "└──────────────────────────────┘\n"},
        {"Dutch with curly quotes", "1252", "1252",
         repeated("Het pakket wordt “geïnstalleerd” met “apt”, “dpkg” of “aptitude”.\n", 500)},
        {"Pascal with Croatian comments", "852", "852",
         "program Prosjek;\n{ Izračunaj prosječnu vrijednost svih brojeva u nizu }\n"
         "var i, zbroj: integer; { brojač i zbroj }\nbegin\n  zbroj := 0;\n"
         "  for i := 1 to 10 do zbroj := zbroj + i; { zbrajanje svih članova }\n"
         "  writeln('Prosječna vrijednost je ', zbroj div 10); { ispiši rezultat na zaslon }\n"
         "  { Završetak programa: sve je gotovo, ništa više ne treba činiti. }\nend.\n"},
        {"Pascal with a few Croatian comments", "852", "852",
         "  x := x + 1;\n  end;\n  for i := 1 to n do { učitaj podatke }\n  s := s + a[i];\n"
         "  end; { učitaj podatke }\n  close(f);\n  close(f);\n  writeln(s);\n  if a > b then a := b;\n"
         "  s := s + a[i]; { vrati nulu ako je niz prazan }\n  x := x + 1;\n"
         "  x := x + 1; { dohvati sljedeći element }\n"},
        {"French in upper case", "850", "437 850 857 858",
         "LE GARÇON A MANGÉ UNE CRÊPE PRÈS DE LA FENÊTRE, PUIS IL EST ALLÉ À L'ÉCOLE.\n"},
        {"Swedish in upper case", "437", "437 850 857 858 775",
         "VI ÅKTE TILL SJÖN OCH SÅG ÄLGAR, SEDAN GICK VI HEM ÖVER ÅNGEN OCH ÄNGEN.\n"},
        {"German with a paragraph sign", "850", "850 857 858",
         "Die Ehe ist nach § 31 nichtig, wenn ein Ehegatte bei der Eheschließung nicht gewußt hat, "
         "daß es sich um eine Eheschließung handelt.\n"},
        {"mostly English, a Czech name", "1250", "1250",
         "Dear colleagues, the meeting with Mr. Dvořák and Ms. Šťastná is moved to Tuesday. "
         "Please bring the report from Brno.\n"},
    };
}

TEST(Guess, ReadsTextAsFilesHoldIt)
{
    for (const Case& c : cases()) {
        std::string bytes = inPage(c.text, c.page);
        GuessResult result = guess(bytes);
        EXPECT_EQ(result.kind, GuessKind::codePage) << c.what;
        EXPECT_TRUE(words(c.named).count(result.word)) << c.what << ": named " << result.word;
        EXPECT_FALSE(result.lowConfidence) << c.what;
    }
}

// Four letters tell little: Spanish in 437 and Slovak in kam read them
// about as well, and the guess says so rather than be certain.
TEST(Guess, FewLettersAreNoCertainty)
{
    GuessResult result = guess("que estoy af\xA2nico, s\xA1rveme una ca\xA4" "a, co\xA4o.\n");
    ASSERT_GE(result.groupCount, 2);
    std::set<std::string> named = {registry[result.groups[0].named].encid, registry[result.groups[1].named].encid};
    EXPECT_TRUE(named.count("437")) << joined(named);
    EXPECT_LT(result.groups[0].permille, 900);
}

// A page that leaves a byte of the input undefined is not what it is
// written in, however well it reads the rest: 1252 defines no 0x81.
TEST(Guess, NoPageThatLeavesAByteUndefined)
{
    std::string bytes = inPage("Le garçon a mangé une crêpe près de la fenêtre, à côté de l'église.\n", "1252");
    bytes += "\x81\n";
    GuessResult result = guess(bytes);
    EXPECT_STRNE(result.word, "1252");
    int page1252 = 0;
    while (std::string(registry[page1252].encid) != "1252") ++page1252;
    for (int g = 0; g < result.groupCount; ++g) {
        if (result.groups[g].pages & (1u << page1252)) {
            EXPECT_EQ(result.groups[g].permille, 0);
            EXPECT_EQ(result.groups[g].cost, INT32_MAX);
        }
    }
}

// One ideograph in UTF-8 among C is less likely than the Russian word its
// bytes spell in 866.
TEST(Guess, Utf8OnlyWhereAsLikelyAsAPage)
{
    GuessResult result = guess("/* \xE7\xA5\xAC */\nint x;\n");
    EXPECT_EQ(result.kind, GuessKind::codePage);
    EXPECT_STREQ(result.word, "866");
}

// Readings that score alike are ranked in the naming order: here 1252
// and 1250, which both leave 0x81 undefined and so are no candidates, but
// read 0x8D differently.
TEST(Guess, EqualReadingsInTheNamingOrder)
{
    GuessResult result = guess("Zum Text \x81 und \x8D hier.\n");
    ASSERT_GE(result.groupCount, 3);
    const GuessGroup& last = result.groups[result.groupCount - 1];
    const GuessGroup& before = result.groups[result.groupCount - 2];
    EXPECT_STREQ(registry[before.named].encid, "1252");
    EXPECT_STREQ(registry[last.named].encid, "1250");
    EXPECT_EQ(before.cost, last.cost);
    EXPECT_EQ(last.cost, INT32_MAX);
}

// The text in windows-1251, KOI8-R, windows-1254 and windows-1253: bytes
// from their tables, which the registry does not hold.
std::string cyrillic1251(const std::string& text)
{
    std::string bytes;
    for (std::uint32_t point : codepoints(text)) {
        if (point >= 0x410 && point <= 0x44F)
            bytes += static_cast<char>(0xC0 + point - 0x410);
        else if (point == 0x451)
            bytes += '\xB8';
        else
            bytes += static_cast<char>(point);
    }
    return bytes;
}

std::string koi8r(const std::string& text)
{
    // KOI8-R's letters from 0xC0 on: the lower case, then the upper.
    const std::vector<std::uint32_t> order = codepoints(
        "юабцдефгхийклмнопярстужвьызшэщчъЮАБЦДЕФГХИЙКЛМНОПЯРСТУЖВЬЫЗШЭЩЧЪ");
    std::string bytes;
    for (std::uint32_t point : codepoints(text)) {
        std::size_t i = 0;
        while (i < order.size() && order[i] != point) ++i;
        bytes += i < order.size() ? static_cast<char>(0xC0 + i) : static_cast<char>(point);
    }
    return bytes;
}

std::string turkish1254(const std::string& text)
{
    std::string bytes;
    for (std::uint32_t point : codepoints(text)) {
        switch (point) {
        case 0x11E: bytes += '\xD0'; break;
        case 0x130: bytes += '\xDD'; break;
        case 0x15E: bytes += '\xDE'; break;
        case 0x11F: bytes += '\xF0'; break;
        case 0x131: bytes += '\xFD'; break;
        case 0x15F: bytes += '\xFE'; break;
        default: bytes += static_cast<char>(point);  // Latin-1 there
        }
    }
    return bytes;
}

std::string greek1253(const std::string& text)
{
    std::string bytes;
    for (std::uint32_t point : codepoints(text)) {
        if (point >= 0x386 && point <= 0x3CE)
            bytes += static_cast<char>(0xB6 + point - 0x386);
        else
            bytes += static_cast<char>(point);
    }
    return bytes;
}

// Files in none of the twelve: the encoding named where plain, unknown
// where no page reads them as text.
TEST(Guess, FilesInOtherEncodings)
{
    const std::string russian = repeated("Добрый день, как дела? Сегодня хорошая погода.\n", 900);
    struct Foreign {
        std::string bytes;
        GuessKind kind;
        const char* word;
    };
    std::string wide = "\xFF\xFE";
    for (char c : std::string("Gr\xFC\xDF" "e aus M\xFC" "nchen.\n")) wide += std::string(1, c) + '\0';
    std::string wideBig;
    for (char c : std::string("Dear Sir, the parcel came today.\n")) wideBig += std::string(1, '\0') + c;
    const Foreign inputs[] = {
        {cyrillic1251(russian), GuessKind::foreign, "windows-1251"},
        {koi8r(russian), GuessKind::foreign, "koi8-r"},
        {turkish1254(repeated("Çok güzel bir gün, İstanbul'da ışıklar yanıyor ve şarkı söylüyoruz.\n", 600)),
         GuessKind::foreign, "windows-1254"},
        {greek1253(repeated("Καλημέρα, τι κάνεις; Σήμερα έχει ωραίο καιρό.\n", 900)), GuessKind::unknown,
         "unknown"},
        {wide, GuessKind::foreign, "utf-16le"},
        {wideBig, GuessKind::foreign, "utf-16be"},
    };
    for (const Foreign& input : inputs) {
        GuessResult result = guess(input.bytes);
        EXPECT_EQ(result.kind, input.kind) << input.word;
        EXPECT_STREQ(result.word, input.word);
        EXPECT_GE(result.groupCount, 1);
    }
}

// No more pairs are scored than the bound, the last one included.
TEST(Guess, ScoresNoMorePairsThanItsBound)
{
    std::string bytes = repeated(inPage("Über Größe äußern ", "850"), 4 * guessScoredPairs);
    GuessResult result = guess(bytes);
    EXPECT_EQ(result.scoredPairs, guessScoredPairs);
}

// Every page of the registry has its place in the naming order and its
// languages in the model, and the model knows every character above
// U+007F of its table.
TEST(Guess, EveryPageHasItsTables)
{
    for (int page = 0; page < codePageCount; ++page) {
        const char* encid = registry[page].encid;
        int named = 0, modelled = 0;
        for (const char* order : guessNamingOrder) named += std::string(order) == encid;
        for (int i = 0; i < guessmodel::pageLanguageCount; ++i)
            if (std::string(guessmodel::pageLanguages[i].encid) == encid) {
                ++modelled;
                EXPECT_GE(guessmodel::pageLanguages[i].count, 1) << encid;
            }
        EXPECT_EQ(named, 1) << encid << " in guessNamingOrder";
        EXPECT_EQ(modelled, 1) << encid << " in the model's pageLanguages";
        Table table = expectedTable(encid);
        for (int i = 0; i < 128; ++i) {
            if (table[i] < 0x80 || table[i] == 0x3F) continue;
            bool known = false;
            for (int k = 0; k < guessmodel::letterCount; ++k) known = known || guessmodel::letters[k].codepoint == table[i];
            EXPECT_TRUE(known) << encid << " byte " << (0x80 + i) << ": U+" << std::hex << table[i];
        }
    }
}

// The model was made from today's tables: the hash the generator wrote
// of them is that of the tables the program loads.
TEST(Guess, ModelMadeFromTodaysTables)
{
    std::uint64_t hash = 0xcbf29ce484222325u;
    for (int page = 0; page < codePageCount; ++page) {
        std::uint16_t table[tableSize];
        std::copy(defaultTable, defaultTable + tableSize, table);
        loadlookuptable(registry[page].encid, table);
        for (std::uint16_t point : table)
            for (int byte : {point & 0xFF, point >> 8}) hash = (hash ^ static_cast<unsigned>(byte)) * 0x100000001b3u;
    }
    EXPECT_EQ(hash, guessmodel::tablesHash) << "run tools/guess-model/generate.py again";
}

}  // namespace
