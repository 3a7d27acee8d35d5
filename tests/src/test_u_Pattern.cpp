#include "search/u_Pattern.h"

#include <gtest/gtest.h>

namespace {

TEST(Pattern, AnInvalidExpressionGivesTheLibrarysMessageAndOffset) {
  struct TCase {
    const char* Pattern;
    const char* Message;
    int64_t Offset;
  } cases[] = {
      {"ab[0-9", "missing terminating ] for character class", 6}, {"a(b", "missing closing parenthesis", 3},
      {"*a", "quantifier does not follow a repeatable item", 0},  {"a\\", "\\ at end of pattern", 2},
      {"\xC3(", "UTF-8 error: byte 2 top bits not 0x80", 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Pattern);
    const TPatternCheck check = CheckPattern(c.Pattern, {true, false, true});
    EXPECT_FALSE(check.Ok);
    EXPECT_EQ(c.Message, check.Message);
    EXPECT_EQ(c.Offset, check.Offset);
    EXPECT_THROW(TPattern(c.Pattern, {true, false, true}), ERegexError);
  }
  EXPECT_TRUE(CheckPattern("ab[0-9]+cd", {true, false, true}).Ok);
  EXPECT_TRUE(CheckPattern("ab[0-9", {false, false, true}).Ok); // a literal has no syntax
}

std::vector<TFileMatch> Find(const TPattern& _Pattern, const std::string& _Text, TMatchMode _Mode) {
  TPattern::TScratch scratch(_Pattern);
  TLineRun run;
  run.Text = _Text.data();
  run.Length = static_cast<int64_t>(_Text.size());
  run.Offset = 1000;
  std::vector<TFileMatch> matches;
  _Pattern.FindInRun(run, _Mode, scratch, matches);
  return matches;
}

TEST(Pattern, NoMatchSpansALineEnd) {
  const std::string text = "ab\ncd\n";
  EXPECT_TRUE(Find(TPattern("b\nc", {}), text, TMatchMode::EveryMatch).empty());
  EXPECT_TRUE(Find(TPattern("b\\sc", {true, false, true}), text, TMatchMode::EveryMatch).empty());
  EXPECT_TRUE(Find(TPattern("b[^x]c", {true, false, true}), text, TMatchMode::EveryMatch).empty());
  EXPECT_TRUE(Find(TPattern("", {}), text, TMatchMode::EveryMatch).empty());
  // A class that takes LF still matches inside a line.
  const std::vector<TFileMatch> inLine{{1003, 2, true}};
  EXPECT_EQ(inLine, Find(TPattern("c[^x]", {true, false, true}), text, TMatchMode::EveryMatch));
}

TEST(Pattern, TheModesGiveEveryMatchOrTheFirstOfEachLine) {
  const std::string text = "aXaXa\nXX\na";
  const TPattern pattern("a", {});
  const std::vector<TFileMatch> every{{1000, 1, true}, {1002, 1, false}, {1004, 1, false}, {1009, 1, true}};
  const std::vector<TFileMatch> first{{1000, 1, true}, {1009, 1, true}};
  EXPECT_EQ(every, Find(pattern, text, TMatchMode::EveryMatch));
  EXPECT_EQ(first, Find(pattern, text, TMatchMode::FirstPerLine));
  // Empty matches: one at each line's end, and the empty lines count.
  const std::vector<TFileMatch> ends{{1005, 0, true}, {1008, 0, true}, {1010, 0, true}};
  EXPECT_EQ(ends, Find(TPattern("$", {true, false, true}), text, TMatchMode::EveryMatch));
}

TEST(Pattern, ARegexGetsAPrefilterWhenItHoldsAString) {
  EXPECT_EQ("needle", TPattern("needle[0-9]", {true, false, true}).Prefilter());
  EXPECT_EQ("", TPattern("[0-9]+x", {true, false, true}).Prefilter());
  // A literal ignoring case with a letter of other case folds goes through the regex engine.
  EXPECT_TRUE(TPattern("class", {false, true, true}).IsRegex());
  EXPECT_FALSE(TPattern("class", {false, true, false}).IsRegex());
  EXPECT_FALSE(TPattern("NeedLe", {false, true, true}).IsRegex());
}

} // namespace
