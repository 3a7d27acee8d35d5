/*
 * Drives an opened text file through its life: scanning, reading lines, noticing what happened to
 * the file, rebuilding a wrong index and changing the encoding. The scan moves on through Tick, so
 * the tests settle the text before they rely on its final lines or state. Look, Mend and
 * SetEncoding report what they did as a TChange, and after one that starts the scan again the text
 * has to settle once more. A last test covers when following the end of a file stops.
 */
#include "document/u_OpenedText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "FailingReads.h"
#include "IndexFiles.h"
#include "TempDir.h"
#include "document/u_Follow.h"

using vandrel_test::FileExists;
using vandrel_test::TempDir;
using vandrel_test::WriteFile;

namespace {

using TState = TOpenedText::TState;
using TChange = TOpenedText::TChange;
using TPresence = TOpenedText::TPresence;

// Ticks until nothing more comes of the scan without a look; false when that takes far too long.
bool Settle(TOpenedText& _Text) {
  // 20,000 rounds with a sleep of at least 1 ms give the scan 20 seconds or more. Tick comes
  // before the question, so even a text already settled is ticked once.
  for (int i = 0; i < 20'000; ++i) {
    _Text.Tick();
    if (_Text.Settled())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

std::string Shown(TOpenedText& _Text, int32_t _Line) {
  std::string text;
  // Any result but Read gives a marker text, so a failed read cannot pass for an empty line. The
  // limit is 1,048,576, far above the longest line used here.
  return _Text.ReadShownLine(_Line, 1 << 20, text) == TIndexedLine::Read ? text : "<not read>";
}

void Append(const std::string& _File, const std::string& _Bytes) {
  // Appending keeps the same file and its old bytes, which is what makes a look see growth and not
  // a new file. Closing flushes the bytes before the test looks.
  std::FILE* file = std::fopen(_File.c_str(), "ab");
  ASSERT_NE(nullptr, file);
  std::fwrite(_Bytes.data(), 1, _Bytes.size(), file);
  std::fclose(file);
}

// Reused indexes are compared with their text unless a test turns that off for its life.
class TNoCheckOfReusedIndexes {
public:
  TNoCheckOfReusedIndexes() { TTextFileIndexer::SetCheckingReused(false); }
  ~TNoCheckOfReusedIndexes() { TTextFileIndexer::SetCheckingReused(true); }
  // The switch is static and shared by all indexers. A copy's destructor would turn the check on
  // again while the first object still lives.
  TNoCheckOfReusedIndexes(const TNoCheckOfReusedIndexes&) = delete;
  TNoCheckOfReusedIndexes& operator=(const TNoCheckOfReusedIndexes&) = delete;
};

// 5,000 lines of 16 bytes and an index beside them that lost entry 3000: every entry the opening
// samples is still a line start.
void WriteWithEntryLost(const std::string& _File) {
  const std::string lines = vandrel_test::SixteenByteLines(5000);
  WriteFile(_File, lines);
  std::vector<int64_t> starts = vandrel_test::LineStarts(lines);
  starts.erase(starts.begin() + 3000);
  WriteFile(_File + ".LineIndex", vandrel_test::IndexBytes(starts));
}

class OpenedText : public testing::Test {
protected:
  // Must stay declared before FFile, whose initializer uses it, since members are initialized in
  // the order of declaration.
  TempDir FDir;
  const std::string FFile = FDir.file("app.log");
};

} // namespace

TEST_F(OpenedText, ScansAndShowsItsLinesDecodedWithTheirLengthsInTheFilesBytes) {
  // UTF-16 LE with its byte order mark: "é" CR LF "ab" LF.
  WriteFile(FFile, std::string("\xFF\xFE\xE9\x00\r\x00\n\x00"
                               "a\x00"
                               "b\x00\n\x00",
                               14));
  TOpenedText text(FFile);
  ASSERT_TRUE(Settle(text));
  EXPECT_EQ(TState::Scanned, text.State());
  EXPECT_EQ(TTextEncoding::Utf16LE, text.Encoding());
  EXPECT_FALSE(text.EncodingChosen());
  // The final LF starts an empty third line, so 3 is the first number without a line.
  EXPECT_EQ(3, text.Lines());
  EXPECT_EQ("\xC3\xA9", Shown(text, 0)) << "without the byte order mark and the CR LF";
  EXPECT_EQ("ab", Shown(text, 1));
  EXPECT_EQ(2, text.FirstLineMark());
  // Two bytes of mark and two of "é"; the four bytes of CR LF are not counted.
  EXPECT_EQ(4, text.LineLength(0)) << "the mark is the line's";
  EXPECT_EQ(4, text.LineLength(1));
  EXPECT_EQ(-1, text.LineLength(3));
  EXPECT_EQ(4, text.FileBytesOf(0, "\xC3\xA9")) << "the mark and one unit";
  EXPECT_EQ(4, text.FileBytesOf(1, "ab"));
  std::string line;
  EXPECT_EQ(TIndexedLine::NotIndexed, text.ReadShownLine(3, 100, line));
  EXPECT_EQ(100, text.ScanPercent());
}

TEST_F(OpenedText, AViewReadsAsMuchOfALineAsItsPaintDrawsInTheFilesCodeUnits) {
  // UTF-16 BE with its byte order mark: "abcdef" LF "ghijkl".
  std::string bytes = "\xFE\xFF";
  // The zero byte before each ASCII character makes it one big-endian unit.
  for (const char c : std::string("abcdef\nghijkl"))
    bytes += std::string(1, '\0') + c;
  WriteFile(FFile, bytes);
  TOpenedText text(FFile);
  ASSERT_TRUE(Settle(text));
  const struct {
    int32_t Line;
    // Counts code units and not bytes, so 4 gives "abcd" although these take 8 bytes. The byte
    // order mark takes nothing from it, and -1 reads the whole line.
    int32_t DrawnPrefix;
    std::string Expected;
  } cases[] = {{0, 4, "abcd"}, {0, -1, "abcdef"}, {1, 4, "ghij"}, {1, -1, "ghijkl"}, {1, 0, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.Line << ", prefix " << c.DrawnPrefix);
    std::string line;
    EXPECT_EQ(TIndexedLine::Read, text.ReadViewLine(c.Line, c.DrawnPrefix, line));
    EXPECT_EQ(c.Expected, line);
  }
}

TEST_F(OpenedText, AViewShownFromWithinALineReadsFromTheNextCharactersStart) {
  // UTF-8 "aé€𝄞b" (1 + 2 + 3 + 4 + 1 bytes) CR LF, then "xyz" without a line end.
  const std::string utf8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E"
                           "b\r\nxyz";
  // UTF-16 LE with its byte order mark: "a𝄞bc" LF "de".
  const std::string utf16("\xFF\xFE"
                          "a\0\x34\xD8\x1E\xDD"
                          "b\0c\0\n\0d\0e\0",
                          18);
  const struct {
    std::string Bytes;
    int32_t Line;
    // In code units from the line's first character, after any mark: in the UTF-16 line "a" is 0,
    // the pair 1 and 2, "b" 3.
    int64_t From;
    // Counted from the start that was found and not from From: 7 with a prefix of 3 skips bytes 7
    // to 9 and still reads "b" at 10.
    int32_t DrawnPrefix;
    // The literals break before "b" because it is a hex digit and would be taken into the escape
    // in front of it.
    std::string Expected;
    int64_t Start;
  } cases[] = {
      {utf8, 0, 1, 100,
       "\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E"
       "b",
       1},
      {utf8, 0, 2, 100,
       "\xE2\x82\xAC\xF0\x9D\x84\x9E"
       "b",
       3},                                     // inside "é": from the next character, "€"
      {utf8, 0, 7, 3, "b", 10},                // inside "𝄞", three bytes of it left
      {utf8, 0, 3, 3, "\xE2\x82\xAC", 3},      // the prefix bounds it
      {utf8, 0, 11, 100, "", 11},              // at its end: no CR
      {utf8, 0, 50, 100, "", 11},              // past its end
      {utf8, 1, 1, 100, "yz", 1},              // the last line, without LF
      {utf16, 0, 2, 100, "bc", 3},             // inside the pair, after the mark
      {utf16, 0, 1, 2, "\xF0\x9D\x84\x9E", 1}, // the pair's two units
      {utf16, 1, 1, 100, "e", 1},
      {"ab\xE9\xE9xy\n", 0, 3, 2, "\xC3\xA9x", 3}, // Windows-1252 is read as its own bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.Line << " from " << c.From << " of "
                                    << testing::PrintToString(c.Bytes));
    WriteFile(FFile, c.Bytes);
    // Only the row that begins with "ab" has its encoding chosen; the others leave it to be found
    // in the file.
    TOpenedText text(
        FFile, c.Bytes[0] == 'a' && c.Bytes[1] == 'b' ? std::optional(TTextEncoding::Windows1252) : std::nullopt, true);
    ASSERT_TRUE(Settle(text));
    std::string part;
    int64_t start = -1;
    EXPECT_EQ(TIndexedLine::Read, text.ReadViewLinePart(c.Line, c.From, c.DrawnPrefix, part, start));
    EXPECT_EQ(c.Expected, part);
    EXPECT_EQ(c.Start, start);
    text.Close();
  }
}

TEST_F(OpenedText, ALookActsOnWhatBecameOfTheFile) {
  const std::string lines = vandrel_test::SixteenByteLines(1000);
  // With its LF this makes 20,001 bytes, more than the 16,000 of the first text. The file has
  // grown by size alone, yet its old content is gone, so the look must report a truncation.
  const std::string wide(20'000, 'x');
  struct TCase {
    const char* What;
    std::function<void(const std::string& _File)> Change;
    TChange Expected;
    TPresence Presence;
    // The lines indexed afterwards, and the text of the last but one (the last is empty).
    int32_t Lines;
    std::string LastButOne;
  };
  const TCase cases[] = {
      {"nothing", [](const std::string&) {}, TChange::None, TPresence::Present, 1001, "000000000001000"},
      {"lines written", [](const std::string& _File) { Append(_File, "more\nand more\n"); }, TChange::Grown,
       TPresence::Present, 1003, "and more"},
      {"cut shorter", [&](const std::string& _File) { WriteFile(_File, lines.substr(0, 160)); }, TChange::Truncated,
       TPresence::Present, 11, "000000000000010"},
      {"cut and written longer", [&](const std::string& _File) { WriteFile(_File, wide + "\n"); }, TChange::Truncated,
       TPresence::Present, 2, wide},
      {"rotated",
       [&](const std::string& _File) {
         // The opened file lives on under the other name while a new one takes its place, so the
         // look finds a different file behind the same name.
         std::filesystem::rename(_File, _File + ".1");
         WriteFile(_File, "new\n");
       },
       TChange::Replaced, TPresence::Present, 2, "new"},
      {"deleted", [](const std::string& _File) { std::filesystem::remove(_File); }, TChange::None, TPresence::Deleted,
       1001, "000000000001000"},
      {"moved away", [](const std::string& _File) { std::filesystem::rename(_File, _File + ".1"); }, TChange::None,
       TPresence::MovedAway, 1001, "000000000001000"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    // The rows that rename leave this file behind. Removing a path that does not exist returns
    // false and does not throw.
    std::filesystem::remove(FFile + ".1");
    WriteFile(FFile, lines);
    TOpenedText text(FFile, std::nullopt, true);
    ASSERT_TRUE(Settle(text));
    c.Change(FFile);
    EXPECT_EQ(c.Expected, text.Look());
    EXPECT_EQ(c.Presence, text.Presence());
    // The look only starts the new scan, so the line count is compared after it has settled. For a
    // deleted or moved file the lines found before remain readable.
    ASSERT_TRUE(Settle(text));
    EXPECT_EQ(TState::Scanned, text.State());
    EXPECT_EQ(c.Lines, text.Lines());
    EXPECT_EQ(c.LastButOne, Shown(text, c.Lines - 2));
    text.Close();
    EXPECT_FALSE(text.Open());
    // The index of a file whose name is gone is shown by no view again: it goes with it.
    EXPECT_EQ(c.Presence == TPresence::Present, FileExists(FFile + ".LineIndex"));
  }
}

TEST_F(OpenedText, ALineThatDoesNotFitItsIndexStopsTheReadsUntilMendRebuildsIt) {
  // Declared before the text, so the check is off when the text opens and comes back only after
  // the text is destroyed. With it on, the check itself could find the lost entry before a read
  // does.
  const TNoCheckOfReusedIndexes noCheck;
  WriteWithEntryLost(FFile);
  TOpenedText text(FFile);
  int wanted = 0;
  text.OnRebuildWanted = [&] { ++wanted; };
  ASSERT_TRUE(Settle(text));
  EXPECT_EQ("000000000002999", Shown(text, 2998));
  std::string line;
  EXPECT_EQ(TIndexedLine::Mismatch, text.ReadShownLine(2999, 100, line));
  EXPECT_TRUE(text.RebuildWanted());
  EXPECT_EQ(TIndexedLine::Mismatch, text.ReadShownLine(0, 100, line)) << "no line is trusted any more";
  EXPECT_EQ(2, text.Mismatches());
  EXPECT_EQ(1, wanted) << "the view is told once";
  int releasing = 0;
  text.OnReleasing = [&] { ++releasing; };
  EXPECT_EQ(TChange::Rebuilt, text.Mend());
  EXPECT_EQ(1, releasing) << "the searches over the old index end first";
  EXPECT_EQ(TState::Rebuilding, text.State());
  EXPECT_FALSE(text.RebuildWanted());
  EXPECT_EQ(TChange::None, text.Mend()) << "once";
  ASSERT_TRUE(Settle(text));
  EXPECT_EQ(5001, text.Lines());
  EXPECT_EQ("000000000003001", Shown(text, 3000));
}

TEST_F(OpenedText, AReusedIndexTheCheckFindsWrongIsRebuiltByATick) {
  WriteWithEntryLost(FFile);
  TOpenedText text(FFile);
  // Asked before the first Tick, so this is still the count of the index with the lost entry.
  EXPECT_EQ(5000, text.Lines()) << "the index found is shown at once";
  std::vector<TState> seen;
  int rebuilt = 0;
  // Settle would hide the states in between, so the loop ticks by itself and notes each change of
  // state.
  for (int i = 0; i < 20'000 && !text.Settled(); ++i) {
    rebuilt += text.Tick() == TChange::Rebuilt ? 1 : 0;
    if (seen.empty() || seen.back() != text.State())
      seen.push_back(text.State());
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The loop also ends when its rounds run out, so this tells a finished scan from a timeout.
  ASSERT_TRUE(text.Settled());
  EXPECT_EQ(1, rebuilt);
  EXPECT_NE(seen.end(), std::find(seen.begin(), seen.end(), TState::Rebuilding));
  EXPECT_EQ(TState::Scanned, seen.back());
  EXPECT_EQ(5001, text.Lines());
  EXPECT_EQ("000000000003001", Shown(text, 3000));
}

TEST_F(OpenedText, AScanAFaultStoppedStaysStoppedUntilALookAfterATickLetsItGoOn) {
  const std::string lines = vandrel_test::SixteenByteLines(20'000);
  WriteFile(FFile, lines);
  constexpr int64_t FailFrom = int64_t(128) << 10;
  bool failing = true;
  std::optional<vandrel_test::TFailingReads> faults;
  // In place before the text opens, so that the first scan meets it. Reads on the view thread are
  // let through, which keeps the lines already found readable. The path is compared in canonical
  // form, as the temporary directory may be reached through a link.
  faults.emplace([&](const std::string& _File, int64_t _Position, bool _ViewThread) {
    return failing && !_ViewThread && _File == std::filesystem::canonical(FFile).string() && _Position >= FailFrom;
  });
  TOpenedText text(FFile, std::nullopt, true);
  ASSERT_TRUE(Settle(text));
  EXPECT_EQ(TState::Stopped, text.State());
  ASSERT_NE(nullptr, text.Error());
  const int32_t before = text.Lines();
  // The file has 320,000 bytes and reads fail from 131,072 on, so the scan cannot reach all 20,001
  // lines.
  EXPECT_LT(before, 20'001);
  EXPECT_NE("<not read>", Shown(text, before - 2)) << "the lines found before the fault stay";
  // Resumed tells that the scan was started again, not that it got any further; it stops at the
  // same place.
  EXPECT_EQ(TChange::Resumed, text.Look()) << "the fault goes on failing";
  ASSERT_TRUE(Settle(text));
  EXPECT_EQ(TState::Stopped, text.State());
  // The fault function holds this by reference, so reads succeed from here on without removing it.
  failing = false;
  EXPECT_EQ(TChange::Resumed, text.Look());
  EXPECT_EQ(TState::Stopped, text.State()) << "named until the scan finds a line";
  ASSERT_TRUE(Settle(text));
  faults.reset();
  EXPECT_EQ(TState::Scanned, text.State());
  EXPECT_EQ(nullptr, text.Error());
  EXPECT_EQ(20'001, text.Lines());
}

TEST_F(OpenedText, AnEncodingWithOtherLineEndsOpensTheFileAnew) {
  WriteFile(FFile, "caf\xE9\nline two\n");
  TOpenedText text(FFile);
  ASSERT_TRUE(Settle(text));
  EXPECT_EQ(TTextEncoding::Windows1252, text.Encoding());
  int releasing = 0;
  text.OnReleasing = [&] { ++releasing; };
  // Both encodings end a line with the single byte LF, so the index stays valid and just the
  // decoding changes.
  EXPECT_EQ(TChange::None, text.SetEncoding(TTextEncoding::Iso8859_1)) << "the same line ends";
  EXPECT_TRUE(text.EncodingChosen());
  EXPECT_EQ("caf\xC3\xA9", Shown(text, 0));
  EXPECT_EQ(0, releasing);
  EXPECT_EQ(TChange::Reencoded, text.SetEncoding(TTextEncoding::Utf16LE));
  EXPECT_EQ(1, releasing);
  EXPECT_EQ(TTextEncoding::Utf16LE, text.Encoding());
  EXPECT_EQ(TCodeUnit::Utf16LE, text.CodeUnit());
  ASSERT_TRUE(Settle(text));
  // The first LF byte, at offset 4, pairs with "l" into the unit 0x6C0A. The second, at 13, is the
  // upper half of 0x0A6F.
  EXPECT_EQ(1, text.Lines()) << "no LF unit at an even offset";
  EXPECT_EQ(TChange::Reencoded, text.SetEncoding(std::nullopt)) << "found in the file again";
  EXPECT_FALSE(text.EncodingChosen());
  EXPECT_EQ(TTextEncoding::Windows1252, text.Encoding());
  ASSERT_TRUE(Settle(text));
  EXPECT_EQ(3, text.Lines());
}

TEST_F(OpenedText, AFileThatCannotBeOpenedLeavesNoIndex) {
  // The constructor throws, so no object is left to close, and the failed opening must not leave
  // an index file.
  EXPECT_THROW(TOpenedText(FDir.file("missing.log")), std::exception);
  EXPECT_FALSE(FileExists(FDir.file("missing.log.LineIndex")));
}

TEST(Follow, TheUserEndsItAndTheViewsOwnMovesDoNot) {
  struct TStep {
    const char* What;
    std::function<bool(TFollow&)> Report;
    bool Ended;
  };
  const TStep steps[] = {
      {"the last row chosen", [](TFollow& _F) { return _F.RowChosen(99, 99); }, false},
      {"the last row still in view", [](TFollow& _F) { return _F.Scrolled(60, 40, 99); }, false},
      {"another row, by the view itself",
       [](TFollow& _F) {
         const TFollow::TOwnMove own(_F);
         // Both reports are tried, because the second runs when the first returns false. The guard
         // lives until the result is known, so neither move counts as the user's.
         return _F.RowChosen(10, 99) || _F.Scrolled(0, 40, 99);
       },
       false},
      {"the last row scrolled out of view", [](TFollow& _F) { return _F.Scrolled(59, 40, 99); }, true},
      {"another row chosen", [](TFollow& _F) { return _F.RowChosen(98, 99); }, true},
  };
  // With 40 rows in view and 99 the last, a top row of 60 shows 60 to 99, while 59 shows 59 to 98
  // and loses the last row.
  for (const TStep& step : steps) {
    SCOPED_TRACE(step.What);
    TFollow follow;
    // The same report runs first with following off, where it must return false whatever the row
    // expects later.
    EXPECT_FALSE(step.Report(follow)) << "nothing ends while off";
    follow.Set(true);
    EXPECT_EQ(step.Ended, step.Report(follow));
    EXPECT_EQ(!step.Ended, follow.On());
  }
}
