/*
 * Checks ShownText, which turns raw bytes into the QString a user sees, in its plain form and in
 * two forms that also fill a vector: where given byte offsets land, and which runs are control
 * pictures. The case tables ask for the start of the text; the long texts cover its end and middle
 * too. Both vector forms must return the same text as the plain one, so positions and runs are
 * indexes into that text.
 */
#include "gui/GridText.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

using gui::MaxShownBytes;
using gui::ShownText;
using gui::TShownPart;

// The expected strings assume a UTF-8 locale. A control byte shows as U+2400 plus its value, so
// ESC (0x1B) becomes U+241B. A TAB fills up to the next multiple of 8 columns: after "a" it gives
// 7 spaces, after 8 letters a full 8.
TEST(GridText, DecodesTheLocaleCharsetAndShowsControlBytes) {
  struct TCase {
    std::string Bytes;
    QString Shown;
  } cases[] = {
      {"plain", "plain"},
      {"gr\xC3\xBC\xC3\x9F", QString::fromUtf8("gr\xC3\xBC\xC3\x9F")},
      {"a\xFF"
       "b",
       QString("a") + QChar(0xFFFD) + "b"},                         // an invalid byte does not cut the text
      {"\xE2\x82", QString(2, QChar(0xFFFD))},                      // a cut sequence at the end
      {std::string("a\0b", 3), QString("a") + QChar(0x2400) + "b"}, // NUL does not end it
      {"a\tb", "a       b"},
      {"abcdefgh\tc", "abcdefgh        c"},
      {"\x1b[0m", QString(QChar(0x241B)) + "[0m"},
      {"", ""},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(ShownText(c.Bytes, TShownPart::spStart), c.Shown) << c.Bytes;
}

TEST(GridText, LongTextsKeepTheirVisiblePartOnly) {
  // "<" + 5 MB of 'x' with two-byte characters near the cut points + ">".
  std::string text = "<" + std::string(5'000'000, 'x') + ">";
  // Each replacement swaps two bytes for two, so text.size() and the cut points computed from it
  // stay the same. The first character straddles the end of the start part, the second the
  // beginning of the end part.
  for (size_t at : {MaxShownBytes - 1, text.size() - MaxShownBytes - 1, (text.size() - MaxShownBytes) / 2})
    text.replace(at, 2, "\xC3\xA9");
  QString start = ShownText(text, TShownPart::spStart);
  QString end = ShownText(text, TShownPart::spEnd);
  QString middle = ShownText(text, TShownPart::spMiddle);
  for (const QString* shown : {&start, &end, &middle}) {
    EXPECT_LE(shown->size(), static_cast<qsizetype>(MaxShownBytes));
    // QString counts UTF-16 units, so a two-byte character takes two bytes of the limit but adds
    // one to the size; a character left out at a cut shortens it too.
    EXPECT_GT(shown->size(), static_cast<qsizetype>(MaxShownBytes) - 4);
    EXPECT_FALSE(shown->contains(QChar(0xFFFD))) << "cuts fall between characters";
  }
  EXPECT_TRUE(start.startsWith('<'));
  EXPECT_TRUE(end.endsWith('>'));
  EXPECT_FALSE(middle.contains('<') || middle.contains('>'));
}

// A position is an index into the shown text. In "a\tbc" the TAB covers positions 1 to 7, so byte
// 2 lands at 8; an offset past the end gives the length of the text.
TEST(GridText, OffsetsFallWhereTheirBytesShow) {
  struct TCase {
    const char* Name;
    std::string Bytes;
    std::vector<size_t> Offsets;
    std::vector<qsizetype> Positions;
  } cases[] = {
      {"plain", "find me", {0, 5, 7}, {0, 5, 7}},
      {"two-byte characters count once", "\xC3\xA9t\xC3\xA9", {2, 3, 5}, {1, 2, 3}},
      {"after a TAB", "a\tbc", {1, 2, 3}, {1, 8, 9}},
      {"a control byte is one symbol", std::string("\0x", 2), {1, 2}, {1, 2}},
      {"past the end", "ab", {1, 9}, {1, 2}},
      {"none", "ab", {}, {}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<qsizetype> positions;
    EXPECT_EQ(ShownText(c.Bytes, TShownPart::spStart), ShownText(c.Bytes, TShownPart::spStart, c.Offsets, positions));
    EXPECT_EQ(c.Positions, positions);
  }
  // In the end of a long text: offsets before the part shown give its start.
  const std::string text = std::string(MaxShownBytes, 'a') + "xyz";
  std::vector<qsizetype> positions;
  // The text has MaxShownBytes + 3 bytes, so the end part starts at byte 3: offset 1 is clamped to
  // 0 and offset MaxShownBytes moves down by 3.
  const QString shown = ShownText(text, TShownPart::spEnd, {1, MaxShownBytes, MaxShownBytes + 3}, positions);
  EXPECT_EQ((std::vector<qsizetype>{0, static_cast<qsizetype>(MaxShownBytes) - 3, shown.size()}), positions);
}

// A run is a start and a length in the shown text. Neighbouring control bytes share one run, DEL
// counts as a control byte, and the spaces of a TAB are not marked. A U+240D that the text itself
// contains looks like a shown CR but gets no mark.
TEST(GridText, ControlPicturesOfBytesAreMarksAndTheTextsOwnAreNot) {
  struct TCase {
    const char* Name;
    std::string Bytes;
    std::vector<gui::TShownRun> Marks;
  } cases[] = {
      {"plain", "plain", {}},
      {"a lone CR", "10%\r55%", {{3, 1}}},
      {"runs join",
       "a\r\r\x1b"
       "b\x7f",
       {{1, 3}, {5, 1}}},
      {"after a TAB", "\t\r", {{8, 1}}},
      {"after a two-byte character", "\xC3\xA9\r", {{1, 1}}},
      {"U+240D in the text", "\xE2\x90\x8D\r", {{1, 1}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The vector starts with a stale run to prove that the call replaces the contents instead of
    // appending to them.
    std::vector<gui::TShownRun> marks{{9, 9}};
    EXPECT_EQ(ShownText(c.Bytes, TShownPart::spStart), ShownText(c.Bytes, TShownPart::spStart, marks));
    EXPECT_EQ(c.Marks, marks);
  }
}
