#include "search/u_RegexLiteral.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "RandomExpression.h"
#include "search/u_RegexMatcher.h"

namespace {

using TStrings = std::vector<std::string>;

struct TCase {
  const char* Pattern;
  bool IgnoreCase;
  TStrings Literals;
};

void ExpectLiterals(const std::vector<TCase>& _Cases, bool _Utf8 = true) {
  for (const TCase& c : _Cases) {
    SCOPED_TRACE(c.Pattern);
    EXPECT_EQ(c.Literals, RegexTraits(c.Pattern, c.IgnoreCase, _Utf8).RequiredLiterals);
  }
}

// A wrong string would make the search miss lines: where the reader is not sure it finds none.
TEST(RegexLiteral, TheRequiredStringIsTheLongestRunEveryMatchHolds) {
  ExpectLiterals({
      {"ab[0-9]+cd", false, {"ab"}},
      {"x[0-9]+abcd", false, {"abcd"}},
      {"ab?cd", false, {"cd"}},         // b may be absent
      {"abc*", false, {"ab"}},          // so may c
      {"ab+cd", false, {"ab"}},         // b may repeat: "ab" and "cd" hold, "abcd" may not
      {"ab{0,2}cdef", false, {"cdef"}}, // {0,...} may drop the b
      {"ab{2}", false, {"ab"}},
      {"foo\\.bar", false, {"foo.bar"}},
      {"a\\dbcd", false, {"bcd"}},
      {"[abc]xyz[^]q]wv", false, {"xyz"}},
      {"(abc)+de", false, {"abc"}}, // at least one abc
      {"^start", false, {"start"}},
      {"end$", false, {"end"}},
      {"(?i)abc", false, {}}, // inline options
      {"\\Qa.b\\E", false, {}},
      {"a\\x41bc", false, {}},
      {"ab{x}", false, {}},                         // a { that is no quantifier is a literal to PCRE2: not read
      {"\xC3\xA9t\xC3\xA9?", false, {"\xC3\xA9t"}}, // ? takes the whole character
      {"\xC3\xA9tat", true, {"tat"}},               // no non-ASCII string ignoring case
      {"tasks", true, {"ta"}},                      // nor k or s: K and ſ fold to them
      {"Needle", true, {"Needle"}},
      {"[", false, {}},
      {"a(b", false, {}},
      {"ab)cd", false, {}},
  });
  // Bytes: ? takes the last byte only.
  ExpectLiterals({{"\xC3\xA9t\xC3\xA9?", false, {"\xC3\xA9t\xC3"}}}, false);
}

TEST(RegexLiteral, AnAlternationGivesAStringOfEachBranch) {
  ExpectLiterals({
      {"ab[0-9]|cd+e", false, {"ab", "cd"}},
      {"error|errors|error:", false, {"error"}},   // a line with "errors" holds "error"
      {"disk full|volume full", false, {" full"}}, // one pass for the part both hold
      {"(?:foo bar|baz bar)x", false, {" barx"}},
      {"shutdown|restart", false, {"restart", "shutdown"}}, // "t" is too short to win
      {"abc|", false, {}},                                  // the empty branch matches anywhere
      {"abc|\\d+", false, {}},                              // a branch without a string
      {"abc|d", false, {"abc", "d"}},                       // the pattern decides whether "d" is worth a pass
      {"w1x|w2x|w3x|w4x|w5x|w6x|w7x|w8x", false, {"w1x", "w2x", "w3x", "w4x", "w5x", "w6x", "w7x", "w8x"}},
      {"w1x|w2x|w3x|w4x|w5x|w6x|w7x|w8x|w9x", false, {}}, // too many passes
      // In a group that is there once: its exact strings join the run around it, or the run
      // after it is enough.
      {"(?:disk|volume) full", false, {" full"}},
      {"x(?:disk|volume)", false, {"xdisk", "xvolume"}},
      {"(?:disk|volume)", false, {"disk", "volume"}},
      {"ab(?:c|d)", false, {"abc", "abd"}},        // two strings of three bytes beat one of two
      {"abcde(?:f|g)", false, {"abcde"}},          // one of five beats two of six
      {"x(a|b)yz", false, {"xayz", "xbyz"}},       // capturing
      {"(?:ab[0-9]|cd\\d)x", false, {"ab", "cd"}}, // not exact: each branch's own string
      {"(?:ab|cd)+ef", false, {"ef"}},             // repeated: the run ends after it
      {"(?:abc|def)+", false, {"abc", "def"}},     // but the group is there
      {"(?:abc|)x", false, {"x"}},                 // a line with "abcx" holds "x"
      {"(?:abc|def)?ghi", false, {"ghi"}},         // optional: no string of it
      {"(?:abc|def)?", false, {}},
      {"(?:abc|def)*", false, {}},
      {"(?:abc|def){0,3}", false, {}},
      {"(?:abc|def){2}", false, {"abc", "def"}},
      {"(?:abc|\\d+)xy", false, {"xy"}}, // a branch without: the group has none
      {"(?:a|b)(?:c|d)", false, {"ac", "ad", "bc", "bd"}},
      {"(?:a|b|c)(?:d|e|f)gh", false, {"dgh", "egh", "fgh"}}, // nine would be too many
      // Nested.
      {"(?:a(?:bc|de)f|gh)ij", false, {"abcfij", "adefij", "ghij"}},
      {"(?:x(?:ab|cd)\\d+|ef\\w)", false, {"ef", "xab", "xcd"}},
      {"(?:(?:ab|cd)|(?:ef|gh))", false, {"ab", "cd", "ef", "gh"}},
      {"((ab|cd)x)?yz", false, {"yz"}},
      // The groups whose content matches as it reads.
      {"(?<name>abc|def)", false, {"abc", "def"}},
      {"(?'name'abc|def)", false, {"abc", "def"}},
      {"(?P<name>abc|def)", false, {"abc", "def"}},
      {"(?>abc|def)", false, {"abc", "def"}},
      {"(?|(abc)|(def))", false, {"abc", "def"}},
      // Those that change what the reader knows give no strings at all.
      {"(?i:abc|def)", false, {}},
      {"(?#a|b)abc", false, {}},
      {"(?=abc)abcd|xyz", false, {}},
      {"(?<=ab)cd|ef", false, {}},
      {"(*UTF)abc|def", false, {}},
      {"(abc)\\1|def", false, {}},
      {"(?P=name)abc", false, {}},
      {"(?1)abc", false, {}},
  });
}

TEST(RegexLiteral, ABarInAClassOrEscapedIsNoAlternation) {
  ExpectLiterals({
      {"[|]abc", false, {"abc"}},
      {"\\|abc", false, {"|abc"}},
      {"ab\\)|cd", false, {"ab)", "cd"}},
      {"[(]ab|cd", false, {"ab", "cd"}},
      {"[]|]ab", false, {"ab"}},
      {"[^]|]ab", false, {"ab"}},
      {"[[:alpha:]|]xy|zw", false, {"xy", "zw"}},
      {"[[:^digit:]|]xy", false, {"xy"}},
      // \c takes the next character, a ] too; a [: that is no POSIX class ends the class at its
      // first ], which a bar may follow; \Q quotes a ] in a class: none of them is read.
      {"[\\c]]ab|xy", false, {}},
      {"abc[[:a]|x:]]", false, {}},
      {"abc[x[:]|yz", false, {}},
      {"xy[\\Q]|\\E]zw", false, {}},
  });
}

TEST(RegexLiteral, IgnoringCaseAStringHoldsOnlyLettersOfTheAsciiFold) {
  ExpectLiterals({
      {"(?:disk|volume) full", true, {" full"}},
      {"(?:ERROR|WARN)", true, {"ERROR", "WARN"}},
      {"(?:Disk|Volume)", true, {"Di", "Volume"}}, // s and k fold beyond ASCII in UTF-8
      {"shutdown|restart", true, {"hutdown", "tart"}},
      {"(?:\xC3\xA9t\xC3\xA9|abc)", true, {"abc", "t"}}, // é is none: its branch holds a t
      {"(?:x\xC3\xA9yz|abc)", true, {"abc", "yz"}},
  });
  // In bytes k and s fold by the ASCII fold alone.
  ExpectLiterals({{"(?:disk|tape)", true, {"disk", "tape"}}}, false);
}

TEST(RegexLiteral, LookaroundsAnchorsToTheSubjectAndVerbsAreToldApart) {
  for (const char* pattern : {"a(?=b)", "(?!x)y", "(?<=a)b", "(?<!a)b", "\\Aa", "a\\z", "a\\Z", "\\Ga", "a\\Kb",
                              "(*SKIP)a", "(?(1)a|b)", "(?>a+)b", "a++b", "a*+b", "a?+b", "a{1,3}+b"})
    EXPECT_TRUE(RegexTraits(pattern, false, true).LooksPastLine) << pattern;
  for (const char* pattern : {"^a$", "a\\bb", "(a)\\1", "a(?:b)c"})
    EXPECT_FALSE(RegexTraits(pattern, false, true).LooksPastLine) << pattern;
}

std::string AsciiLower(std::string _Text) {
  for (char& c : _Text)
    c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return _Text;
}

// The strings' promise, checked against the library itself: every match of every line holds one.
TEST(RegexLiteral, EveryMatchOfRandomExpressionsHoldsOneOfTheStrings) {
  std::mt19937 random(20240301);
  std::vector<std::string> lines;
  for (int i = 0; i < 300; ++i)
    lines.push_back(vandrel_test::TRandomExpression(random).Line());
  int withStrings = 0, withSeveral = 0, matchesChecked = 0;
  for (int round = 0; round < 1500; ++round) {
    const std::string expression = vandrel_test::TRandomExpression(random).Make();
    const bool ignoreCase = round % 3 == 0;
    SCOPED_TRACE(expression + (ignoreCase ? " ignoring case" : ""));
    std::unique_ptr<TRegexMatcher> compiled;
    try {
      compiled = std::make_unique<TRegexMatcher>(expression, ignoreCase, true);
    } catch (const ERegexError&) {
      continue; // what the library refuses is never searched
    }
    const TStrings strings = RegexTraits(expression, ignoreCase, true).RequiredLiterals;
    if (strings.empty())
      continue;
    ++withStrings;
    withSeveral += strings.size() > 1 ? 1 : 0;
    ASSERT_LE(strings.size(), MaxRequiredLiterals);
    const TRegexMatcher& matcher = *compiled;
    TRegexMatcher::TScratch scratch(matcher);
    for (const std::string& line : lines) {
      for (int64_t at = 0; at <= static_cast<int64_t>(line.size());) {
        int64_t start = 0, end = 0;
        try {
          if (!matcher.Find(line.data(), static_cast<int64_t>(line.size()), at, false, false, scratch, start, end))
            break;
        } catch (const rtl::Exception&) {
          break; // the library's match limit
        }
        const std::string match = line.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
        ++matchesChecked;
        EXPECT_TRUE(std::any_of(strings.begin(), strings.end(),
                                [&](const std::string& _String) {
                                  return ignoreCase ? AsciiLower(match).find(AsciiLower(_String)) != std::string::npos
                                                    : match.find(_String) != std::string::npos;
                                }))
            << "the match \"" << match << "\" of \"" << line << "\"";
        at = end > start ? end : start + 1;
      }
    }
  }
  // The expressions exercise the strings: many have some, a good share several.
  EXPECT_GT(withStrings, 900);
  EXPECT_GT(withSeveral, 250);
  EXPECT_GT(matchesChecked, 100000);
}

} // namespace
