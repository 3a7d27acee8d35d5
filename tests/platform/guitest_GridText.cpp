#include "gui/GridText.h"

#include <string>

#include <gtest/gtest.h>

using gui::MaxShownBytes;
using gui::ShownText;
using gui::TShownPart;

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
  for (size_t at : {MaxShownBytes - 1, text.size() - MaxShownBytes - 1, (text.size() - MaxShownBytes) / 2})
    text.replace(at, 2, "\xC3\xA9");
  QString start = ShownText(text, TShownPart::spStart);
  QString end = ShownText(text, TShownPart::spEnd);
  QString middle = ShownText(text, TShownPart::spMiddle);
  for (const QString* shown : {&start, &end, &middle}) {
    EXPECT_LE(shown->size(), static_cast<qsizetype>(MaxShownBytes));
    EXPECT_GT(shown->size(), static_cast<qsizetype>(MaxShownBytes) - 4);
    EXPECT_FALSE(shown->contains(QChar(0xFFFD))) << "cuts fall between characters";
  }
  EXPECT_TRUE(start.startsWith('<'));
  EXPECT_TRUE(end.endsWith('>'));
  EXPECT_FALSE(middle.contains('<') || middle.contains('>'));
}
