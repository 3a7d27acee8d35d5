// What the status bar's first panel says of the file shown: the state of its index, then the
// notes on what happened to it, each kind in its own place ("Total lines: 1,000 - File
// truncated: reloaded"), and the texts of those states. No Qt.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "document/u_OpenedText.h"

/// "Total lines: <n>", "Total lines: <n> (checking the index)", "Indexing <p>% (<n> lines)",
/// "Indexing stopped: <why>", "Index did not fit the text: rebuilding"; numbers as the window
/// shows them (FormatLineNumber).
std::string TotalLinesText(int64_t _Count);
std::string CheckingIndexText(int64_t _Count);
std::string IndexingText(int64_t _Percent, int64_t _Count);
std::string IndexingStoppedText(const std::string& _Reason);
std::string RebuildingText();
/// "Current line: <n>", the second panel.
std::string CurrentLineText(int64_t _Line);
/// The notes on what became of the file: "File deleted: showing what was read" and "File moved
/// away: ..." for a name gone ("" while it is there), "File truncated: reloaded" and "File
/// replaced: reloaded" for a file opened anew after `_Change` ("" for any other change), "Index in
/// memory: <why>".
std::string PresenceNote(TOpenedText::TPresence _Presence);
std::string ReloadNote(TOpenedText::TChange _Change);
std::string MemoryNote(const std::string& _Why);
/// Standard input's texts: "Reading from standard input (<n> lines)" in the state's place while
/// it flows; then "Standard input ended", or "Standard input stopped: <why>" when the spool
/// could not go on; "Saved as <path>" once kept, "Save as stopped: <why>" when the copy failed.
std::string ReadingInputText(int64_t _Count);
std::string InputEndedNote();
std::string InputStoppedNote(const std::string& _Why);
std::string SavedAsNote(const std::string& _Path);
std::string SaveStoppedNote(const std::string& _Why);

class TStatusText {
public:
  /// The kinds of note, in the order they follow the state.
  enum class TNote : size_t {
    /// " - Standard input ended" and the like, for as long as standard input is shown.
    Input,
    /// " - Index in memory: <why>", for as long as the file is shown.
    Memory,
    /// " - File deleted: ..." and the like, while the file's name is gone.
    Gone,
    /// The first line a paint could not read, until it reads again.
    ReadError,
    /// Why the range selected last is not in the primary selection.
    Selection,
    /// " - File truncated: reloaded" and the like, until the current row moves or a file opens.
    Change,
    /// The find bar's "Search wrapped", "Not found: ..." and the like, until its next search.
    Search,
    /// "Filtered: <n> lines", while a filter is set.
    Filter,
  };

  void SetState(const std::string& _State) { FState = _State; }
  const std::string& State() const { return FState; }
  /// True when the note changed.
  bool SetNote(TNote _Note, const std::string& _Text);
  const std::string& Note(TNote _Note) const { return FNotes[static_cast<size_t>(_Note)]; }
  /// No note of the file shown before stays: all go but the find bar's.
  void ClearFileNotes();
  /// The state and each note after " - ".
  std::string Text() const;
  /// The state and each note on a line of its own, for the panel's tip.
  std::string Tip() const;

private:
  std::string Joined(const std::string& _Separator) const;

  std::string FState;
  std::array<std::string, static_cast<size_t>(TNote::Filter) + 1> FNotes;
};
