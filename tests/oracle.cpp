/*
 * Builds the expected upper half (bytes 0x80 to 0xFF) of a code page by decoding it byte by byte
 * with iconv, and formats tables and byte strings for comparison. expectedTable looks in its cache
 * first and calls build on a miss; build starts from an iconv page and patches the pages that
 * depart from it. A byte iconv refuses travels as -1 from decodeByte and becomes U+003F in a
 * table, while undefinedBytes reports it by number. An iconv page that can't be opened ends in an
 * exception, not in a table of question marks.
 */
#include "oracle.h"

#include <iconv.h>

#include <map>
#include <stdexcept>

#include "codepages.h"

namespace {

std::vector<std::string> registryEncids()
{
    std::vector<std::string> list;
    for (const CodePage& page : registry) list.push_back(page.encid);
    return list;
}

}  // namespace

// Filled during static initialization, so a static initializer in another source file must not
// rely on it being filled already.
const std::vector<std::string> encids = registryEncids();

namespace {

bool iconvHas(const char* iconvName)
{
    iconv_t cd = iconv_open("UTF-32LE", iconvName);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    iconv_close(cd);
    return true;
}

// Decodes one byte with iconv(3); -1 when iconv refuses it.
int decodeByte(const char* iconvName, unsigned char byte)
{
    iconv_t cd = iconv_open("UTF-32LE", iconvName);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error(std::string("iconv lacks ") + iconvName);
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[8] = {};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    // Room for two UTF-32 units, though one is wanted: a byte that decoded to two characters would
    // leave outLeft at 0 and be refused below, as would one that yields nothing. The LE in the
    // encoding's name keeps iconv from writing a byte order mark, which would take up a unit.
    size_t inLeft = 1, outLeft = sizeof out;
    size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (result == static_cast<size_t>(-1) || outLeft != 4) return -1;
    return out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24;
}

Table iconvTable(const char* iconvName)
{
    Table table{};
    for (int i = 0; i < 128; ++i) {
        int codepoint = decodeByte(iconvName, static_cast<unsigned char>(128 + i));
        table[i] = codepoint < 0 ? 0x3F : static_cast<std::uint16_t>(codepoint);
    }
    return table;
}

// Kamenicky and Mazovia: the letters that replace code page 437's, as
// characters, so that a slip in a code point shows.
const char* const kamenickyLetters[][2] = {
    {"\x80", "Č"}, {"\x83", "ď"}, {"\x85", "Ď"}, {"\x86", "Ť"}, {"\x87", "č"}, {"\x88", "ě"},
    {"\x89", "Ě"}, {"\x8A", "Ĺ"}, {"\x8B", "Í"}, {"\x8C", "ľ"}, {"\x8D", "ĺ"}, {"\x8F", "Á"},
    {"\x91", "ž"}, {"\x92", "Ž"}, {"\x95", "Ó"}, {"\x96", "ů"}, {"\x97", "Ú"}, {"\x98", "ý"},
    {"\x9B", "Š"}, {"\x9C", "Ľ"}, {"\x9D", "Ý"}, {"\x9E", "Ř"}, {"\x9F", "ť"}, {"\xA4", "ň"},
    {"\xA5", "Ň"}, {"\xA6", "Ů"}, {"\xA7", "Ô"}, {"\xA8", "š"}, {"\xA9", "ř"}, {"\xAA", "ŕ"},
    {"\xAB", "Ŕ"}, {"\xAD", "§"},
};
const char* const mazoviaLetters[][2] = {
    {"\x86", "ą"}, {"\x8D", "ć"}, {"\x8F", "Ą"}, {"\x90", "Ę"}, {"\x91", "ę"}, {"\x92", "ł"},
    {"\x95", "Ć"}, {"\x98", "Ś"}, {"\x9C", "Ł"}, {"\x9E", "ś"}, {"\xA0", "Ź"}, {"\xA1", "Ż"},
    {"\xA3", "Ó"}, {"\xA4", "ń"}, {"\xA5", "Ń"}, {"\xA6", "ź"}, {"\xA7", "ż"},
};

// The code point of a one-character UTF-8 string (two bytes, as all of
// these letters are).
std::uint16_t letter(const char* text)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    // The tests run left to right and stop at the first that fails, so a shorter string is never
    // read past its terminating NUL.
    if ((s[0] & 0xE0) != 0xC0 || (s[1] & 0xC0) != 0x80 || s[2] != 0) throw std::logic_error("not a two-byte letter");
    // ą is C4 85: 4 << 6 gives 0x100, and the low six bits of 85 add 5, which makes U+0105.
    return static_cast<std::uint16_t>((s[0] & 0x1F) << 6 | (s[1] & 0x3F));
}

template <std::size_t size>
Table replaced(Table table, const char* const (&letters)[size][2])
{
    // The cast matters where char is signed: "\x86" must give index 6, not a negative number.
    for (const auto& row : letters) table[static_cast<unsigned char>(row[0][0]) - 128] = letter(row[1]);
    return table;
}

// The pages glibc lacks are defined here; every other is glibc's page of
// the encid's number, CP<encid>, which a page added to the registry is
// then checked against with nothing to add here.
Table build(const std::string& encid)
{
    if (encid == "808") {
        Table table = iconvTable("CP866");
        table[0xFD - 128] = 0x20AC;
        return table;
    }
    if (encid == "857") {
        // The bytes 857 leaves undefined keep the values of 858.
        Table table = iconvTable("CP857");
        Table cp858 = iconvTable("CP858");
        // iconvTable has put U+003F at these places; the subtraction stays in range because
        // undefinedBytes yields only 128 to 255.
        for (int byte : undefinedBytes("CP857")) table[byte - 128] = cp858[byte - 128];
        return table;
    }
    if (encid == "kam") return replaced(iconvTable("CP437"), kamenickyLetters);
    if (encid == "maz") return replaced(iconvTable("CP437"), mazoviaLetters);
    const std::string iconvName = "CP" + encid;
    // Asked first so that the error names the encid and the remedy; decodeByte would throw too,
    // but only with iconv's name.
    if (!iconvHas(iconvName.c_str()))
        throw std::runtime_error("the oracle has no table of code page " + encid + ": glibc's iconv has no " +
                                 iconvName + ", and tests/oracle.cpp defines none");
    return iconvTable(iconvName.c_str());
}

}  // namespace

Table expectedTable(const std::string& encid)
{
    static std::map<std::string, Table> cache;
    auto found = cache.find(encid);
    // When build throws, nothing is stored, and the next call for that encid tries again.
    if (found == cache.end()) found = cache.emplace(encid, build(encid)).first;
    return found->second;
}

std::vector<int> undefinedBytes(const char* iconvName)
{
    std::vector<int> bytes;
    for (int byte = 128; byte < 256; ++byte)
        if (decodeByte(iconvName, static_cast<unsigned char>(byte)) < 0) bytes.push_back(byte);
    return bytes;
}

std::string dumpBytes(const Table& table)
{
    std::string bytes;
    for (std::uint16_t entry : table) {
        // Low byte first by arithmetic, whatever the host's byte order: 0x20AC becomes AC 20.
        bytes += static_cast<char>(entry % 256);
        bytes += static_cast<char>(entry / 256);
    }
    return bytes;
}

std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    // Taken as unsigned char, so that the shift gives an index of 0 to 15: 0xC3 picks digits 12
    // and 3, "C3".
    for (unsigned char c : bytes) {
        if (!text.empty()) text += ' ';
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}
