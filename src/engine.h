// The conversion engine: UTF-8 to code page and code page to UTF-8, over
// the program's byte sources and sinks, and the pieces both are made of.
#ifndef VARURORU_ENGINE_H
#define VARURORU_ENGINE_H

#include <cstdint>

#include "bytestream.h"
#include "profile_contract.h"

// unicodeToCodepage's results besides a byte 0..255.
constexpr int writeNothing = -1;  // a byte order mark: dropped
constexpr int writeEscape = -2;   // the code page lacks the character: write its escape

// What the forward loop tells a front end that shows it (the page) while it
// converts: each character it writes as an escape, in the order of the
// text, and each byte that can't start a sequence and becomes '?'. The
// programs watch nothing and leave it null; both calls sit on paths that
// are already the slow ones.
struct ForwardWatch {
    void (*escaped)(long unicodeToken);
    void (*notUtf8)();
};
extern const ForwardWatch* forwardWatch;

// Reads one UTF-8 sequence and returns its value, 0..0x1FFFFF, or
// endOfInput when the input ends before its first byte. Malformed input is
// decoded by fixed rules and never refused:
//   - a byte that can't start a sequence (0x80..0xBF, 0xF8..0xFF) gives '?';
//   - continuation bytes are taken blind: any byte gives its low six bits;
//   - the end of the input inside a sequence gives six one bits for each
//     missing byte, and every read the lead byte announced is still made;
//   - overlong forms, surrogates and values above U+10FFFF are returned.
long readUnicodeToken(ByteSource& input);

// Maps a value of readUnicodeToken (never endOfInput) to the byte to
// write: values below 128 stand for themselves; others are looked up in
// the table, the lowest index winning; U+FEFF missing from the table gives
// writeNothing, any other missing value writeEscape.
int unicodeToCodepage(long unicodeToken, const std::uint16_t* lookuptable);

// The forward conversion: the whole input, or up to the first failed write
// to output, then its stream is closed.
void convertToCodepage(ByteSource& input, const std::uint16_t* lookuptable, ByteSink& output);

// The same over tables already prepared for lookuptable
// (blocks::prepare), whose block converter it calls; the tests hand it
// each variant in turn.
void convertToCodepageWith(const profile::BlockTables& tables, ByteSource& input, const std::uint16_t* lookuptable,
                           ByteSink& output);

// Writes a code point as UTF-8, one to three bytes; nothing is refused,
// except that a profile that drops CR (DOS, whose standard output adds a
// CR to every LF) writes nothing for U+000D.
void outputUnicodeToken(ByteSink& output, std::uint16_t unicodeToken);

// hexDigitValue's result for anything but a hexadecimal digit.
constexpr int notAHexDigit = -1;

// The value of an ASCII hexadecimal digit (0-9, A-F, a-f), or notAHexDigit
// for any other input value, bytes of 128 and above and endOfInput
// included.
int hexDigitValue(int value);

// escapeCodepoint's result for entries that are no escape.
constexpr long notAnEscape = -1;

// The entries after a backslash: the escape's code point, 0..0xFFFF, when
// they are exactly five and read u and four hexadecimal digits;
// notAnEscape when they are anything else.
long escapeCodepoint(const int* escbuff, int esclen);

// The reverse conversion, escapes of the form \uXXXX included: the whole
// input, or up to the first failed write to output, then its stream is
// closed.
void convertToUnicode(ByteSource& input, const std::uint16_t* lookuptable, ByteSink& output);

#endif
