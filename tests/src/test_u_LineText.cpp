#include "text/u_LineText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LineText, EachEncodingGivesTheCharactersShownAsUtf8) {
  struct TCase {
    const char* Name;
    TTextEncoding Encoding;
    std::string Bytes;
    bool FirstLine;
    std::string Expected;
  } cases[] = {
      {"ASCII as it is", TTextEncoding::Utf8, "plain text\t1", false, "plain text\t1"},
      {"UTF-8 as it is", TTextEncoding::Utf8, "caf\xC3\xA9 \xF0\x9F\x98\x80", false, "caf\xC3\xA9 \xF0\x9F\x98\x80"},
      {"UTF-8, a bad byte", TTextEncoding::Utf8, "caf\xE9!", false, "caf\xEF\xBF\xBD!"},
      {"UTF-8 mark of line 0", TTextEncoding::Utf8, "\xEF\xBB\xBFhead", true, "head"},
      {"UTF-8 mark elsewhere is a character", TTextEncoding::Utf8, "\xEF\xBB\xBFx", false, "\xEF\xBB\xBFx"},
      {"Latin-1 as Windows-1252", TTextEncoding::Windows1252, "caf\xE9 cr\xE8me \x80", false,
       "caf\xC3\xA9 cr\xC3\xA8me \xE2\x82\xAC"},
      {"ISO-8859-1", TTextEncoding::Iso8859_1, "\xE9\x80", false, "\xC3\xA9\xC2\x80"},
      {"ISO-8859-15 euro", TTextEncoding::Iso8859_15, "\xA4", false, "\xE2\x82\xAC"},
      {"UTF-16 LE with its mark", TTextEncoding::Utf16LE, std::string("\xFF\xFEh\0\xE9\0", 6), true, "h\xC3\xA9"},
      {"UTF-16 BE pair", TTextEncoding::Utf16BE, std::string("\xD8\x3D\xDE\x00", 4), false, "\xF0\x9F\x98\x80"},
      {"UTF-16 LE odd last byte", TTextEncoding::Utf16LE, std::string("a\0b", 3), false, "a\xEF\xBF\xBD"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Expected, LineTextUtf8(c.Encoding, c.Bytes, c.FirstLine));
  }
}

TEST(LineText, UnpairedSurrogatesBecomeReplacementCharacters) {
  EXPECT_EQ("\xEF\xBF\xBD"
            "a\xEF\xBF\xBD",
            Utf16ToUtf8(u"\xDC00"
                        u"a\xD800"));
  EXPECT_EQ("\xF4\x8F\xBF\xBF", Utf16ToUtf8(u"\U0010FFFF"));
}

} // namespace
