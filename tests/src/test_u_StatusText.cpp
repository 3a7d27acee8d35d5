/*
 * Pins the wording of the status line and of its tip, which join a state text with notes about the
 * index, the file and the search. The first test drives one TStatusText through a sequence, so
 * each expectation there depends on the calls before it. The other two call the functions that
 * build the texts and keep no state between calls.
 */
#include "document/u_StatusText.h"

#include <gtest/gtest.h>

#include "document/u_LineNumberFormat.h"

using TNote = TStatusText::TNote;

TEST(StatusText, TheNotesFollowTheStateInTheirOwnOrderWhateverOrderTheyCameIn) {
  TStatusText status;
  status.SetState("Total lines: 3");
  EXPECT_EQ("Total lines: 3", status.Text());
  EXPECT_TRUE(status.SetNote(TNote::Search, "Search wrapped"));
  EXPECT_TRUE(status.SetNote(TNote::Change, "File truncated: reloaded"));
  EXPECT_TRUE(status.SetNote(TNote::Memory, "Index in memory: why"));
  EXPECT_FALSE(status.SetNote(TNote::Memory, "Index in memory: why")) << "the same note is no change";
  EXPECT_EQ("Total lines: 3 - Index in memory: why - File truncated: reloaded - Search wrapped", status.Text());
  EXPECT_EQ("Total lines: 3\nIndex in memory: why\nFile truncated: reloaded\nSearch wrapped", status.Tip());
  // Drops the Memory and Change notes in one call, which takes the text from four parts to two.
  status.ClearFileNotes();
  EXPECT_EQ("Total lines: 3 - Search wrapped", status.Text()) << "the find bar's note is the bar's own";
  // An empty note removes the entry together with its separator, so the tip ends without a line
  // feed.
  EXPECT_TRUE(status.SetNote(TNote::Search, ""));
  EXPECT_EQ("Total lines: 3", status.Tip());
}

TEST(StatusText, StatesNameTheirNumbersAsTheWindowShowsThem) {
  // Grouped by the locale's separator, whichever the test runs under.
  const std::string most = FormatLineNumber(2'147'483'647);
  // Ten digits and three separators of one byte each make 13.
  ASSERT_EQ(13u, most.size());
  EXPECT_EQ("Total lines: " + most, TotalLinesText(2'147'483'647));
  EXPECT_EQ("Total lines: " + FormatLineNumber(1000) + " (checking the index)", CheckingIndexText(1000));
  EXPECT_EQ("Indexing 42% (" + FormatLineNumber(12'345) + " lines)", IndexingText(42, 12'345));
  EXPECT_EQ("Indexing stopped: the scan was aborted", IndexingStoppedText("the scan was aborted"));
  EXPECT_EQ("Current line: 1", CurrentLineText(1));
}

TEST(StatusText, TheNotesOnTheFileSayWhatBecameOfIt) {
  using TPresence = TOpenedText::TPresence;
  using TChange = TOpenedText::TChange;
  EXPECT_EQ("", PresenceNote(TPresence::Present));
  EXPECT_EQ("File deleted: showing what was read", PresenceNote(TPresence::Deleted));
  EXPECT_EQ("File moved away: showing what was read", PresenceNote(TPresence::MovedAway));
  EXPECT_EQ("File truncated: reloaded", ReloadNote(TChange::Truncated));
  EXPECT_EQ("File replaced: reloaded", ReloadNote(TChange::Replaced));
  // The values are listed by hand: a change added to the enum is not covered until it is named
  // here.
  for (const TChange change : {TChange::None, TChange::Grown, TChange::Resumed, TChange::Rebuilt, TChange::Reencoded})
    EXPECT_EQ("", ReloadNote(change)) << "no note for a change that keeps or rebuilds the lines";
  EXPECT_EQ("Index in memory: the disk is full", MemoryNote("the disk is full"));
}
