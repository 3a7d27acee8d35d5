/*
 * Checks that a search request typed in UTF-8 is turned into a pattern that fits a file's
 * encoding, and that matches are reported in both the shown text and the file's bytes. A request
 * is built from the pattern, the regex flag and the match-case flag, plus an encoding; its Kind
 * then says whether a pattern exists at all. MatchRanges takes a line as shown, in UTF-8, and
 * gives ranges whose Start counts UTF-8 bytes while SourceOffset counts bytes in the file's
 * encoding. Most tests loop over a table of cases, and the last one runs a converted pattern
 * through TFileSearch on real file bytes.
 */
#include "search/u_EncodedRequest.h"

#include <gtest/gtest.h>

#include <atomic>

#include "TempDir.h"
#include "search/u_FileSearch.h"

namespace {

using vandrel_test::TempDir;
using vandrel_test::WriteFile;

using TKind = TEncodedRequest::TKind;

// "é", "€", "Ω" in UTF-8.
const std::string EAcute = "\xC3\xA9";
// Windows-1252 has this character as the byte 80 and ISO-8859-15 as A4, while ISO-8859-1 lacks it,
// so the same pattern gives different results in the three 8-bit encodings.
const std::string Euro = "\xE2\x82\xAC";
// None of the three 8-bit encodings has this character.
const std::string Omega = "\xCE\xA9";

// NeverFound and Refused differ: a literal with a character the encoding lacks can match nothing,
// so it is NeverFound, while an expression with one is Refused, even where another branch could
// match, as in "Ω|a". In a bracketed class a character beyond ASCII is refused for 8-bit files,
// yet the same character outside brackets, or after an escaped or literal [, is accepted.
TEST(EncodedRequest, EachEncodingTakesWhatItsFilesCanHoldAndRefusesTheRest) {
  struct TCase {
    const char* Name;
    std::string Pattern;
    bool Regex;
    TTextEncoding Encoding;
    TKind Kind;
    std::string Message;
    // Rows that leave this out ignore case.
    bool MatchCase = false;
  };
  const std::string NoRegex = "Regular expressions are not supported in UTF-16 files yet; literal search is";
  // The byte 0A may be either half of the unit: U+010A is 0A 01 in LE, U+0A05 is 0A 05 in BE. When
  // case is ignored, one case free of 0A is enough to keep the pattern searchable: U+010A has the
  // other case U+010B, stored as 0B 01, whereas U+0A05 has no other case and is NeverFound.
  const std::string LfByte = "In UTF-16 files a character with a 0A byte in its code, such as U+010A, cannot be found";
  // Offsets in messages count characters, not bytes: "éé(" fails at 3, though it is 5 bytes of
  // UTF-8. In "[]\Qé\E]" the first ] is a member of the class and does not close it, so the quoted
  // é still stands inside brackets.
  const std::vector<TCase> cases = {
      {"UTF-8 literal", "abc", false, TTextEncoding::Utf8, TKind::Searchable, ""},
      {"empty", "", false, TTextEncoding::Utf8, TKind::NeverFound, "The pattern is empty"},
      {"empty in UTF-16", "", false, TTextEncoding::Utf16LE, TKind::NeverFound, "The pattern is empty"},
      {"UTF-16 literal", "abc", false, TTextEncoding::Utf16LE, TKind::Searchable, ""},
      {"UTF-16 expression", "abc", true, TTextEncoding::Utf16BE, TKind::Refused, NoRegex},
      {"UTF-16 ignoring case beyond ASCII", "caf" + EAcute, false, TTextEncoding::Utf16LE, TKind::Searchable, ""},
      {"UTF-16 ignoring case without case", "\xE6\x97\xA5\xE6\x9C\xAC", false, TTextEncoding::Utf16BE,
       TKind::Searchable, ""},
      {"UTF-16 ignoring case of a pair without case", "\xF0\x9F\x98\x80", false, TTextEncoding::Utf16LE,
       TKind::Searchable, ""},
      {"UTF-16 ignoring case of a pair with case", "a\xF0\x90\x90\x80", false, TTextEncoding::Utf16LE, TKind::Refused,
       "Ignoring case in UTF-16 files cannot fold U+10400: it has a case beyond U+FFFF"},
      {"U+0A05 has no case to find", "\xE0\xA8\x85", false, TTextEncoding::Utf16BE, TKind::NeverFound, LfByte},
      {"U+010A's other case has no 0A", "\xC4\x8A", false, TTextEncoding::Utf16LE, TKind::Searchable, ""},
      {"UTF-16 matching case beyond ASCII", "caf" + EAcute + Euro, false, TTextEncoding::Utf16BE, TKind::Searchable, "",
       true},
      {"U+010A is 0A 01 in LE", "a\xC4\x8A", false, TTextEncoding::Utf16LE, TKind::NeverFound, LfByte, true},
      {"U+0A05 is 0A 05 in BE", "\xE0\xA8\x85", false, TTextEncoding::Utf16BE, TKind::NeverFound, LfByte, true},
      {"PCRE2's message", "a(b", true, TTextEncoding::Utf8, TKind::Refused, "missing closing parenthesis at offset 3"},
      {"offset in characters", EAcute + EAcute + "(", true, TTextEncoding::Utf8, TKind::Refused,
       "missing closing parenthesis at offset 3"},
      {"same in 8 bits", EAcute + EAcute + "(", true, TTextEncoding::Iso8859_1, TKind::Refused,
       "missing closing parenthesis at offset 3"},
      {"1252 has the euro", Euro + "uro", false, TTextEncoding::Windows1252, TKind::Searchable, ""},
      {"Latin-1 has none", Euro, false, TTextEncoding::Iso8859_1, TKind::NeverFound,
       "The pattern has a character that ISO-8859-1 files cannot hold"},
      {"Latin-9 has it", Euro, false, TTextEncoding::Iso8859_15, TKind::Searchable, ""},
      {"a literal nowhere", Omega, false, TTextEncoding::Windows1252, TKind::NeverFound,
       "The pattern has a character that Windows-1252 files cannot hold"},
      {"an expression it refuses", Omega + "|a", true, TTextEncoding::Windows1252, TKind::Refused,
       "The pattern has a character that Windows-1252 files cannot hold"},
      {"wide outside brackets", EAcute + "+|\\Q" + EAcute + "\\E|\\[" + EAcute + "]", true, TTextEncoding::Windows1252,
       TKind::Searchable, ""},
      {"wide in brackets", "[a" + EAcute + "]", true, TTextEncoding::Windows1252, TKind::Refused,
       "In Windows-1252 files a character beyond ASCII cannot stand inside [...]"},
      {"after a POSIX class", "[[:alpha:]" + EAcute + "]", true, TTextEncoding::Iso8859_15, TKind::Refused,
       "In ISO-8859-15 files a character beyond ASCII cannot stand inside [...]"},
      {"quoted in brackets", "[]\\Q" + EAcute + "\\E]", true, TTextEncoding::Iso8859_1, TKind::Refused,
       "In ISO-8859-1 files a character beyond ASCII cannot stand inside [...]"},
      {"a literal [", "[" + EAcute + "]", false, TTextEncoding::Iso8859_1, TKind::Searchable, ""},
      {"(*UTF) in 8 bits", "(*UTF)caf.\\d", true, TTextEncoding::Windows1252, TKind::Refused,
       "(*UTF) does not fit Windows-1252 files"},
      {"(*UCP) in 8 bits", "(*UCP)\\w", true, TTextEncoding::Iso8859_15, TKind::Refused,
       "(*UCP) does not fit ISO-8859-15 files"},
      {"both: (*UTF) is named", "(*UCP)(*UTF)a", true, TTextEncoding::Iso8859_1, TKind::Refused,
       "(*UTF) does not fit ISO-8859-1 files"},
      {"(*UTF) in UTF-8", "(*UTF)(*UCP)caf.\\d", true, TTextEncoding::Utf8, TKind::Searchable, ""},
      {"a literal (*UTF)", "(*UTF)", false, TTextEncoding::Windows1252, TKind::Searchable, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TEncodedRequest pattern({c.Pattern, c.Regex, c.MatchCase}, c.Encoding);
    EXPECT_EQ(c.Kind, pattern.Kind());
    EXPECT_EQ(c.Message, pattern.Message());
    // Pattern() is null for both NeverFound and Refused, so it may be dereferenced only once
    // Kind() is Searchable.
    EXPECT_EQ(c.Kind == TKind::Searchable, pattern.Pattern() != nullptr);
  }
}

// The line is "déjà vu DéJà", 12 characters in 16 bytes of UTF-8. The second word starts at byte
// 10 as shown but at byte 8 in an 8-bit file, because é and à before it each take one byte less
// there; hence {10, 4, 8} against {10, 4, 10} for UTF-8.
TEST(EncodedRequest, MatchRangesAreBytesOfTheShownTextWithTheirOffsetsInTheFilesBytes) {
  const std::string line = "d" + EAcute + "j" + "\xC3\xA0" + " vu D" + EAcute + "J" + "\xC3\xA0";
  struct TCase {
    const char* Name;
    std::string Pattern;
    bool Regex;
    bool MatchCase;
    TTextEncoding Encoding;
    std::vector<TTextRange> Ranges;
  };
  const std::vector<TCase> cases = {
      {"UTF-8", "d" + EAcute + "j", false, true, TTextEncoding::Utf8, {{0, 4, 0}}},
      {"UTF-8 ignoring case", "d" + EAcute + "j", false, false, TTextEncoding::Utf8, {{0, 4, 0}, {10, 4, 10}}},
      {"8 bits ignore ASCII case",
       "d" + EAcute + "j",
       false,
       false,
       TTextEncoding::Windows1252,
       {{0, 4, 0}, {10, 4, 8}}},
      {"8 bits match case", "J\xC3\xA0", false, true, TTextEncoding::Iso8859_1, {{13, 3, 10}}},
      {"8-bit expression: one character is one byte",
       "[a-z]" + EAcute + ".",
       true,
       true,
       TTextEncoding::Iso8859_15,
       {{0, 4, 0}}},
      {"every empty match", "x*", true, false, TTextEncoding::Utf8, {}},
      {"never found", Omega, false, false, TTextEncoding::Windows1252, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TEncodedRequest pattern({c.Pattern, c.Regex, c.MatchCase}, c.Encoding);
    std::vector<TTextRange> ranges = pattern.MatchRanges(line);
    // This row is picked out by its name, and its empty Ranges is not the expected result.
    // Renaming it in the table alone would send it to the comparison below, where it would fail.
    if (std::string(c.Name) == "every empty match") {
      // One at each character's start and one at the end: 12 characters.
      ASSERT_EQ(13u, ranges.size());
      // The é takes bytes 1 and 2, so the empty match after the one at 1 is at 3: none may fall
      // inside a character.
      EXPECT_EQ((TTextRange{1, 0, 1}), ranges[1]);
      EXPECT_EQ((TTextRange{3, 0, 3}), ranges[2]);
      continue;
    }
    EXPECT_EQ(c.Ranges, ranges);
  }
}

// The limit must select among matches of the whole line, not shorten the line that is searched. On
// a line cut after an "a", "a(?=b)" would lose its match, and on one cut after a "b", "b$" would
// find a match that the whole line doesn't have.
TEST(EncodedRequest, MatchRangesBeforeAnOffsetAreTheWholeLinesMatchesThatStartBeforeIt) {
  // "é" and "€" are one unit of each encoding below and two or three bytes of the shown text.
  const std::string line = "ab" + EAcute + "ab ab" + Euro + "ab abab";
  struct TCase {
    const char* Name;
    std::string Pattern;
    bool Regex;
    TTextEncoding Encoding;
  };
  const TCase cases[] = {
      {"UTF-8 literal", "ab", false, TTextEncoding::Utf8},
      {"an expression that looks ahead", "a(?=b)", true, TTextEncoding::Utf8},
      {"an expression anchored at the end", "b$", true, TTextEncoding::Utf8},
      {"an expression across characters", "b.a", true, TTextEncoding::Utf8},
      {"8 bits", "ab", false, TTextEncoding::Windows1252},
      {"8-bit expression", "b.a", true, TTextEncoding::Iso8859_15},
      {"UTF-16", "ab", false, TTextEncoding::Utf16LE},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TEncodedRequest pattern({c.Pattern, c.Regex, true}, c.Encoding);
    const std::vector<TTextRange> whole = pattern.MatchRanges(line);
    // Without any match, the comparisons below would hold for an overload that finds nothing.
    ASSERT_FALSE(whole.empty());
    // The limit counts bytes of the shown text, also for UTF-16: the second "ab" starts at shown
    // byte 4 but source byte 6, and a limit of 5 must include it. The loop runs from 0, which
    // admits no match, to one past the line's end, which admits them all.
    for (int64_t before = 0; before <= static_cast<int64_t>(line.size()) + 1; ++before) {
      std::vector<TTextRange> expected, ranges;
      for (const TTextRange& range : whole)
        if (range.Start < before)
          expected.push_back(range);
      pattern.MatchRanges(line, ranges, before);
      EXPECT_EQ(expected, ranges) << "before " << before;
    }
  }
}

// The pattern and the line as typed and shown (UTF-8); the starts of the matches in the line's
// bytes in the file's encoding.
TEST(EncodedRequest, IgnoringCaseInAn8BitFileFoldsEveryCharacterOfItsEncoding) {
  struct TCase {
    const char* Name;
    TTextEncoding Encoding;
    std::string Pattern;
    bool Regex;
    std::string Line;
    std::vector<int64_t> Starts;
    bool MatchCase = false;
  };
  // One word in three casings, each 5 characters long in 7 bytes of UTF-8. Joined by spaces they
  // start at shown bytes 0, 8 and 16, but at 0, 6 and 12 in an 8-bit file.
  const std::string sarka = "\xC5\xA0\xC3\xA1rka", SARKA = "\xC5\xA0\xC3\x81RKA", sarkaLow = "\xC5\xA1\xC3\xA1rka";
  // The small ÿ is in all three 8-bit encodings, its capital Ÿ only in Windows-1252 and
  // ISO-8859-15. In ISO-8859-1 the ÿ therefore has to match itself while the letters after it
  // still fold.
  const std::string yvonne = "\xC3\xBFvonne", Yvonne = "\xC5\xB8vonne";
  const std::string line = sarka + " " + SARKA + " " + sarkaLow;
  // Folding pairs single characters only: ß is one byte and doesn't match "SS", so "STRASSE" is
  // found just at 7, after "straße ". An escape such as \x{C9} names the byte of É in ISO-8859-1
  // and folds to E9, the é.
  const std::vector<TCase> cases = {
      {"a literal in 1252", TTextEncoding::Windows1252, SARKA, false, line, {0, 6, 12}},
      {"an expression in 1252", TTextEncoding::Windows1252, sarkaLow.substr(0, 2) + ".RKA", true, line, {0, 6, 12}},
      {"in Latin-9", TTextEncoding::Iso8859_15, sarkaLow, false, line, {0, 6, 12}},
      {"match case", TTextEncoding::Windows1252, SARKA, false, line, {6}, true},
      {"Y diaeresis in Latin-9", TTextEncoding::Iso8859_15, yvonne, false, Yvonne + " " + yvonne, {0, 7}},
      {"Latin-1 has no capital Y diaeresis", TTextEncoding::Iso8859_1, "\xC3\xBFVONNE", true, yvonne, {0}},
      {"an escape names a byte, folded", TTextEncoding::Iso8859_1, "caf\\x{C9}", true, "caf" + EAcute, {0}},
      {"a class of escapes", TTextEncoding::Iso8859_1, "caf[\\xC9]", true, "caf" + EAcute, {0}},
      {"sharp s is no ss",
       TTextEncoding::Windows1252,
       "STRASSE",
       false,
       "stra\xC3\x9F"
       "e strasse",
       {7}},
      {"micro sign alone", TTextEncoding::Windows1252, "\xC2\xB5", false, "\xC2\xB5 m", {0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const TEncodedRequest pattern({c.Pattern, c.Regex, c.MatchCase}, c.Encoding);
    ASSERT_EQ(TKind::Searchable, pattern.Kind()) << pattern.Message();
    std::vector<int64_t> starts;
    for (const TTextRange& range : pattern.MatchRanges(c.Line))
      starts.push_back(range.SourceOffset);
    EXPECT_EQ(c.Starts, starts);
  }
}

// A match must begin on a unit. The last seven characters start with U+6E20, U+6500, U+6500,
// stored in LE as 20 6E 00 65 00 65; read from the second byte, they spell "needle". The first row
// must not report that one.
TEST(EncodedRequest, Utf16MatchRangesAreBytesOfTheShownTextWithTheirOffsetsInTheUnitsBytes) {
  // U+1F600 (4 bytes of UTF-8, 2 units), é (2 bytes, 1 unit): "needle" at byte 7, unit 4. Then
  // seven characters whose units in LE hold "needle" a byte off them.
  const std::string line = "\xF0\x9F\x98\x80" + EAcute + " needle NEEDLE" +
                           "\xE6\xB8\xA0\xE6\x94\x80\xE6\x94\x80\xE6\x90\x80\xE6\xB0\x80\xE6\x94\x80\xE2\x80\x80";
  struct TCase {
    const char* Name;
    std::string Pattern;
    bool MatchCase;
    TTextEncoding Encoding;
    std::vector<TTextRange> Ranges;
  };
  // The first "needle" follows a pair, an é and a space: 4 + 2 + 1 = 7 shown bytes, but 4 + 2 + 2
  // = 8 source bytes. "NEEDLE" comes seven characters later, at 14 and 8 + 14 = 22.
  const std::vector<TCase> cases = {
      {"LE ignoring case", "needle", false, TTextEncoding::Utf16LE, {{7, 6, 8}, {14, 6, 22}}},
      {"BE matching case", "NEEDLE", true, TTextEncoding::Utf16BE, {{14, 6, 22}}},
      {"after a pair", EAcute + " n", true, TTextEncoding::Utf16LE, {{4, 4, 4}}},
      {"a pair", "\xF0\x9F\x98\x80", true, TTextEncoding::Utf16BE, {{0, 4, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TEncodedRequest pattern({c.Pattern, false, c.MatchCase}, c.Encoding);
    EXPECT_EQ(c.Ranges, pattern.MatchRanges(line));
  }
}

// The starts of the matches in the line's bytes in UTF-16 LE and BE.
TEST(EncodedRequest, IgnoringCaseInAUtf16FileFoldsEachUnit) {
  struct TCase {
    const char* Name;
    std::string Pattern;
    std::string Line;
    std::vector<int64_t> Starts;
  };
  const std::string cafe = "caf" + EAcute, CAFE = "CAF\xC3\x89";
  const std::string Sigma = "\xCE\xA3", sigma = "\xCF\x83", finalSigma = "\xCF\x82", alpha = "\xCE\xB1";
  const std::string kelvin = "\xE2\x84\xAA", grin = "\xF0\x9F\x98\x80";
  // A unit has to equal one of its cases as a whole. The cases of "k" are 004B, 006B and the
  // Kelvin sign 212A, so testing the two bytes separately would accept U+214B, with 21 from one
  // case and 4B from another. In the last row the capital is U+010A, whose 0A byte rules it out,
  // and only the small letter at byte 4 is found.
  const std::vector<TCase> cases = {
      {"beyond ASCII", CAFE, cafe + " " + CAFE + " Caf" + EAcute, {0, 10, 20}},
      {"three sigmas", finalSigma, Sigma + alpha + Sigma + " " + sigma + alpha + finalSigma, {0, 4, 8, 12}},
      {"the Kelvin sign", "k", "K k " + kelvin, {0, 4, 8}},
      {"no case matches itself", "\xE6\x97\xA5", "\xE6\x97\xA5\xE6\x9C\xAC", {0}},
      {"a pair without case, then a letter", grin + "a", grin + "A " + grin + "a", {0, 8}},
      {"a unit's bytes from two of its cases", "k", "\xE2\x85\x8B", {}},
      {"a case with an 0A byte is left out", "\xC4\x8B", "\xC4\x8A \xC4\x8B", {4}},
  };
  // The starts hold for both byte orders, since swapping the bytes within units moves no unit.
  for (TTextEncoding encoding : {TTextEncoding::Utf16LE, TTextEncoding::Utf16BE})
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(EncodingName(encoding)) + ": " + c.Name);
      const TEncodedRequest pattern({c.Pattern, false, false}, encoding);
      ASSERT_EQ(TKind::Searchable, pattern.Kind()) << pattern.Message();
      std::vector<int64_t> starts;
      for (const TTextRange& range : pattern.MatchRanges(c.Line))
        starts.push_back(range.SourceOffset);
      EXPECT_EQ(c.Starts, starts);
    }
}

// The file has é as E9 and € as 80, so the UTF-8 bytes of the typed pattern would not be found in
// it. The match is 6 bytes, one per character, and the second line's C9 is left out because case
// must match.
TEST(EncodedRequest, TheConvertedPatternFindsTheCharactersInTheFilesBytes) {
  TempDir dir;
  const std::string file = dir.file("latin.txt");
  WriteFile(file, "caf\xE9 \x80 5\ncaf\xC9\n");
  const TEncodedRequest pattern({"caf" + EAcute + " " + Euro, false, true}, TTextEncoding::Windows1252);
  ASSERT_EQ(TKind::Searchable, pattern.Kind());
  std::atomic<bool> abort{false};
  TFileSearch search(file, *pattern.Pattern(), TMatchMode::EveryMatch, abort);
  std::vector<TFileMatch> matches;
  std::vector<TFileMatch> all;
  // Matches are gathered over repeated calls, as long as Next returns true.
  while (search.Next(matches))
    all.insert(all.end(), matches.begin(), matches.end());
  EXPECT_EQ((std::vector<TFileMatch>{{0, 6, true}}), all);

  // The UTF-8 mark EF BB BF counts 3 bytes. An unmarked file and a missing one both give 0, so the
  // result can't tell whether the file exists.
  const std::string marked = dir.file("marked.txt");
  WriteFile(marked, "\xEF\xBB\xBFline\n");
  EXPECT_EQ(3, FileBomLength(marked, TTextEncoding::Utf8));
  EXPECT_EQ(0, FileBomLength(file, TTextEncoding::Utf8));
  EXPECT_EQ(0, FileBomLength(dir.file("missing"), TTextEncoding::Utf8));
}

} // namespace
