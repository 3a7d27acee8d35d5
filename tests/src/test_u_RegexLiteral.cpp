#include "search/u_RegexLiteral.h"

#include <gtest/gtest.h>

namespace {

// A wrong string would make the search miss lines: where the reader is not sure it finds none.
TEST(RegexLiteral, TheRequiredStringIsTheLongestRunEveryMatchHolds) {
  struct TCase {
    const char* Pattern;
    bool IgnoreCase;
    const char* Literal;
  } cases[] = {
      {"ab[0-9]+cd", false, "ab"},
      {"x[0-9]+abcd", false, "abcd"},
      {"ab?cd", false, "cd"},         // b may be absent
      {"abc*", false, "ab"},          // so may c
      {"ab+cd", false, "ab"},         // b may repeat: "ab" and "cd" hold, "abcd" may not
      {"ab{0,2}cdef", false, "cdef"}, // {0,...} may drop the b
      {"ab{2}", false, "ab"},
      {"foo\\.bar", false, "foo.bar"},
      {"a\\dbcd", false, "bcd"},
      {"[abc]xyz[^]q]wv", false, "xyz"},
      {"(abc)+de", false, "de"},
      {"x(a|b)yz", false, "yz"},
      {"^start", false, "start"},
      {"end$", false, "end"},
      {"abc|def", false, ""}, // alternation at the top
      {"(?i)abc", false, ""}, // inline options
      {"\\Qa.b\\E", false, ""},
      {"a\\x41bc", false, ""},
      {"ab{x}", false, ""},                       // a { that is no quantifier is a literal to PCRE2: not read
      {"\xC3\xA9t\xC3\xA9?", false, "\xC3\xA9t"}, // ? takes the whole character
      {"\xC3\xA9tat", true, "tat"},               // no non-ASCII string ignoring case
      {"tasks", true, "ta"},                      // nor k or s: K and ſ fold to them
      {"Needle", true, "Needle"},
      {"[", false, ""},
      {"a(b", false, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Pattern);
    EXPECT_EQ(c.Literal, RegexTraits(c.Pattern, c.IgnoreCase, true).RequiredLiteral);
  }
  // Bytes: ? takes the last byte only.
  EXPECT_EQ("\xC3\xA9t\xC3", RegexTraits("\xC3\xA9t\xC3\xA9?", false, false).RequiredLiteral);
}

TEST(RegexLiteral, LookaroundsAnchorsToTheSubjectAndVerbsAreToldApart) {
  for (const char* pattern :
       {"a(?=b)", "(?!x)y", "(?<=a)b", "(?<!a)b", "\\Aa", "a\\z", "a\\Z", "\\Ga", "a\\Kb", "(*SKIP)a", "(?(1)a|b)"})
    EXPECT_TRUE(RegexTraits(pattern, false, true).LooksPastLine) << pattern;
  for (const char* pattern : {"^a$", "a\\bb", "(a)\\1", "a(?:b)c"})
    EXPECT_FALSE(RegexTraits(pattern, false, true).LooksPastLine) << pattern;
}

} // namespace
