/*
 * Checks decoding to UTF-16, the guess of an encoding from its first bytes, byte order marks, and
 * the way back from UTF-8 to the other encodings. Tables of cases hold the boundaries and the
 * ill-formed input, while loops over every Unicode scalar value and every byte cover the regular
 * part. The loops take their expected values from small encoders written here, Utf8Of, Utf16Of and
 * BytesOf, so that the code under test is not measured against itself. The tests share only
 * constant data and can run in any order.
 */
#include "text/u_TextEncoding.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

using enum TTextEncoding;

// The length comes from the string object, so NUL bytes inside the input are decoded like the
// others.
std::u16string Decode(TTextEncoding _Encoding, const std::string& _Bytes) {
  return DecodeText(_Encoding, _Bytes.data(), static_cast<int64_t>(_Bytes.size()));
}

// Failures show code units, which the terminal would not show as characters.
std::string Hex(const std::u16string& _Units) {
  std::string hex;
  for (char16_t unit : _Units) {
    // A unit is at most FFFF, so four digits, the space and the closing NUL need six bytes.
    // Smaller values are padded: U+00E9 gives "00E9 ".
    char text[8];
    std::snprintf(text, sizeof text, "%04X ", static_cast<unsigned>(unit));
    hex += text;
  }
  return hex;
}

struct TDecodeCase {
  const char* Name;
  TTextEncoding Encoding;
  // A plain literal ends at its first NUL when it is turned into a string. Rows with NUL bytes
  // therefore pass their size too, as the "LE text" row does with 4; a wrong size there would
  // silently change the case.
  std::string Bytes;
  std::u16string Expected;
};

// For each encoding: plain text, the characters where the encodings part, and for UTF-8 and
// UTF-16 every kind of ill-formed input with the U+FFFD count browsers show for it.
const TDecodeCase DecodeCases[] = {
    {"UTF-8 text", Utf8, "caf\xC3\xA9 cr\xC3\xA8me", u"caf\u00E9 cr\u00E8me"},
    {"UTF-8 euro", Utf8, "\xE2\x82\xAC", u"\u20AC"},
    {"UTF-8 four bytes", Utf8, "<\xF0\x9F\x98\x80>", u"<\xD83D\xDE00>"},
    {"UTF-8 highest code point", Utf8, "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
    {"UTF-8 mark kept", Utf8, "\xEF\xBB\xBFx", u"\uFEFFx"},
    {"UTF-8 overlong of two", Utf8, "\xC0\xAF", u"\uFFFD\uFFFD"},
    {"UTF-8 overlong of three", Utf8, "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
    {"UTF-8 overlong of four", Utf8, "\xF0\x80\x80\xAF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"UTF-8 surrogate", Utf8, "a\xED\xA0\x80z", u"a\uFFFD\uFFFD\uFFFDz"},
    {"UTF-8 above U+10FFFF", Utf8, "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"UTF-8 lead byte beyond F4", Utf8, "\xF5\x80", u"\uFFFD\uFFFD"},
    {"UTF-8 lone continuation", Utf8, "a\x80z", u"a\uFFFDz"},
    {"UTF-8 cut at the end", Utf8, "a\xE2\x82", u"a\uFFFD"},
    {"UTF-8 cut by a letter", Utf8,
     "\xF0\x9F\x98"
     "A",
     u"\uFFFDA"},
    // The example of the Unicode standard for maximal subparts.
    {"UTF-8 maximal subparts", Utf8, "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
     u"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
    {"1252 text", Windows1252, "caf\xE9 cr\xE8me", u"caf\u00E9 cr\u00E8me"},
    {"1252 euro and quotes", Windows1252, "\x80\x91\x92\x93\x94\x9F", u"\u20AC\u2018\u2019\u201C\u201D\u0178"},
    {"1252 undefined bytes", Windows1252, "\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},
    {"1252 above 9F is Latin-1", Windows1252, "\xA0\xA4\xFF", u"\u00A0\u00A4\u00FF"},
    {"Latin-1 text", Iso8859_1, "caf\xE9 cr\xE8me", u"caf\u00E9 cr\u00E8me"},
    {"Latin-1 controls and sign", Iso8859_1, "\x80\x9F\xA4\xFF", u"\u0080\u009F\u00A4\u00FF"},
    {"8859-15 text", Iso8859_15, "caf\xE9 cr\xE8me", u"caf\u00E9 cr\u00E8me"},
    {"8859-15 its eight", Iso8859_15, "\xA4\xA6\xA8\xB4\xB8\xBC\xBD\xBE",
     u"\u20AC\u0160\u0161\u017D\u017E\u0152\u0153\u0178"},
    {"8859-15 controls", Iso8859_15, "\x80\x9F", u"\u0080\u009F"},
    {"LE text", Utf16LE, std::string("a\0\xAC\x20", 4), u"a\u20AC"},
    {"LE mark kept", Utf16LE,
     std::string("\xFF\xFE"
                 "a\0",
                 4),
     u"\uFEFFa"},
    {"LE pair", Utf16LE, std::string("\x3D\xD8\x00\xDE", 4), u"\xD83D\xDE00"},
    {"LE high surrogate alone", Utf16LE,
     std::string("\x3D\xD8"
                 "a\0",
                 4),
     u"\uFFFDa"},
    {"LE low surrogate alone", Utf16LE,
     std::string("\x00\xDE"
                 "a\0",
                 4),
     u"\uFFFDa"},
    {"LE two highs then a pair", Utf16LE, std::string("\x3D\xD8\x3D\xD8\x00\xDE", 6), u"\uFFFD\xD83D\xDE00"},
    {"LE high surrogate at the end", Utf16LE, std::string("a\0\x3D\xD8", 4), u"a\uFFFD"},
    {"LE odd last byte", Utf16LE, std::string("a\0b", 3), u"a\uFFFD"},
    {"LE one byte", Utf16LE, "b", u"\uFFFD"},
    {"LE high surrogate and odd byte", Utf16LE, std::string("a\0\x3D\xD8\x00", 5), u"a\uFFFD"},
    {"LE LF byte in a letter", Utf16LE, std::string("\x0A\x01", 2), u"\u010A"},
    {"BE text", Utf16BE, std::string("\0a\x20\xAC", 4), u"a\u20AC"},
    {"BE pair", Utf16BE, std::string("\xD8\x3D\xDE\x00", 4), u"\xD83D\xDE00"},
    {"BE pair reversed", Utf16BE, std::string("\xDE\x00\xD8\x3D", 4), u"\uFFFD\uFFFD"},
    {"BE odd last byte", Utf16BE, std::string("\0a\0", 3), u"a\uFFFD"},
    {"BE LF byte in a letter", Utf16BE, std::string("\x01\x0A", 2), u"\u010A"},
};

TEST(TextEncoding, EachEncodingDecodesItsBytesAndReplacesWhatIsIllFormed) {
  for (const TDecodeCase& c : DecodeCases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(Hex(c.Expected), Hex(Decode(c.Encoding, c.Bytes)));
  }
  for (TTextEncoding encoding : TextEncodings) {
    // The size alone decides: with 0 or a negative size the byte that is there must not be
    // decoded.
    EXPECT_EQ(u"", DecodeText(encoding, "x", 0));
    EXPECT_EQ(u"", DecodeText(encoding, "x", -1));
  }
}

// The code pages part from Latin-1 only where they should: 1252 at the 27 defined bytes of
// 80-9F, 8859-15 at its eight letters.
TEST(TextEncoding, TheCodePagesDifferFromLatin1OnlyAtTheirOwnBytes) {
  std::set<int> differ1252;
  std::set<int> differ885915;
  for (int byte = 0; byte < 256; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    const std::u16string latin1 = Decode(Iso8859_1, one);
    // Latin-1 is the baseline for both comparisons, so it is pinned first: byte E9 must give
    // U+00E9. The test stops if that fails, because differences from a wrong baseline would say
    // nothing.
    ASSERT_EQ(std::u16string(1, static_cast<char16_t>(byte)), latin1);
    if (Decode(Windows1252, one) != latin1)
      differ1252.insert(byte);
    if (Decode(Iso8859_15, one) != latin1)
      differ885915.insert(byte);
  }
  // The 32 bytes of 80-9F without the five excluded below leave 27. Those five decode to the
  // control character of the same number, exactly as in Latin-1, and so must not turn up among the
  // differences.
  std::set<int> defined1252;
  for (int byte = 0x80; byte <= 0x9F; ++byte)
    if (byte != 0x81 && byte != 0x8D && byte != 0x8F && byte != 0x90 && byte != 0x9D)
      defined1252.insert(byte);
  EXPECT_EQ(defined1252, differ1252);
  EXPECT_EQ((std::set<int>{0xA4, 0xA6, 0xA8, 0xB4, 0xB8, 0xBC, 0xBD, 0xBE}), differ885915);
}

// Picks the shortest form by the limits 80, 800 and 10000, then puts six bits into each
// continuation byte. U+20AC takes the three-byte form: 20AC >> 12 is 2 and gives E2, the middle
// six bits are 02 and give 82, the last six are 2C and give AC. Surrogates are not refused here,
// so callers have to leave them out.
std::string Utf8Of(char32_t _CodePoint) {
  std::string bytes;
  auto add = [&](unsigned _Byte) { bytes += static_cast<char>(_Byte); };
  if (_CodePoint < 0x80)
    add(_CodePoint);
  else if (_CodePoint < 0x800) {
    // The shift binds tighter than the OR, so no parentheses are needed: for U+00E9 the shift
    // gives 3 and the byte is C3.
    add(0xC0 | _CodePoint >> 6);
    add(0x80 | (_CodePoint & 0x3F));
  } else if (_CodePoint < 0x10000) {
    add(0xE0 | _CodePoint >> 12);
    // Shift first, then mask: without the mask the bits already written to the lead byte would
    // spill into the marker bits of this one.
    add(0x80 | (_CodePoint >> 6 & 0x3F));
    add(0x80 | (_CodePoint & 0x3F));
  } else {
    // U+1F600 has nothing above bit 17, so its lead byte is F0, followed by 9F, 98 and 80. The
    // highest code point, 10FFFF, gives F4.
    add(0xF0 | _CodePoint >> 18);
    add(0x80 | (_CodePoint >> 12 & 0x3F));
    add(0x80 | (_CodePoint >> 6 & 0x3F));
    add(0x80 | (_CodePoint & 0x3F));
  }
  return bytes;
}

// Expects a scalar value: a surrogate would come back as a single unit, which is not valid UTF-16.
std::u16string Utf16Of(char32_t _CodePoint) {
  if (_CodePoint < 0x10000)
    return std::u16string(1, static_cast<char16_t>(_CodePoint));
  // At most FFFFF is left after the subtraction, which is 20 bits, ten for each half of the pair.
  // For U+1F600 the offset is F600: its upper bits are 3D and give D83D, its lower ten are 200 and
  // give DE00.
  const char32_t offset = _CodePoint - 0x10000;
  return {static_cast<char16_t>(0xD800 + (offset >> 10)), static_cast<char16_t>(0xDC00 + (offset & 0x3FF))};
}

// Splits each unit by arithmetic instead of copying memory, so the result does not depend on the
// byte order of the machine. U+20AC becomes AC 20 in little endian and 20 AC in big endian. No
// byte order mark is added; cases that need one put it in front themselves.
std::string BytesOf(const std::u16string& _Units, bool _BigEndian) {
  std::string bytes;
  for (char16_t unit : _Units) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += _BigEndian ? high : low;
    bytes += _BigEndian ? low : high;
  }
  return bytes;
}

// Every scalar value, encoded by the test's own encoders, decodes to itself and is taken for
// UTF-8 by the guess.
TEST(TextEncoding, EveryCodePointDecodesToItselfFromUtf8AndUtf16) {
  for (char32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint) {
    // Surrogates are no scalar values: alone they are ill-formed in UTF-8 and in UTF-16 and decode
    // to U+FFFD, so they could not come back as themselves.
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
      continue;
    const std::u16string units = Utf16Of(codePoint);
    const std::string utf8 = Utf8Of(codePoint);
    // Stops at the first mismatch, since a general mistake would otherwise be reported for more
    // than a million values. The code point is printed in hex.
    ASSERT_EQ(units, Decode(Utf8, utf8)) << std::hex << static_cast<uint32_t>(codePoint);
    ASSERT_EQ(units, Decode(Utf16LE, BytesOf(units, false))) << std::hex << static_cast<uint32_t>(codePoint);
    ASSERT_EQ(units, Decode(Utf16BE, BytesOf(units, true))) << std::hex << static_cast<uint32_t>(codePoint);
    // The bytes are given as the whole text. The loop also passes U+FEFF, whose UTF-8 form EF BB
    // BF is the mark itself, and U+0000, a single NUL that must not be taken for UTF-16.
    ASSERT_EQ(Utf8, DetectEncoding(utf8.data(), static_cast<int64_t>(utf8.size()), true))
        << std::hex << static_cast<uint32_t>(codePoint);
  }
}

// The first bytes of a text, whether they are all of it, and the encoding the guess takes.
struct TGuessCase {
  const char* Name;
  std::string Bytes;
  // With false, a character cut off by the end of Bytes still counts as UTF-8, because the rest
  // may follow. With true the same bytes are ill-formed: "caf\xE9" is guessed as UTF-8 in the
  // first case and as Windows-1252 in the second.
  bool AtEnd;
  TTextEncoding Expected;
};

void ExpectGuesses(const std::vector<TGuessCase>& _Cases) {
  for (const TGuessCase& c : _Cases) {
    SCOPED_TRACE(c.Name);
    // Names are compared so that a failure shows a readable encoding and not the number of an
    // enumerator.
    EXPECT_EQ(EncodingName(c.Expected),
              EncodingName(DetectEncoding(c.Bytes.data(), static_cast<int64_t>(c.Bytes.size()), c.AtEnd)));
  }
}

TEST(TextEncoding, TheGuessTakesTheMarkThenStrictUtf8ThenWindows1252) {
  // A mark wins even when the text after it is not valid UTF-8. Without one, only a cut that could
  // still become a character is forgiven: E2 82 may be completed, but after E0 the next byte must
  // be A0 to BF, so E0 80 is rejected even when more is to come.
  const std::vector<TGuessCase> cases = {
      {"nothing", "", true, Utf8},
      {"ASCII", "plain text\n", true, Utf8},
      {"UTF-8 text", "caf\xC3\xA9\n", true, Utf8},
      {"UTF-8 mark", "\xEF\xBB\xBFplain", true, Utf8},
      {"UTF-8 mark before Latin-1",
       "\xEF\xBB\xBF"
       "caf\xE9 au lait",
       true, Utf8},
      {"LE mark",
       std::string("\xFF\xFE"
                   "a\0",
                   4),
       true, Utf16LE},
      {"LE mark alone", "\xFF\xFE", true, Utf16LE},
      {"BE mark", std::string("\xFE\xFF\0a", 4), true, Utf16BE},
      {"half a mark", "\xEF\xBB", false, Utf8}, // a cut character as far as the bytes go
      {"Latin-1 text", "caf\xE9 cr\xE8me", false, Windows1252},
      {"Latin-1 letter last, more to come", "caf\xE9", false, Utf8},
      {"Latin-1 letter last, end of file", "caf\xE9", true, Windows1252},
      {"cut euro, more to come", "price \xE2\x82", false, Utf8},
      {"cut euro, end of file", "price \xE2\x82", true, Windows1252},
      {"cut four bytes, more to come", "\xF0\x9F\x98", false, Utf8},
      {"start no character has, at the cut", "ok \xE0\x80", false, Windows1252},
      {"surrogate", "\xED\xA0\x80", false, Windows1252},
      {"overlong", "\xC0\xAF", false, Windows1252},
      {"above U+10FFFF", "\xF4\x90\x80\x80", false, Windows1252},
      {"1252 euro", "\x80 5", false, Windows1252},
  };
  ExpectGuesses(cases);
}

// Windows tools write UTF-16 without a mark: in text of ASCII and Latin-1 letters the high byte
// of most units is NUL, and the low byte almost never is.
TEST(TextEncoding, UnmarkedUtf16IsToldByWhereTheNulsOfItsFirstKibLie) {
  const auto le = [](const std::u16string& _Units) { return BytesOf(_Units, false); };
  const auto be = [](const std::u16string& _Units) { return BytesOf(_Units, true); };
  // `_Text` with each '|' a NUL.
  const auto withNuls = [](std::string _Text) {
    // A NUL written in the literal would end the string there, so the bars stand in for it until
    // the string exists.
    std::replace(_Text.begin(), _Text.end(), '|', '\0');
    return _Text;
  };
  const std::u16string log = u"2024-05-01 12:00:00 Service started\r\n2024-05-01 12:00:01 Listening\r\n";
  // 16 units, one of which (U+0100) has a NUL low byte; and the same with two of them.
  const std::u16string oneInSixteen = u"abcdefghijklmno\u0100";
  const std::u16string twoInSixteen = u"abcdefghijklmn\u0100\u0100";
  // The rows for one and two in sixteen mark the limit. U+0100 is 00 01 in little endian, so the
  // first text has 15 NUL high bytes and one NUL low byte and is still taken for UTF-16, while the
  // second has 14 and two and falls back to UTF-8, where NUL is a valid character. The integers
  // fail in the same way: every second unit is all NUL. Cutting the log at 101 bytes leaves 50
  // whole units and half of another.
  const std::vector<TGuessCase> cases = {
      {"ASCII in LE", le(log), true, Utf16LE},
      {"ASCII in BE", be(log), true, Utf16BE},
      {"Latin-1 letters in LE", le(u"caf\u00E9 cr\u00E8me br\u00FBl\u00E9e\n"), true, Utf16LE},
      {"half the units CJK, LE", le(u"ab\u4F60\u597Dcd\u4E16\u754C\n\u3002"), true, Utf16LE},
      {"mostly CJK, LE: too few NULs to tell, the bytes guessed as before", le(u"\u4F60\u597D\u4E16\u754C\u3002a"),
       true, Utf8},
      {"two units", le(u"ab"), true, Utf16LE},
      {"one unit is too little", le(u"a"), true, Utf8},
      {"a last odd byte", le(log) + "x", true, Utf16LE},
      {"cut inside the first KiB, more to come", le(log).substr(0, 101), false, Utf16LE},
      {"one unit in sixteen with a NUL low byte", le(oneInSixteen), true, Utf16LE},
      {"two in sixteen", le(twoInSixteen), true, Utf8},
      {"UTF-8 with a few NULs", withNuls("key|value|other key|other value|\n"), true, Utf8},
      {"NUL-separated UTF-8 fields of one character", withNuls("a|b|cdefgh\n"), true, Utf8},
      {"binary: 32-bit integers", std::string("\x01\0\0\0\x02\0\0\0\x03\0\0\0\x04\0\0\0", 16), true, Utf8},
      {"only NULs", std::string(64, '\0'), true, Utf8},
      {"the pattern after the first KiB", std::string(1024, 'x') + le(log), true, Utf8},
      {"a mark comes first", "\xFE\xFF" + le(log), true, Utf16BE},
  };
  ExpectGuesses(cases);
}

TEST(TextEncoding, AMarkCountsOnlyForItsOwnEncoding) {
  struct TCase {
    TTextEncoding Encoding;
    std::string Bytes;
    // The length of the mark in bytes, or 0 when the bytes do not start with the whole mark of
    // this encoding. The 8-bit encodings have no mark, so there the same bytes are ordinary text.
    int64_t Expected;
  } cases[] = {
      {Utf8, "\xEF\xBB\xBFx", 3},
      {Utf8, "\xEF\xBB", 0},
      {Utf8, "", 0},
      {Utf16LE, "\xFF\xFE", 2},
      {Utf16LE, "\xFE\xFF", 0},
      {Utf16BE, "\xFE\xFF", 2},
      {Utf16BE, "\xFF\xFE", 0},
      {Windows1252, "\xEF\xBB\xBF", 0},
      {Iso8859_1, "\xFF\xFE", 0},
      {Iso8859_15, "\xFE\xFF", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(EncodingName(c.Encoding)) + " " + std::to_string(c.Bytes.size()));
    EXPECT_EQ(c.Expected, BomLength(c.Encoding, c.Bytes.data(), static_cast<int64_t>(c.Bytes.size())));
  }
}

TEST(TextEncoding, EachEncodingHasItsNameAndItsCodeUnit) {
  struct TCase {
    TTextEncoding Encoding;
    const char* Name;
    TCodeUnit Unit;
  } cases[] = {
      {Utf8, "UTF-8", TCodeUnit::Byte},           {Windows1252, "Windows-1252", TCodeUnit::Byte},
      {Iso8859_1, "ISO-8859-1", TCodeUnit::Byte}, {Iso8859_15, "ISO-8859-15", TCodeUnit::Byte},
      {Utf16LE, "UTF-16 LE", TCodeUnit::Utf16LE}, {Utf16BE, "UTF-16 BE", TCodeUnit::Utf16BE},
  };
  // Checked first and fatally, because the loop below indexes both lists with the same counter.
  ASSERT_EQ(std::size(cases), TextEncodings.size());
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The order of TextEncodings is pinned as well: element i has to be row i of the table.
    EXPECT_EQ(cases[i].Encoding, TextEncodings[i]);
    EXPECT_EQ(cases[i].Name, EncodingName(cases[i].Encoding));
    EXPECT_EQ(cases[i].Unit, CodeUnitOf(cases[i].Encoding));
  }
}

// Every scalar value comes out of the UTF-16 encoder as the units the test's own encoder gives,
// in either byte order, each unit starting where its character does.
TEST(TextEncoding, EveryCodePointEncodesToItsUtf16UnitsInEitherByteOrder) {
  std::string bytes;
  std::vector<int64_t> starts;
  for (char32_t codePoint = 0; codePoint <= 0x10FFFF; ++codePoint) {
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
      continue;
    const std::u16string units = Utf16Of(codePoint);
    const std::string utf8 = Utf8Of(codePoint);
    const auto size = static_cast<int64_t>(utf8.size());
    for (const bool bigEndian : {false, true}) {
      // The starts are appended to the list while the bytes are replaced, so without this the
      // entries of earlier calls would stay in front.
      starts.clear();
      EncodeUtf16(utf8, bigEndian ? TCodeUnit::Utf16BE : TCodeUnit::Utf16LE, bytes, &starts);
      ASSERT_EQ(BytesOf(units, bigEndian), bytes) << std::hex << static_cast<uint32_t>(codePoint);
      // One entry for each unit and then the size of the input: U+20AC gives {0, 3}, while both
      // halves of U+1F600 point at its first byte and give {0, 0, 4}.
      ASSERT_EQ((units.size() == 1 ? std::vector<int64_t>{0, size} : std::vector<int64_t>{0, 0, size}), starts)
          << std::hex << static_cast<uint32_t>(codePoint);
    }
  }
}

// Each byte of an 8-bit encoding, decoded to its character, encodes back to itself.
TEST(TextEncoding, EveryByteOfAnEightBitEncodingEncodesBackFromItsCharacter) {
  for (TTextEncoding encoding : {Windows1252, Iso8859_1, Iso8859_15})
    for (int byte = 0; byte < 256; ++byte) {
      const std::string one(1, static_cast<char>(byte));
      std::string utf8;
      // Each of these bytes decodes to a single unit outside the surrogates, so a unit can be
      // passed on as a whole code point without joining pairs.
      for (char16_t unit : Decode(encoding, one))
        AppendUtf8(utf8, unit);
      std::string bytes;
      // True means that every character had a byte of its own. This includes the undefined bytes
      // of Windows-1252, which travel as control characters and come back unchanged.
      EXPECT_TRUE(EncodeSingleBytes(utf8, encoding, bytes)) << EncodingName(encoding) << " " << byte;
      EXPECT_EQ(one, bytes) << EncodingName(encoding) << " " << byte;
    }
}

TEST(TextEncoding, EncodingTellsWhereEachCharacterStartedAndWhatNoEncodingHolds) {
  // Named strings keep the escapes apart from the text around them: a hex escape in a literal
  // swallows every hex digit that follows it.
  const std::string eAcute = "\xC3\xA9", euro = "\xE2\x82\xAC", omega = "\xCE\xA9", grin = "\xF0\x9F\x98\x80";
  struct TCase {
    TTextEncoding Encoding;
    std::string Utf8;
    bool Encoded; // all characters are in the encoding (always for UTF-16)
    std::string Bytes;
    // The offset in Utf8 at which the character behind each byte or unit starts, closed by the
    // size of the input. The first row has characters of one, two and three bytes, hence 0, 1, 3
    // and the end 6.
    std::vector<int64_t> Starts;
  } cases[] = {
      {Windows1252, "a" + eAcute + euro, true, "a\xE9\x80", {0, 1, 3, 6}},
      {Iso8859_15, "a" + euro, true, "a\xA4", {0, 1, 4}},
      {Iso8859_1, "a" + euro, false, "a\x1A", {0, 1, 4}}, // SUB keeps the count of characters
      {Iso8859_15, "a" + omega, false, "a\x1A", {0, 1, 3}},
      {Windows1252, "\xC2\x81", true, "\x81", {0, 2}}, // an undefined byte is its C1 control
      {Windows1252, "\xC3", false, "\x1A", {0, 1}},    // a cut character is no character
      {Windows1252, "", true, "", {0}},
      {Utf8, "a", false, "", {}}, // UTF-8 is no 8-bit encoding
      {Utf16LE, "a" + eAcute, true, std::string("a\0\xE9\0", 4), {0, 1, 3}},
      {Utf16BE, euro, true, "\x20\xAC", {0, 3}},
      {Utf16LE, grin, true, std::string("\x3D\xD8\x00\xDE", 4), {0, 0, 4}},
      {Utf16BE, "\xFF!", true, std::string("\xFF\xFD\0!", 4), {0, 1, 2}},         // U+FFFD, as the decoder gives
      {Utf16BE, "\xE0\x80", true, std::string("\xFF\xFD\xFF\xFD", 4), {0, 1, 2}}, // a cut character: each byte
      {Utf16LE, "", true, "", {0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(EncodingName(c.Encoding)) + " \"" + c.Utf8 + "\"");
    // Both outputs start with leftovers to show that EncodeSingleBytes clears them, even when it
    // refuses the encoding: the Utf8 row expects both to be empty.
    std::string bytes = "left over";
    std::vector<int64_t> starts = {99};
    // The code unit picks the encoder, so the Utf8 row goes to EncodeSingleBytes as well, which
    // has to refuse it.
    const bool utf16 = CodeUnitOf(c.Encoding) != TCodeUnit::Byte;
    if (utf16)
      starts.clear(); // the UTF-16 encoder appends to what its caller has
    // The comma supplies true for UTF-16, where ill-formed input is written as U+FFFD and is not
    // reported as a failure.
    const bool encoded = utf16 ? (EncodeUtf16(c.Utf8, CodeUnitOf(c.Encoding), bytes, &starts), true)
                               : EncodeSingleBytes(c.Utf8, c.Encoding, bytes, &starts);
    EXPECT_EQ(c.Encoded, encoded);
    EXPECT_EQ(c.Bytes, bytes);
    EXPECT_EQ(c.Starts, starts);
  }
}

} // namespace
