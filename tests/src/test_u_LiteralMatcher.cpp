#include "search/u_LiteralMatcher.h"

#include <gtest/gtest.h>

#include <array>
#include <random>

namespace {

using TFold = std::array<unsigned char, 256>;

TFold FoldOf(bool _IgnoreCase) {
  TFold fold{};
  for (int byte = 0; byte < 256; ++byte)
    fold[static_cast<size_t>(byte)] = _IgnoreCase && byte >= 'A' && byte <= 'Z' ? byte + 32 : byte;
  return fold;
}

int64_t NaiveFind(const std::string& _Text, const std::string& _Pattern, const TFold& _Fold, int64_t _From) {
  auto fold = [&](char _C) { return _Fold[static_cast<unsigned char>(_C)]; };
  for (size_t start = static_cast<size_t>(_From); !_Pattern.empty() && start + _Pattern.size() <= _Text.size();
       ++start) {
    size_t i = 0;
    while (i < _Pattern.size() && fold(_Text[start + i]) == fold(_Pattern[i]))
      ++i;
    if (i == _Pattern.size())
      return static_cast<int64_t>(start);
  }
  return -1;
}

// Every kernel finds every occurrence the byte-by-byte compare finds, from every start, in texts
// of few letters (many candidates that fail late) whose lengths cross the vector widths: matching
// case, ignoring A-Z's, and by tables where é folds with É (C9) or, three bytes in one class, with
// É and b, which the vector compare of two cases cannot look for.
TEST(LiteralMatcher, EveryKernelFindsWhatAByteCompareFinds) {
  std::mt19937_64 random(11);
  const std::string patterns[] = {"a",   "Ab",   "abA",     "aaaa", "b\xE9", "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz",
                                  "a-b", "\xC9", "\xE9\xE9"};
  struct TTable {
    const char* Name;
    TFold Fold;
    bool Ascii; // made by the A-Z constructor
  };
  std::vector<TTable> tables = {{"match case", FoldOf(false), true}, {"A-Z", FoldOf(true), true}};
  TFold eAcute = FoldOf(true);
  eAcute[0xC9] = 0xE9;
  tables.push_back({"E acute", eAcute, false});
  TFold three = eAcute;
  three['b'] = 0xE9;
  three['B'] = 0xE9;
  tables.push_back({"three in one", three, false});
  for (const auto& [kernel, name] : TLiteralMatcher::Kernels()) {
    if (!TLiteralMatcher::Supported(kernel))
      continue;
    for (const std::string& pattern : patterns)
      for (const TTable& table : tables) {
        const TLiteralMatcher matcher = table.Ascii ? TLiteralMatcher(pattern, table.Fold['A'] == 'a', kernel)
                                                    : TLiteralMatcher(pattern, table.Fold, kernel);
        for (int length : {0, 1, 3, 15, 16, 17, 31, 32, 33, 47, 64, 100, 300}) {
          std::string text;
          for (int i = 0; i < length; ++i)
            text += "aAbB-\xE9z\xC9"[random() % 8];
          for (int64_t from = 0; from <= length; ++from) {
            SCOPED_TRACE(std::string(name) + " /" + pattern + "/ " + table.Name + " in '" + text + "' from " +
                         std::to_string(from));
            ASSERT_EQ(NaiveFind(text, pattern, table.Fold, from),
                      matcher.Find(text.data(), static_cast<int64_t>(text.size()), from));
          }
        }
      }
  }
}

// Ignoring case folds A-Z and a-z only: the bytes just outside them ('@' and '[' before and
// after the capitals, '`' and '{' around the small letters) are 32 apart as well, and stay
// themselves. Each pair is looked for one way and the other, alone and with a letter beside it
// (which makes the other byte a probe), past the vector widths.
TEST(LiteralMatcher, IgnoringCaseFoldsTheLettersAtTheEndsOfTheAlphabetAndNothingBesideThem) {
  const struct {
    char Upper;
    char Lower;
    bool Same;
  } pairs[] = {{'A', 'a', true}, {'Z', 'z', true}, {'M', 'm', true}, {'@', '`', false}, {'[', '{', false}};
  for (const auto& [kernel, name] : TLiteralMatcher::Kernels()) {
    if (!TLiteralMatcher::Supported(kernel))
      continue;
    for (const auto& pair : pairs)
      for (const bool upperInText : {false, true})
        for (const std::string& beside : {std::string(), std::string("q")}) {
          const char inText = upperInText ? pair.Upper : pair.Lower;
          const char inPattern = upperInText ? pair.Lower : pair.Upper;
          const std::string pattern = std::string(1, inPattern) + beside;
          const std::string text = std::string(40, '-') + inText + beside + std::string(40, '-');
          SCOPED_TRACE(std::string(name) + " /" + pattern + "/ in '" + text + "'");
          const int64_t expected = pair.Same ? 40 : -1;
          EXPECT_EQ(expected, TLiteralMatcher(pattern, true, kernel).Find(text.data(), 82 + int64_t(beside.size()), 0));
          EXPECT_EQ(-1, TLiteralMatcher(pattern, false, kernel).Find(text.data(), 82 + int64_t(beside.size()), 0));
        }
  }
}

TEST(LiteralMatcher, ItFindsNothingForAnEmptyPatternOrOneLongerThanTheText) {
  const std::string text = "abc";
  EXPECT_EQ(-1, TLiteralMatcher("").Find(text.data(), 3, 0));
  EXPECT_EQ(-1, TLiteralMatcher("abcd").Find(text.data(), 3, 0));
  EXPECT_EQ(-1, TLiteralMatcher("c").Find(text.data(), 3, 3));
  EXPECT_EQ(2, TLiteralMatcher("C", true).Find(text.data(), 3, 0));
}

} // namespace
