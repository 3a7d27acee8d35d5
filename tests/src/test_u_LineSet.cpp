#include "search/u_LineSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// A set of the lines a `_Keep` says, appended to a TLineSet and to a vector.
struct TBoth {
  TLineSet Set;
  std::vector<int32_t> Reference;
  void Append(int32_t _Line) {
    Set.Append(_Line);
    Reference.push_back(_Line);
  }
};

// The readings of `_Both.Set` against the vector: members by index and back, the index of the
// first member at or after lines near members and between them, and a few slices.
void ExpectSameAsReference(const TBoth& _Both, uint64_t _Seed) {
  const std::vector<int32_t>& reference = _Both.Reference;
  const TLineSet& set = _Both.Set;
  ASSERT_EQ(static_cast<int64_t>(reference.size()), set.Count());
  // Every member near the ends, and a sample between: a block's walk is long for a bitmap.
  for (size_t i = 0; i < reference.size(); i += i < 2000 || i + 2000 > reference.size() ? 1 : 61) {
    ASSERT_EQ(reference[i], set.Line(static_cast<int64_t>(i))) << "member " << i;
    ASSERT_EQ(static_cast<int64_t>(i), set.IndexOf(reference[i]));
  }
  EXPECT_EQ(-1, set.Line(-1));
  EXPECT_EQ(-1, set.Line(set.Count()));
  std::mt19937_64 random(_Seed);
  std::vector<int32_t> probes = {0, 1, TLineSet::BlockLines - 1, TLineSet::BlockLines, INT32_MAX};
  for (int i = 0; i < 1000 && !reference.empty(); ++i) {
    const int32_t member = reference[random() % reference.size()];
    probes.push_back(member);
    probes.push_back(member > 0 ? member - 1 : 0);
    probes.push_back(member < INT32_MAX ? member + 1 : member);
    probes.push_back(static_cast<int32_t>(random() % (static_cast<uint64_t>(reference.back()) + 2)));
  }
  for (const int32_t probe : probes) {
    const auto at = std::lower_bound(reference.begin(), reference.end(), probe);
    ASSERT_EQ(at - reference.begin(), set.LowerBound(probe)) << "line " << probe;
    ASSERT_EQ(at != reference.end() && *at == probe ? at - reference.begin() : -1, set.IndexOf(probe))
        << "line " << probe;
  }
  for (int i = 0; i < 20 && !reference.empty(); ++i) {
    const int64_t from = static_cast<int64_t>(random() % reference.size());
    const int64_t count = static_cast<int64_t>(random() % 300);
    const auto end = reference.begin() + std::min<int64_t>(from + count, static_cast<int64_t>(reference.size()));
    EXPECT_EQ(std::vector<int32_t>(reference.begin() + from, end), set.Lines(from, count));
  }
}

// Sets of every density and of runs short and long, each block taking the forms they give.
struct TDensityCase {
  const char* Name;
  double Density;   // of members among the lines
  int32_t RunLines; // members come in runs of about this many lines
  int32_t First;
  int32_t Lines;
};
const TDensityCase DensityCases[] = {
    {"empty", 0, 1, 0, 0},
    {"sparse: arrays", 0.01, 1, 0, 300'000},
    {"dense: bitmaps", 0.9, 1, 0, 300'000},
    {"long runs", 0.5, 5000, 0, 400'000},
    {"half of each block: a form per block by turns", 0.5, 40'000, 3, 600'000},
    {"every line", 1, 1, 0, 200'000},
    {"up to the last line there is", 0.3, 3, INT32_MAX - 200'000, 200'001},
};

// The members of a case, ascending; seeded.
std::vector<int32_t> MembersOf(const TDensityCase& _Case) {
  std::mt19937_64 random(42);
  std::vector<int32_t> members;
  bool inRun = false;
  for (int64_t line = _Case.First; line < int64_t(_Case.First) + _Case.Lines; ++line) {
    if (_Case.RunLines > 1 ? random() % static_cast<uint64_t>(_Case.RunLines) == 0 : true)
      inRun = _Case.RunLines > 1 ? !inRun : std::uniform_real_distribution<double>(0, 1)(random) < _Case.Density;
    if (inRun)
      members.push_back(static_cast<int32_t>(line));
  }
  return members;
}

TEST(LineSet, ReadsAsASortedVectorOfTheSameLinesAtEveryDensityAndInEveryForm) {
  for (const auto& c : DensityCases) {
    SCOPED_TRACE(c.Name);
    TBoth both;
    for (const int32_t line : MembersOf(c))
      both.Append(line);
    ExpectSameAsReference(both, 7);
  }
}

TEST(LineSet, LinesAppendedInBatchesMakeTheSetThatAppendsOneByOneMake) {
  // Batches of 1 to 3000 lines, each repeating a few of the lines before it (ignored), so that
  // runs of neighbours start and end inside batches, across them and at blocks' edges.
  for (const auto& c : DensityCases) {
    SCOPED_TRACE(c.Name);
    const std::vector<int32_t> members = MembersOf(c);
    TLineSet single;
    for (const int32_t line : members)
      single.Append(line);
    std::mt19937_64 random(5);
    TBoth batched;
    for (size_t at = 0; at < members.size();) {
      const size_t end = std::min(members.size(), at + 1 + random() % 3000);
      const size_t from = at - std::min<size_t>(at, random() % 4);
      batched.Set.Append(std::vector<int32_t>(members.begin() + static_cast<ptrdiff_t>(from),
                                              members.begin() + static_cast<ptrdiff_t>(end)));
      at = end;
    }
    batched.Reference = members;
    ExpectSameAsReference(batched, 8);
    EXPECT_EQ(single.MemoryBytes(), batched.Set.MemoryBytes()) << "each block in the same form";
  }
}

TEST(LineSet, ALineNotAfterTheLastIsIgnored) {
  TBoth both;
  for (const int32_t line : {5, 9, 70'000})
    both.Append(line);
  for (const int32_t line : {70'000, 9, 0})
    both.Set.Append(line);
  ExpectSameAsReference(both, 1);
}

TEST(LineSet, TruncateDropsTheMembersFromALineOnAndTheSetGrowsOnFromThere) {
  const struct {
    const char* Name;
    int32_t Step; // the members: every Step-th line
    int32_t Lines;
    int32_t From; // truncated from this line
  } cases[] = {
      {"inside a bitmap block", 1, 140'000, 100'001},
      {"inside an array block", 97, 140'000, 70'000},
      {"at a block's first line", 2, 140'000, TLineSet::BlockLines * 2},
      {"before every member", 3, 1000, 0},
      {"after every member", 3, 1000, 5000},
      {"at the last member", 5, 1000, 995},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TBoth both;
    for (int32_t line = 0; line < c.Lines; line += c.Step)
      both.Append(line);
    both.Set.Truncate(c.From);
    std::erase_if(both.Reference, [&](int32_t _Line) { return _Line >= c.From; });
    ExpectSameAsReference(both, 3);
    // Growing on after the cut lines, the set must not keep a stale last line or block.
    for (int32_t line = c.From; line < c.From + 20'000; line += 2)
      both.Append(line);
    ExpectSameAsReference(both, 4);
  }
}

TEST(LineSet, TakesFarLessThanFourBytesALineWhetherMostOrFewLinesBelong) {
  const struct {
    const char* Name;
    double Density;
    double MaxBytesPerLine; // of the file's lines
    double MaxBytesPerMember;
  } cases[] = {
      {"90 % of the lines", 0.9, 0.15, 0.2},
      {"1 % of the lines", 0.01, 0.03, 2.5},
      {"every line", 1, 0.01, 0.01},
  };
  constexpr int32_t Lines = 2'000'000;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::mt19937_64 random(9);
    TLineSet set;
    for (int32_t line = 0; line < Lines; ++line)
      if (std::uniform_real_distribution<double>(0, 1)(random) < c.Density)
        set.Append(line);
    const auto bytes = static_cast<double>(set.MemoryBytes());
    EXPECT_LT(bytes / Lines, c.MaxBytesPerLine) << bytes << " bytes";
    EXPECT_LT(bytes / static_cast<double>(set.Count()), c.MaxBytesPerMember) << bytes << " bytes";
  }
}

// Under ThreadSanitizer, a reader's look at a set that grows meanwhile.
TEST(LineSet, ReadersSeeAConsistentSetWhileOneThreadAppends) {
  TLineSet set;
  constexpr int32_t Members = 30'000;
  std::atomic<bool> done{false};
  std::jthread writer([&] {
    std::vector<int32_t> batch;
    for (int32_t i = 0; i < Members; ++i) {
      batch.push_back(i * 3);
      if (batch.size() == 100 || i + 1 == Members) {
        set.Append(batch);
        batch.clear();
      }
    }
    done = true;
  });
  int64_t bad = 0;
  for (int64_t looks = 0; !done || looks == 0; ++looks) {
    const int64_t count = set.Count();
    if (count > 0 && set.Line(count - 1) != (count - 1) * 3)
      ++bad;
    if (count > 0 && set.LowerBound(static_cast<int32_t>((count - 1) * 3)) != count - 1)
      ++bad;
  }
  writer.join();
  EXPECT_EQ(0, bad);
  EXPECT_EQ(Members, set.Count());
}

} // namespace
