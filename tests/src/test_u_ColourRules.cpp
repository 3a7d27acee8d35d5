/*
 * Tests the rules that choose a colour for a line of text, and the arithmetic that keeps those
 * colours readable. A set is built from a list of rules, and Match returns the first enabled one
 * in list order whose pattern fits the line, or null. ShownColourRules turns the user's set into
 * the one displayed: it appends rules for log levels when asked and adapts colours to the base and
 * text colours it is given. The contrast tests start with the ratio itself, go on to single
 * colours and end with whole sets.
 */
#include "document/u_ColourRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr TRgb White{255, 255, 255};
constexpr TRgb Black{0, 0, 0};
constexpr TRgb NearBlack{0x1E, 0x1E, 0x1E};
constexpr TRgb Red{255, 0, 0};

// The braces passed as `_Pattern` hold the text, whether it is a regular expression, and whether
// case must match. Every rule made here has the same red foreground, so the tests tell rules apart
// by name.
TColourRule Rule(const std::string& _Name, TFindRequest _Pattern, bool _Enabled = true) {
  return {_Name, std::move(_Pattern), Red, std::nullopt, false, _Enabled};
}

// The name of the rule a line gets, "" for none.
std::string MatchedName(const TColourRules& _Rules, std::string_view _Line) {
  const TColourRule* rule = _Rules.Match(_Line);
  return rule != nullptr ? rule->Name : std::string();
}

struct TMatchCase {
  std::string Line;
  std::string Rule; // the name of the rule the line gets, "" for none
};

TEST(ColourRules, TheFirstEnabledRuleThatMatchesTheLineDecides) {
  const TColourRules rules({
      Rule("off", {"disk", false, false}, false),
      Rule("literal", {"disk full", false, false}),
      Rule("case", {"Disk", false, true}),
      Rule("regex", {"^\\d+ (?:disk|tape)", true, false}),
      Rule("caseless regex", {"vol[0-9]", true, false}),
      Rule("anywhere", {"o", false, true}),
  });
  const TMatchCase cases[] = {
      {"disk only", "anywhere"},            // the disabled rule is passed over
      {"the DISK FULL again", "literal"},   // a literal ignoring case
      {"Disk slow, disk full", "literal"},  // the earlier rule wins wherever it matches
      {"Disk slow", "case"},                // matching case
      {"DISK slow", "anywhere"},            // "Disk" must match case
      {"12 TAPE mounted", "regex"},         // an expression ignoring case, at the start
      {"mounted 12 tape", "anywhere"},      // ^ is the start of the line only
      {"VOL7 at 90%", "caseless regex"},    // [0-9] after a caseless vol
      {"quiet line", ""},                   // no o, no rule
      {"", ""},                             // an empty line
      {"caf\xC3\xA9 DISK FULL", "literal"}, // UTF-8 before the match
      {"NOTHING HERE", ""},                 // the only O is upper case
  };
  for (const TMatchCase& c : cases)
    EXPECT_EQ(c.Rule, MatchedName(rules, c.Line)) << c.Line;
  // A set without rules matches nothing and gives null.
  EXPECT_EQ(nullptr, TColourRules().Match("any line"));
}

TEST(ColourRules, AnAlternationMatchesWhereverOneOfItsBranchesDoes) {
  // The branches' strings are looked for before the expression runs: a bar inside brackets,
  // groups or an escape is no branch's end, and what the reading cannot be sure of is left to
  // the expression alone.
  struct TCase {
    std::string Expression;
    bool MatchCase;
    std::string Line;
    bool Matches;
  } const cases[] = {
      {"shutdown|restart", false, "service RESTART now", true},
      {"shutdown|restart", false, "shut down and start", false},
      {"shutdown|restart", true, "RESTART", false},
      {"ab\\|cd", false, "ab|cd", true}, // an escaped bar
      {"ab\\|cd", false, "cd", false},
      {"x[|]y|zz", false, "x|y", true}, // a bar in brackets
      {"x[]|]y|zz", false, "x]y", true},
      {"x[[:alpha:]|]y|zz", false, "x|y", true},
      {"(ab|cd)ef|gh", false, "cdef", true}, // a bar in a group
      {"(ab|cd)ef|gh", false, "xgh", true},
      {"(?:ab|cd)ef|gh", false, "abef", true},
      {"(?i)ab|cd", true, "CD", true}, // the option reaches the second branch
      {"ab(?i)|cd", true, "AB", false},
      {"a(?=b)|cd", false, "ab", true},
      {"ab|c", false, "xc", true},      // a branch of one character
      {"ab|", false, "anything", true}, // an empty branch matches every line
      {"\\Qa|b\\E|cd", false, "a|b", true},
      {"\\Qa|b\\E|cd", false, "a", false},
      {"ERROR|FATAL|CRIT(ICAL)?", true, "[CRITICAL]", true},
      {"ERROR|FATAL|CRIT(ICAL)?", true, "fatal", false},
      {"caf\xC3\xA9|th\xC3\xA9", false, "un TH\xC3\x89", true}, // beyond ASCII, ignoring case
  };
  for (const TCase& c : cases) {
    // Each pattern is an expression here, and MatchCase is only its starting state. A (?i) inside
    // changes that from its own place onwards, so "(?i)ab|cd" finds "CD" while "ab(?i)|cd" does
    // not find "AB".
    const TColourRules rules({Rule("r", {c.Expression, true, c.MatchCase})});
    EXPECT_EQ(c.Matches, rules.Match(c.Line) != nullptr) << c.Expression << " in " << c.Line;
    // The copy must give the same answer as the set it was made from. It lives until the end of
    // this statement, so the pointer is only compared with null and not kept.
    EXPECT_EQ(c.Matches, TColourRules(rules).Match(c.Line) != nullptr) << "a copy: " << c.Expression;
  }
}

TEST(ColourRules, ARefusedOrEmptyPatternMatchesNothingAndSaysWhy) {
  const TColourRules rules({
      Rule("bad regex", {"(unclosed", true, false}),
      Rule("empty", {"", false, false}),
      Rule("empty regex", {"", true, false}),
      Rule("good", {"unclosed", false, false}),
  });
  // The three refused rules ahead are passed over and do not stop the search, so the fourth, a
  // literal, still gets the line.
  EXPECT_EQ("good", MatchedName(rules, "(unclosed"));
  // "(unclosed" has nine characters, so the error is reported at its end, where the closing
  // bracket is missed.
  EXPECT_NE(std::string::npos, rules.Refusal(0).find("at offset 9")) << rules.Refusal(0);
  EXPECT_EQ(ColourRuleRefusal({"(unclosed", true, false}), rules.Refusal(0));
  EXPECT_EQ("The pattern is empty", rules.Refusal(1));
  // As an expression, an empty pattern would fit every line and hide all the rules after it, so it
  // is refused like an empty literal.
  EXPECT_EQ("The pattern is empty", rules.Refusal(2));
  EXPECT_EQ("", rules.Refusal(3));
  EXPECT_EQ("", rules.Refusal(4)); // no such rule
  EXPECT_EQ("", ColourRuleRefusal({"(closed)", true, false}));
}

TEST(ColourRules, CopiesMatchAsTheOriginalDoesAndKeepTheirRules) {
  TColourRules original({Rule("a", {"alpha", false, false}), Rule("b", {"b.t", true, false})});
  ASSERT_EQ("b", MatchedName(original, "a bit")); // the original's scratch is made
  const TColourRules copy = original;
  TColourRules assigned;
  assigned = copy;
  // Replacing the original after copying shows that neither copy depends on its rules or its
  // compiled patterns.
  original = TColourRules({Rule("c", {"gamma", false, false})});
  // The cast gives both pointers the same const type, which the braced list needs to deduce its
  // element type.
  for (const TColourRules* rules : {&copy, static_cast<const TColourRules*>(&assigned)}) {
    EXPECT_EQ(2, rules->Count());
    // Both rules fit this line, so the answer also shows that the copy kept their order.
    EXPECT_EQ("a", MatchedName(*rules, "ALPHA and a bit"));
    EXPECT_EQ("b", MatchedName(*rules, "a bat"));
    EXPECT_EQ("", MatchedName(*rules, "gamma"));
  }
  EXPECT_EQ("c", MatchedName(original, "gamma"));
  // Match returns a pointer to the set's own element, not to a copy of the rule, so the pointer
  // must not outlive the set or a change of its rules.
  EXPECT_EQ(&original.Rules()[0], original.Match("gamma"));
}

// A level counts as a whole word in upper case, or in any case as the value of a level key. An
// underscore belongs to the word, so MY_ERROR is no match, and "level=errors" fails because the
// value goes on after "error".
TEST(ColourRules, LogLevelsColourTheirLinesAsLogsWriteThem) {
  const TColourRules levels = ShownColourRules(TColourRules(), true, White, Black);
  const std::string errors = "Errors", warnings = "Warnings", debug = "Debug and trace";
  const TMatchCase cases[] = {
      {"2024-03-01 12:00:00.123 ERROR [db] connection lost", errors},
      {"2024-03-01 12:00:00 [FATAL] out of memory", errors},
      {"kernel: CRIT: disk on fire", errors},
      {"CRITICAL failure", errors},
      {"12:00:00 WARN pool nearly empty", warnings},
      {"12:00:00 WARNING: pool nearly empty", warnings},
      {"12:00:00 DEBUG: cache hit", debug},
      {"<TRACE> entering parse()", debug},
      {"12:00:00 INFO all well", ""},
      {"12:00:00 INFO 0 errors, no error found", ""},  // lower case words in a message
      {"12:00:00 INFO Error handling enabled", ""},    // nor capitalised
      {"12:00:00 INFO ERRORS_TOTAL=0 WARNINGS=3", ""}, // not whole words
      {"12:00:00 INFO MY_ERROR count", ""},
      {"time=12:00 level=error msg=\"lost\"", errors},
      {"{\"level\":\"warn\",\"msg\":\"slow\"}", warnings},
      {"Level = Debug", debug},
      {"LEVEL: Fatal", errors},
      {"level=trace", debug},
      {"level=errors", ""},
      {"12:00:00 WARN then ERROR", errors}, // the more severe wins, wherever it stands
      {"12:00:00 DEBUG then WARN", warnings},
  };
  for (const TMatchCase& c : cases)
    EXPECT_EQ(c.Rule, MatchedName(levels, c.Line)) << c.Line;
  // With the levels off and no rules of the user, nothing is left to show.
  EXPECT_EQ(0, ShownColourRules(TColourRules(), false, White, Black).Count()) << "switched off";
}

TEST(ColourRules, TheUsersRulesComeBeforeTheLevelsAndKeepTheirOrder) {
  const TColourRules user({Rule("mine", {"db", false, false}), Rule("second", {"pool", false, false})});
  const TColourRules shown = ShownColourRules(user, true, White, Black);
  ASSERT_EQ(2 + static_cast<int64_t>(LevelColourRules(White).size()), shown.Count());
  // The line also fits the errors rule, but the user's rules stand first, so "mine" gets it.
  EXPECT_EQ("mine", MatchedName(shown, "ERROR [db] lost"));
  EXPECT_EQ("second", MatchedName(shown, "ERROR pool"));
  EXPECT_EQ("Errors", MatchedName(shown, "ERROR elsewhere"));
  EXPECT_EQ(2, ShownColourRules(user, false, White, Black).Count());
}

// The ratio is the lighter luminance plus 0.05 over the darker plus 0.05, so the order of the
// arguments does not matter. White and black give 1.05 / 0.05 = 21; red has a luminance of 0.2126,
// so on white it gives 1.05 / 0.2626, about 4.00.
TEST(ColourContrast, MatchesTheWcagFigures) {
  struct TCase {
    TRgb First, Second;
    double Want;
  } const cases[] = {
      {Black, White, 21.0},
      {White, Black, 21.0},
      {Red, Red, 1.0},
      {Red, White, 4.00},
      {{0x77, 0x77, 0x77}, White, 4.48},
      {{0, 0, 255}, White, 8.59},
  };
  for (const TCase& c : cases)
    EXPECT_NEAR(c.Want, ContrastRatio(c.First, c.Second), 0.01);
  // For greys the border between light and dark lies somewhere between 0x40 and 0xC0; these checks
  // leave its exact place open.
  EXPECT_FALSE(IsDarkBase(White));
  EXPECT_FALSE(IsDarkBase({0xC0, 0xC0, 0xC0}));
  EXPECT_TRUE(IsDarkBase(NearBlack));
  EXPECT_TRUE(IsDarkBase({0x40, 0x40, 0x40}));
}

TEST(ColourContrast, AColourIsMadeReadableOnAnyBaseAndKeptWhenItReads) {
  // The middle greys are the hard bases, as they leave little room on either side. On 0x80 white
  // reaches only about 3.95 and black about 5.32; on 0x76 they reach about 4.54 and 4.62. Moving a
  // colour in the wrong direction can therefore fall short even at its end.
  const TRgb bases[] = {White, {0xF5, 0xF5, 0xDC}, {0x80, 0x80, 0x80}, {0x76, 0x76, 0x76}, NearBlack, Black};
  const TRgb colours[] = {Red, {0xFF, 0xFF, 0x00}, {0, 0, 0x80}, {0x80, 0x80, 0x80}, White, Black, {0, 0xC0, 0}};
  for (const TRgb base : bases)
    for (const TRgb colour : colours) {
      const TRgb shown = ReadableOn(colour, base);
      SCOPED_TRACE(testing::Message() << int(colour.Red) << "," << int(colour.Green) << "," << int(colour.Blue)
                                      << " on " << int(base.Red) << "," << int(base.Green) << "," << int(base.Blue));
      EXPECT_GE(ContrastRatio(shown, base), ReadableContrast);
      // A colour that already reads must come back unchanged, so that a user's choice is altered
      // only when needed.
      if (ContrastRatio(colour, base) >= ReadableContrast) {
        EXPECT_EQ(colour, shown);
      }
    }
  // Dark red is lightened on a dark base and pure red darkened on white, each staying red.
  const TRgb onDark = ReadableOn({0xB0, 0, 0}, NearBlack);
  EXPECT_GT(onDark.Red, 0xB0);
  // Lightening mixes in green and blue, but equally, and red stays more than twice as strong, so
  // the hue remains red.
  EXPECT_GT(onDark.Green, 0);
  EXPECT_EQ(onDark.Green, onDark.Blue);
  EXPECT_GT(onDark.Red, 2 * onDark.Green);
  const TRgb onWhite = ReadableOn(Red, White);
  EXPECT_LT(onWhite.Red, 255);
  // Darkening only lowers the red channel; green and blue have nothing to lose and stay at 0.
  EXPECT_EQ(0, onWhite.Green);
  EXPECT_EQ(0, onWhite.Blue);
}

TEST(ColourContrast, TheLevelsAndTheUsersColoursReadOnALightAndADarkBase) {
  // The fields after the pattern are foreground, background, bold and enabled. The five rules
  // cover a foreground alone, a light and a dark background alone, both colours together, and
  // neither.
  const TColourRules user({
      {"dark blue text", {"a", false, false}, TRgb{0, 0, 0x80}, std::nullopt, false, true},
      {"yellow marker", {"b", false, false}, std::nullopt, TRgb{0xFF, 0xFF, 0x00}, false, true},
      {"navy marker", {"c", false, false}, std::nullopt, TRgb{0, 0, 0x80}, false, true},
      {"chosen pair", {"d", false, false}, TRgb{0x80, 0x80, 0x80}, TRgb{0x70, 0x70, 0x70}, false, true},
      {"bold only", {"e", false, false}, std::nullopt, std::nullopt, true, true},
  });
  struct TPalette {
    TRgb Base, Text;
  } const palettes[] = {{White, Black}, {NearBlack, {0xEE, 0xEE, 0xEE}}, {Black, White}};
  for (const TPalette& palette : palettes) {
    const TColourRules shown = ShownColourRules(user, true, palette.Base, palette.Text);
    ASSERT_EQ(5 + static_cast<int64_t>(LevelColourRules(palette.Base).size()), shown.Count());
    for (const TColourRule& rule : shown.Rules()) {
      SCOPED_TRACE(rule.Name + " on base " + std::to_string(palette.Base.Red));
      if (rule.Name == "chosen pair") {
        // Both colours were chosen, so the rule passes through untouched, although 0x80 on 0x70 is
        // hard to read. Index 3 is its place in the user's set.
        EXPECT_EQ(user.Rules()[3], rule) << "a pair the user chose is the user's";
        continue;
      }
      if (rule.Name == "bold only") {
        // With neither colour set, none is filled in, and the line keeps the ordinary text colour.
        EXPECT_FALSE(rule.Foreground);
        continue;
      }
      // Stops here if no foreground was filled in, since the next line dereferences it. A rule
      // with only a background must have been given one.
      ASSERT_TRUE(rule.Foreground);
      // Contrast is measured against what lies behind the text: the rule's own background if it
      // has one, otherwise the base.
      EXPECT_GE(ContrastRatio(*rule.Foreground, rule.Background.value_or(palette.Base)), ReadableContrast);
    }
    // The palette's text where it reads on the rule's background.
    const bool textReadsOnYellow = ContrastRatio(palette.Text, {0xFF, 0xFF, 0x00}) >= ReadableContrast;
    // Index 1 is the yellow marker, as the user's rules come first. Black text reads on yellow and
    // is kept; white reaches only about 1.07 there, so that palette gets black instead.
    EXPECT_EQ(textReadsOnYellow ? palette.Text : Black, shown.Rules()[1].Foreground);
  }
  // The levels' colours differ on the two bases: each has a variant of its own.
  const TColourRules light = ShownColourRules(TColourRules(), true, White, Black);
  const TColourRules dark = ShownColourRules(TColourRules(), true, NearBlack, White);
  // The rules are compared by index, so both sets must hold the same levels in the same order.
  for (int64_t i = 0; i < light.Count(); ++i) {
    EXPECT_NE(light.Rules()[static_cast<size_t>(i)].Foreground, dark.Rules()[static_cast<size_t>(i)].Foreground);
    EXPECT_FALSE(light.Rules()[static_cast<size_t>(i)].Bold);
  }
  const TRgb red = *light.Match("ERROR")->Foreground, amber = *light.Match("WARN")->Foreground;
  // The bare word and the level key are different ways to write a level, and both must give the
  // same colour.
  EXPECT_EQ(light.Match("ERROR")->Foreground, light.Match("level=fatal")->Foreground) << "one colour a level";
  EXPECT_GT(red.Red, 2 * red.Green) << "errors are red";
  EXPECT_GT(amber.Red, amber.Green);
  // Red above green, and green above twice the blue, places the hue between red and yellow; the
  // errors' colour is kept apart by its much weaker green.
  EXPECT_GT(amber.Green, 2 * amber.Blue) << "warnings are amber";
}

} // namespace
