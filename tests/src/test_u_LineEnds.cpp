#include "text/u_LineEnds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "TempDir.h"
#include "u_jxFile.h"

using vandrel_test::TempDir;
using vandrel_test::WriteFile;

namespace {

constexpr size_t None = std::string_view::npos;

// `_Ascii` in code units of `_Unit`: each character one unit, in the unit's byte order.
std::string InUnits(const std::string& _Ascii, TCodeUnit _Unit) {
  std::string bytes;
  for (char c : _Ascii) {
    if (_Unit == TCodeUnit::Utf16BE)
      bytes += '\0';
    bytes += c;
    if (_Unit == TCodeUnit::Utf16LE)
      bytes += '\0';
  }
  return bytes;
}

std::string UnitName(TCodeUnit _Unit) {
  return _Unit == TCodeUnit::Byte ? "bytes" : _Unit == TCodeUnit::Utf16LE ? "UTF-16 LE" : "UTF-16 BE";
}

TEST(LineEnds, ALineEndsAtItsFirstLfLessACrRightBeforeItInEveryCodeUnit) {
  // Positions and lengths count characters: one unit each.
  struct TCase {
    std::string Text;
    size_t Lf;
    size_t TextLength;
  } cases[] = {
      {"", None, 0},      // nothing: an empty last line
      {"abc", None, 3},   // a last line without LF
      {"abc\n", 3, 3},    // LF
      {"abc\r\n", 4, 3},  // CR LF
      {"\n", 0, 0},       // an empty line
      {"\r\n", 1, 0},     // an empty line ended by CR LF
      {"ab\rc\n", 4, 4},  // a lone CR is text
      {"abc\r", None, 4}, // so is a CR that ends the bytes
      {"\r", None, 1},
      {"a\r\r\n", 3, 2},                // only the CR right before the LF belongs to the end
      {"a\nb\r\n", 1, 1},               // the first LF ends the line
      {"a\n\r\nb", 1, 1},               // a CR after the LF starts the next line
      {std::string("a\0b\n", 4), 3, 3}, // NUL is text
  };
  for (TCodeUnit unit : {TCodeUnit::Byte, TCodeUnit::Utf16LE, TCodeUnit::Utf16BE})
    for (const TCase& c : cases) {
      SCOPED_TRACE(UnitName(unit) + ": \"" + c.Text + "\"");
      const auto width = static_cast<size_t>(CodeUnitBytes(unit));
      const std::string bytes = InUnits(c.Text, unit);
      EXPECT_EQ(c.Lf == None ? None : c.Lf * width, FindLineEnd(bytes, unit));
      EXPECT_EQ(c.TextLength * width, LineTextBytes(bytes, unit));
    }
}

TEST(LineEnds, InUtf16OnlyAWholeLfUnitOfTheFilesByteOrderEndsALine) {
  struct TCase {
    TCodeUnit Unit;
    std::string Bytes;
    size_t Lf;
    size_t TextLength;
  } cases[] = {
      {TCodeUnit::Utf16LE,
       std::string("\n\x01"
                   "a\0",
                   4),
       None, 4},                                                  // U+010A holds a 0A byte
      {TCodeUnit::Utf16BE, std::string("\x01\n\0a", 4), None, 4}, // so it does in BE
      {TCodeUnit::Utf16LE, std::string("\0\n\0a", 4), None, 4},   // the BE LF in an LE text
      {TCodeUnit::Utf16BE, std::string("\n\0a\0", 4), None, 4},   // the LE LF in a BE text
      {TCodeUnit::Utf16LE, std::string("a\n\0b\0", 5), None, 5},  // an 0A byte at an odd offset
      {TCodeUnit::Utf16LE, std::string("ab\n", 3), None, 3},      // an LF byte cut by the end
      {TCodeUnit::Utf16BE, std::string("\0a\0", 3), None, 3},
      {TCodeUnit::Utf16LE, std::string("\0\r\n\0", 4), 2, 2}, // a CR of the other order is text
      {TCodeUnit::Utf16BE, std::string("\r\0\0\n", 4), 2, 2},
      {TCodeUnit::Utf16LE, std::string("\r\x01\n\0", 4), 2, 2}, // so is U+010D
      {TCodeUnit::Byte, std::string("\n\x01", 2), 0, 0},        // in bytes any 0A is an LF
      {TCodeUnit::Byte, std::string("\0\n", 2), 1, 1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(UnitName(c.Unit) + ", " + std::to_string(c.Bytes.size()) + " bytes");
    EXPECT_EQ(c.Lf, FindLineEnd(c.Bytes, c.Unit));
    EXPECT_EQ(c.TextLength, LineTextBytes(c.Bytes, c.Unit));
    EXPECT_EQ(c.Lf == 0, IsLineEnd(c.Bytes.data(), c.Unit));
  }
}

TEST(LineEnds, OnlyAnLfUnitOfTheFilesUnitEndsALineBeforeAnOffsetInAFile) {
  struct TCase {
    TCodeUnit Unit;
    std::string Bytes;
    int64_t Offset;
    bool Expected;
  } cases[] = {
      {TCodeUnit::Byte, "a\nb", 2, true},
      {TCodeUnit::Byte, "a\nb", 1, false},
      {TCodeUnit::Byte, "\nb", 0, false},
      {TCodeUnit::Byte, "a\n", 3, false},
      {TCodeUnit::Utf16LE, std::string("a\0\n\0b\0", 6), 4, true},
      {TCodeUnit::Utf16LE, std::string("a\0\n\0b\0", 6), 3, false},
      {TCodeUnit::Utf16LE, std::string("\n\0", 2), 0, false},
      {TCodeUnit::Utf16LE, std::string("\n\x01\n\0", 4), 2, false},
      {TCodeUnit::Utf16LE, std::string("\n\x01\n\0", 4), 4, true},
      {TCodeUnit::Utf16LE, std::string("\0\n\0a", 4), 2, false},
      {TCodeUnit::Utf16LE, std::string("a\0\n\0", 4), 6, false},
      {TCodeUnit::Utf16BE, std::string("\0a\0\n", 4), 4, true},
      {TCodeUnit::Utf16BE, std::string("\x01\n\0\n", 4), 2, false},
      {TCodeUnit::Utf16BE, std::string("\n\0a\0", 4), 2, false},
      {TCodeUnit::Utf16BE, std::string("a\0\n\0", 4), 3, false},
      {TCodeUnit::Utf16LE, std::string("a\n\0b", 4), 3, false},
  };
  TempDir dir;
  const std::string name = dir.file("text.txt");
  for (const TCase& c : cases) {
    SCOPED_TRACE(UnitName(c.Unit) + " at " + std::to_string(c.Offset));
    WriteFile(name, c.Bytes);
    TjxFile text(name);
    text.OpenReadonly();
    EXPECT_EQ(c.Expected, IsLfBefore(text, c.Offset, c.Unit));
  }
}

TEST(LineFeeds, EveryLfByteIsCountedAtAnyLengthAndStartAndNoOtherByteIs) {
  // Bytes next to LF's bit pattern (0x0A with the high bit, 0x0B, 0x08, 0x00, 0xFF) among the
  // LFs, LFs alone and none: each length up to past the short span, a vector and a word on, and
  // past the 255 vectors a byte lane counts at most (8 KiB of LFs), at each start within a word.
  std::mt19937_64 random(11);
  const struct {
    const char* Name;
    std::string Alphabet;
  } cases[] = {
      {"mixed", std::string("\n\x8A\x0B\x08\x00\xFF\x0A a", 8)},
      {"only LFs", "\n"},
      {"no LF", std::string("\x8A\x0B\x00\xFF\x09\x0E", 6)},
      {"LF rare", std::string(200, 'x') + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string bytes(9000, '\0');
    for (char& byte : bytes)
      byte = c.Alphabet[random() % c.Alphabet.size()];
    for (size_t start = 0; start < 8; ++start)
      for (size_t length = 0; start + length <= bytes.size(); length += length < 80 ? 1 : length < 1100 ? 7 : 251) {
        const auto expected = std::count(bytes.begin() + static_cast<ptrdiff_t>(start),
                                         bytes.begin() + static_cast<ptrdiff_t>(start + length), '\n');
        ASSERT_EQ(expected, CountLineFeeds(bytes.data() + start, static_cast<int64_t>(length)))
            << "start " << start << " length " << length;
      }
  }
}

} // namespace
