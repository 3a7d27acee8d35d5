/*
 * Checks how the options asked for at an opening are merged with those kept from before.
 */
#include "document/u_OpenOptions.h"

#include <gtest/gtest.h>

namespace {

TOpenOptions Options(int64_t _Line, bool _AtEnd, const std::string& _Pattern, bool _Follow,
                     std::optional<TTextEncoding> _Encoding) {
  TOpenOptions options;
  options.Line = _Line;
  options.AtEnd = _AtEnd;
  options.Pattern = _Pattern;
  options.Follow = _Follow;
  options.Encoding = _Encoding;
  return options;
}

TEST(OpenOptionsTest, APlaceAskedForWinsOverTheOneKeptAndTheEncodingIsChosenOnItsOwn) {
  // The kept options follow and hold a line and an encoding, so each row shows which of them
  // survive.
  const TOpenOptions kept = Options(500, false, "", true, TTextEncoding::Utf16LE);
  const struct {
    const char* Name;
    TOpenOptions Asked;
    int64_t Line;
    bool AtEnd;
    std::string Pattern;
    bool Follow;
    std::optional<TTextEncoding> Encoding;
  } cases[] = {
      {"nothing asked", Options(0, false, "", false, std::nullopt), 500, false, "", true, TTextEncoding::Utf16LE},
      {"a line", Options(7, false, "", false, std::nullopt), 7, false, "", false, TTextEncoding::Utf16LE},
      {"the end", Options(0, true, "", false, std::nullopt), 0, true, "", false, TTextEncoding::Utf16LE},
      {"a pattern", Options(0, false, "x", false, std::nullopt), 0, false, "x", false, TTextEncoding::Utf16LE},
      {"following", Options(0, false, "", true, std::nullopt), 0, false, "", true, TTextEncoding::Utf16LE},
      {"an encoding alone", Options(0, false, "", false, TTextEncoding::Iso8859_1), 500, false, "", true,
       TTextEncoding::Iso8859_1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TOpenOptions shown = WithKept(c.Asked, kept);
    EXPECT_EQ(c.Line, shown.Line);
    EXPECT_EQ(c.AtEnd, shown.AtEnd);
    EXPECT_EQ(c.Pattern, shown.Pattern);
    EXPECT_EQ(c.Follow, shown.Follow);
    EXPECT_EQ(c.Encoding, shown.Encoding);
  }
}

} // namespace
