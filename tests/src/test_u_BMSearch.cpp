/*
 * Tests a pattern search that skips through a text by shift values, and the in-memory source that
 * serves the text. Fixed cases pin the offsets found, a recording source pins which characters are
 * read and in what order, and random texts are checked against a search that tries every offset.
 * Search takes the start in a variable and overwrites it with the offset it finds, so the tests
 * set that variable anew before each call. Search offsets count from 0 but source positions from
 * 1: offset 2 is read as position 3.
 */
#include "search/u_BMSearch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

std::shared_ptr<ICharacterSource> Source(const std::string& _Text) { return std::make_shared<TStringBuffer>(_Text); }

// Serves a text and records every read, failing the test on a position outside 1 .. length.
class TRecordingSource : public ICharacterSource {
public:
  explicit TRecordingSource(std::string _Text) : FText(std::move(_Text)) {}

  char GetChar(int64_t _Position) const override {
    // Recorded before the range check, so that a read outside the text appears in the list too.
    FReads.push_back(_Position);
    if (_Position < 1 || _Position > GetLength()) {
      ADD_FAILURE() << "GetChar(" << _Position << ") outside 1 .. " << GetLength();
      // ADD_FAILURE does not end the test, so a value must be returned without indexing FText out
      // of bounds.
      return '\0';
    }
    return FText[static_cast<size_t>(_Position - 1)];
  }
  std::string Substring(int64_t, int32_t) const override {
    ++FOtherCalls;
    return std::string();
  }
  int64_t GetLength() const override {
    ++FLengthCalls;
    return static_cast<int64_t>(FText.size());
  }

  // Mutable because the const overrides write them. Nothing resets them, so a test that compares
  // exact reads needs a new source for each case.
  mutable std::vector<int64_t> FReads;
  mutable int FLengthCalls = 0;
  mutable int FOtherCalls = 0;

private:
  std::string FText;
};

// The reference: the leftmost occurrence at `_Start` or later, trying every offset.
std::optional<int64_t> NaiveSearch(const std::string& _Pattern, const std::string& _Text, int64_t _Start) {
  // Without this, compare would accept zero characters at `_Start`, while the search under test
  // reports an empty pattern as not found.
  if (_Pattern.empty())
    return std::nullopt;
  // The sum is signed and compared before any access, so a pattern longer than the rest of the
  // text never enters the loop. `_Start` must not be negative, since it is cast to size_t.
  for (int64_t at = _Start; at + static_cast<int64_t>(_Pattern.size()) <= static_cast<int64_t>(_Text.size()); ++at)
    if (_Text.compare(static_cast<size_t>(at), _Pattern.size(), _Pattern) == 0)
      return at;
  return std::nullopt;
}

std::string RandomText(std::mt19937& _Random, int _MaxLength) {
  // Three letters make repeats and near matches frequent. '\xC8' is negative where char is signed,
  // which would expose a shift table indexed without a cast to unsigned.
  static const char Alphabet[] = {'a', 'b', '\xC8'};
  // Both bounds are inclusive, so empty patterns and empty texts occur as well.
  std::uniform_int_distribution<int> length(0, _MaxLength), letter(0, 2);
  std::string text(static_cast<size_t>(length(_Random)), ' ');
  for (char& c : text)
    c = Alphabet[letter(_Random)];
  return text;
}

} // namespace

TEST(BMSearch, FindsTheLeftmostOccurrenceAtOrAfterTheStart) {
  constexpr int64_t NotFound = -1;
  // The starts go beyond the text on both sides: -5 searches from the beginning and finds "ab" in
  // "xabab" at 1, while the largest int64_t must give a plain miss although adding the pattern's
  // length to it would overflow.
  struct TCase {
    std::string Pattern, Text;
    int64_t Start, Found; // the offset, or NotFound (the position must stay at Start)
  } cases[] = {
      {"", "abc", 0, NotFound},
      {"", "", 0, NotFound},
      {"", "abc", 2, NotFound},
      {"a", "", 0, NotFound},
      {"while", "xxwhile", 0, 2},
      {"while", "xxwhile", 3, NotFound},
      {"abc", "abc", 0, 0},
      {"abcd", "abc", 0, NotFound},
      {"ab", "abxx", 0, 0},
      {"ab", "xxab", 2, 2},
      {"ab", "xxab", 3, NotFound},
      {"ab", "abab", 100, NotFound},
      {"ab", "abab", std::numeric_limits<int64_t>::max(), NotFound},
      {"ab", "xabab", -5, 1},
      {"a", "bab", 0, 1},
      {"aab", "aaab", 0, 1},
      {"aa", "aaa", 1, 1},
      {"bab", "baabbabbaa", 1, 4},
      {"aabb", "baaaabbbba", 2, 3},
      {"While", "while", 0, NotFound},
      {"WHILE", "while", 0, NotFound},
      {"\x80\xFF"s, "ab\x80\xFF\x80"s, 0, 2},
      {"\xE9t\xE9"s, "\xE9t\xC9\xE9t\xE9"s, 0, 3},
      {"\xFFx"s, "aaaa\xFF\xFF\xFFx"s, 0, 6},
      {"x\xFF"s, "\xFF\xFF\xFFxx\xFF"s, 0, 4},
      {"a\0b"s, "a\0a\0b"s, 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("pattern '" + c.Pattern + "' text '" + c.Text + "' start " + std::to_string(c.Start));
    TBMSearch search(c.Pattern);
    int64_t position = c.Start;
    bool found = search.Search(Source(c.Text), position);
    EXPECT_EQ(c.Found != NotFound, found);
    EXPECT_EQ(c.Found != NotFound ? c.Found : c.Start, position);
  }
}

TEST(BMSearch, WalkingThroughOverlappingCandidatesFromEveryStart) {
  // One object serves all the starts, so a search must leave nothing behind that changes the next
  // one.
  TBMSearch search("while");
  auto text = Source("whilewhile");
  for (int64_t start = 0; start <= 11; ++start) {
    SCOPED_TRACE(start);
    int64_t position = start;
    bool found = search.Search(text, position);
    EXPECT_EQ(start <= 5, found);
    // The pattern stands at 0 and 5: start 0 finds 0, starts 1 to 5 find 5, and from 6 on the
    // position stays as it was, even at 11, beyond the ten characters.
    EXPECT_EQ(start == 0 ? 0 : start <= 5 ? 5 : start, position);
  }
}

TEST(BMSearch, ShiftsByTheCharacterUnderTheLastPatternPosition) {
  // "while" shifts 'w' 4, 'h' 3, 'i' 2, 'l' 1 and every other value 5, its last letter 'e' too.
  struct TCase {
    std::string Pattern, Text;
    // One-based positions in reading order. In "xxxxwhile" the 'w' at 5 shifts by 4 to 9, where
    // the 'e' fits and the rest is compared backwards down to 5. In ten 'e's the mismatch at 4
    // shifts by 5, the value for the 'e' at 5, so 10 comes next.
    std::vector<int64_t> Reads;
  } cases[] = {
      {"while", std::string(20, 'z'), {5, 10, 15, 20}},
      {"while", std::string(10, 'e'), {5, 4, 10, 9}},
      {"while", "lllllll", {5, 6, 7}},
      {"while", "iiiiiii", {5, 7}},
      {"while", "wwwwwwwww", {5, 9}},
      {"while", "xxxxwhile", {5, 9, 8, 7, 6, 5}},
      {"\xC8x"s, "\xC8\xC8\xC8\xC8"s, {2, 3, 4}},
      {"ab", "a", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("pattern '" + c.Pattern + "' text '" + c.Text + "'");
    auto source = std::make_shared<TRecordingSource>(c.Text);
    int64_t position = 0;
    TBMSearch(c.Pattern).Search(source, position);
    EXPECT_EQ(c.Reads, source->FReads);
    EXPECT_EQ(0, source->FOtherCalls);
  }
}

TEST(BMSearch, EmptyPatternDoesNotReadTheSource) {
  auto source = std::make_shared<TRecordingSource>("abc");
  int64_t position = 1;
  EXPECT_FALSE(TBMSearch("").Search(source, position));
  EXPECT_EQ(1, position);
  EXPECT_TRUE(source->FReads.empty());
  // Not even the length is asked for: the empty pattern is settled before the source is touched.
  EXPECT_EQ(0, source->FLengthCalls);
}

TEST(BMSearch, AgreesWithANaiveSearchOnRandomTexts) {
  // A fixed seed repeats the same texts on each run with the same standard library, so a failure
  // can be reproduced.
  std::mt19937 random(20240601);
  for (int round = 0; round < 3000; ++round) {
    std::string pattern = RandomText(random, 5), text = RandomText(random, 40);
    TBMSearch search(pattern);
    auto source = std::make_shared<TRecordingSource>(text);
    // Runs to one past the text's length, to cover a start at the end and one beyond it.
    for (int64_t start = 0; start <= static_cast<int64_t>(text.size()) + 1; ++start) {
      std::optional<int64_t> expected = NaiveSearch(pattern, text, start);
      int64_t position = start;
      bool found = search.Search(source, position);
      ASSERT_EQ(expected.has_value(), found) << "pattern '" << pattern << "' text '" << text << "' start " << start;
      ASSERT_EQ(expected.value_or(start), position)
          << "pattern '" << pattern << "' text '" << text << "' start " << start;
    }
  }
}

TEST(StringBuffer, ServesItsTextWithOneBasedPositions) {
  auto buffer = Source("ab\xFF\x80 f"s);
  EXPECT_EQ(6, buffer->GetLength());
  EXPECT_EQ('a', buffer->GetChar(1));
  EXPECT_EQ('\xFF', buffer->GetChar(3));
  EXPECT_EQ('f', buffer->GetChar(6));
  EXPECT_EQ(0, Source("")->GetLength());
  // The s suffix keeps all three characters; a plain literal converted to a string would end at
  // the zero.
  EXPECT_EQ(3, Source("a\0b"s)->GetLength());
}

// A start below 1 is moved to 1 and the count is kept whole: start 0 with count 3 gives "abc", not
// "ab". The start 1 << 32 would become 0 if narrowed to 32 bits and then wrongly give "abc" as
// well.
TEST(StringBuffer, SubstringClipsToTheText) {
  struct TCase {
    std::string Text;
    int64_t Start;
    int32_t Count;
    std::string Expected;
  } cases[] = {
      {"abcdef", 1, 3, "abc"},
      {"abcdef", 4, 10, "def"},
      {"abcdef", 6, 1, "f"},
      {"abcdef", 0, 3, "abc"},
      {"abcdef", -5, 2, "ab"},
      {"abcdef", std::numeric_limits<int64_t>::min(), 1, "a"},
      {"abcdef", 7, 1, ""},
      {"abcdef", int64_t(1) << 32, 3, ""},
      {"abcdef", std::numeric_limits<int64_t>::max(), 5, ""},
      {"abcdef", 3, 0, ""},
      {"abcdef", 3, -1, ""},
      {"abcdef", 1, std::numeric_limits<int32_t>::max(), "abcdef"},
      {"", 1, 1, ""},
      {"", 0, 5, ""},
      {"x\0y"s, 1, 3, "x\0y"s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("'" + c.Text + "' from " + std::to_string(c.Start) + " count " + std::to_string(c.Count));
    EXPECT_EQ(c.Expected, Source(c.Text)->Substring(c.Start, c.Count));
  }
}
