#include "search/u_Pattern.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "RandomExpression.h"
#include "text/u_CaseFolding.h"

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
  // Nor is one lost where an atomic group or a possessive quantifier would take the line end and
  // never give it back.
  const std::vector<TFileMatch> beforeEnd{{1001, 1, true}};
  for (const char* expression : {"b(?>[^x]*)$", "b[^x]*+$"})
    EXPECT_EQ(beforeEnd, Find(TPattern(expression, {true, false, true}), "ab\ncx", TMatchMode::EveryMatch))
        << expression;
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
  const struct {
    const char* Expression;
    std::vector<std::string> Prefilter;
  } cases[] = {
      {"needle[0-9]", {"needle"}},
      {"[0-9]+x", {}},
      {"(?:disk|volume) full", {" full"}},
      {"shutdown|restart", {"restart", "shutdown"}},
      {"(?:ab|c)d", {"abd", "cd"}},
      {"abc|d", {}}, // a string of one byte finds too many lines
      {"a(?=b)", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.Prefilter, TPattern(c.Expression, {true, false, true}).Prefilter()) << c.Expression;
  // A literal ignoring case with a letter of other case folds goes through the regex engine.
  EXPECT_TRUE(TPattern("class", {false, true, true}).IsRegex());
  EXPECT_FALSE(TPattern("class", {false, true, false}).IsRegex());
  EXPECT_FALSE(TPattern("NeedLe", {false, true, true}).IsRegex());
}

// The lines of `_Text` (LF between them) that hold a match, by their numbers.
std::vector<int64_t> MatchingLines(const TPattern& _Pattern, const std::string& _Text) {
  std::vector<int64_t> lines;
  for (const TFileMatch& match : Find(_Pattern, _Text, TMatchMode::FirstPerLine))
    lines.push_back(std::count(_Text.begin(), _Text.begin() + (match.Offset - 1000), '\n'));
  return lines;
}

TEST(Pattern, AnAlternationsPrefilterFindsTheLinesOfEveryBranchInEitherCase) {
  const std::string text = "disk full\nnothing here\nVOLUME FULL\nvolume fullness\nshutdown now\nRestart\nDisK fUll";
  const struct {
    const char* Expression;
    bool IgnoreCase;
    std::vector<int64_t> Lines;
  } cases[] = {
      {"(?:disk|volume) full", false, {0, 3}}, {"(?:disk|volume) full", true, {0, 2, 3, 6}},
      {"shutdown|restart", false, {4}},        {"shutdown|restart", true, {4, 5}},
      {"^(?:Restart|nothing)", false, {1, 5}}, {"(?:isk|OLUME) (?:full|FULL)", false, {0, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Expression);
    const TPattern pattern(c.Expression, {true, c.IgnoreCase, true});
    EXPECT_FALSE(pattern.Prefilter().empty());
    EXPECT_EQ(c.Lines, MatchingLines(pattern, text));
  }
  // An 8-bit text folds by its encoding's table, the prefilter too.
  const std::string latin = "DISK FULL \xC9T\xC9\nTape Full\nVOLUME full";
  const TPattern pattern("(?:disk|tape) full \xE9t\xE9|volume",
                         {true, true, false, 1, ByteCaseFolding(TTextEncoding::Windows1252)});
  EXPECT_EQ((std::vector<std::string>{" full ", "volume"}), pattern.Prefilter()); // é is no ASCII letter
  EXPECT_EQ((std::vector<int64_t>{0, 2}), MatchingLines(pattern, latin));
}

// Each line searched alone by the library, as the pattern must find them in a run of lines.
std::vector<TFileMatch> LineByLine(const TRegexMatcher& _Matcher, const std::vector<std::string>& _Lines,
                                   TMatchMode _Mode) {
  TRegexMatcher::TScratch scratch(_Matcher);
  std::vector<TFileMatch> matches;
  int64_t lineStart = 1000;
  for (const std::string& line : _Lines) {
    const auto length = static_cast<int64_t>(line.size());
    for (int64_t at = 0; at <= length;) {
      int64_t start = 0, end = 0;
      if (!_Matcher.Find(line.data(), length, at, false, false, scratch, start, end))
        break;
      matches.push_back({lineStart + start, end - start, at == 0});
      if (_Mode == TMatchMode::FirstPerLine)
        break;
      at = end > start ? end : start + 1;
    }
    lineStart += length + 1;
  }
  return matches;
}

TEST(Pattern, APrefilteredSearchFindsWhatTheExpressionFindsInEachLine) {
  std::mt19937 random(7);
  int prefiltered = 0, severalStrings = 0;
  for (int round = 0; round < 2500; ++round) {
    std::vector<std::string> lines;
    std::string text;
    for (int i = 0; i < 60; ++i) {
      lines.push_back(vandrel_test::TRandomExpression(random).Line());
      text += (i > 0 ? "\n" : "") + lines.back();
    }
    const std::string expression = vandrel_test::TRandomExpression(random).Make();
    const bool ignoreCase = round % 3 == 0;
    SCOPED_TRACE(expression + (ignoreCase ? " ignoring case" : ""));
    std::unique_ptr<TPattern> pattern;
    try {
      pattern = std::make_unique<TPattern>(expression, TPatternOptions{true, ignoreCase, true});
    } catch (const ERegexError&) {
      continue;
    }
    prefiltered += pattern->Prefilter().empty() ? 0 : 1;
    severalStrings += pattern->Prefilter().size() > 1 ? 1 : 0;
    const TRegexMatcher matcher(expression, ignoreCase, true);
    for (TMatchMode mode : {TMatchMode::EveryMatch, TMatchMode::FirstPerLine}) {
      std::vector<TFileMatch> expected, found;
      try {
        expected = LineByLine(matcher, lines, mode);
        found = Find(*pattern, text, mode);
      } catch (const rtl::Exception&) {
        continue; // the library's match limit: such an expression is no search's to judge
      }
      ASSERT_EQ(expected, found);
    }
  }
  // The expressions exercise the prefilter: many have one, a good share of several strings.
  EXPECT_GT(prefiltered, 600);
  EXPECT_GT(severalStrings, 130);
}

// Runs far longer than the prefilter's look at a time, the strings now dense, now far apart, some
// across the places where one look ends and the next begins.
TEST(Pattern, APrefilterOfSeveralStringsFindsEveryMatchingLineOfALongRun) {
  std::mt19937 random(11);
  const char* const fragments[] = {"error 5", "warn 7", "ERROR 5", "cd", "ef", "gh", "abef"};
  for (int round = 0; round < 12; ++round) {
    std::vector<std::string> lines;
    std::string text;
    // Each stretch of lines draws on a few fragments, or on none.
    while (text.size() < 300000) {
      const unsigned mask = random() % 128 & (random() % 3 == 0 ? 0 : 127);
      for (int n = 1 + static_cast<int>(random() % 400); n > 0; --n) {
        std::string line(random() % 300, 'x');
        for (unsigned f = 0; f < 7; ++f)
          if ((mask >> f & 1) != 0 && random() % 8 == 0)
            line.insert(random() % (line.size() + 1), fragments[f]);
        lines.push_back(line);
        text += (text.empty() && lines.size() == 1 ? "" : "\n") + line;
      }
    }
    for (const char* expression :
         {"error 5|warn 7", "(?:ab|cd)ef|gh", "(?:error|warn) [57]|cdx", "(?:error 5|warn 7)(?>[^x]*)$"}) {
      for (bool ignoreCase : {false, true}) {
        SCOPED_TRACE(std::string(expression) + (ignoreCase ? " ignoring case" : ""));
        const TPattern pattern(expression, {true, ignoreCase, true});
        ASSERT_GT(pattern.Prefilter().size(), 1u);
        const TRegexMatcher matcher(expression, ignoreCase, true);
        for (TMatchMode mode : {TMatchMode::EveryMatch, TMatchMode::FirstPerLine})
          ASSERT_EQ(LineByLine(matcher, lines, mode), Find(pattern, text, mode));
      }
    }
  }
}

TEST(Pattern, APrefilterThatFindsEveryLineLosesNone) {
  for (const char* expression : {"warn 7|error 5", "(?>warn 7|error 5)"}) {
    SCOPED_TRACE(expression);
    const TPattern pattern(expression, {true, false, true});
    ASSERT_FALSE(pattern.Prefilter().empty());
    std::string text;
    std::vector<TFileMatch> expected;
    for (int64_t line = 0; line < 500; ++line) {
      const bool warnFirst = line % 2 == 0;
      text += warnFirst ? "warn 7 x error 5\n" : "error 5 x warn 7\n";
      expected.push_back({1000 + line * 17, warnFirst ? 6 : 7, true});
      expected.push_back({1000 + line * 17 + (warnFirst ? 9 : 10), warnFirst ? 7 : 6, false});
    }
    EXPECT_EQ(expected, Find(pattern, text, TMatchMode::EveryMatch));
  }
}

// One string early, the other at each offset of a long run in turn: wherever a look for it ends,
// it is found across that end.
TEST(Pattern, APrefilterFindsAStringAtEveryOffsetOfALongRun) {
  const TPattern pattern("warn 7|error 5", {true, false, true});
  ASSERT_EQ((std::vector<std::string>{"error 5", "warn 7"}), pattern.Prefilter());
  std::string text = "warn 7\n" + std::string(70000, 'x');
  const std::vector<TFileMatch> first{{1000, 6, true}};
  for (size_t at = 7; at + 7 <= text.size(); at += 5) {
    text.replace(at, 7, "error 5");
    std::vector<TFileMatch> expected = first;
    expected.push_back({1000 + static_cast<int64_t>(at), 7, true});
    ASSERT_EQ(expected, Find(pattern, text, TMatchMode::EveryMatch)) << at;
    text.replace(at, 7, "xxxxxxx");
  }
}

} // namespace
