// What the status bar's first panel says of the file shown.
#include "document/u_StatusText.h"

#include "document/u_LineNumberFormat.h"
#include "rtl/Format.h"
#include "u_jxTranslator.h"

// Turns what is known of the shown file into translated status texts and keeps those on display.
// The free functions only build strings; a caller hands the results to TStatusText, which holds
// one state and one slot for each kind of note. An empty string means no note, both as a result
// here and in a slot. Text and Tip join the same state and slots and differ only in the separator.
std::string TotalLinesText(int64_t _Count) { return rtl::Format(_("Total lines: %s"), {FormatLineNumber(_Count)}); }

std::string CheckingIndexText(int64_t _Count) {
  return rtl::Format(_("Total lines: %s (checking the index)"), {FormatLineNumber(_Count)});
}

std::string IndexingText(int64_t _Percent, int64_t _Count) {
  // The doubled percent sign prints as one: 42 and 1000 give "Indexing 42% (1,000 lines)".
  return rtl::Format(_("Indexing %d%% (%s lines)"), {_Percent, FormatLineNumber(_Count)});
}

std::string IndexingStoppedText(const std::string& _Reason) {
  return rtl::Format(_("Indexing stopped: %s"), {_Reason});
}

std::string RebuildingText() { return _("Index did not fit the text: rebuilding"); }

std::string CurrentLineText(int64_t _Line) { return rtl::Format(_("Current line: %s"), {FormatLineNumber(_Line)}); }

std::string PresenceNote(TOpenedText::TPresence _Presence) {
  switch (_Presence) {
  case TOpenedText::TPresence::Deleted:
    return _("File deleted: showing what was read");
  case TOpenedText::TPresence::MovedAway:
    return _("File moved away: showing what was read");
  case TOpenedText::TPresence::Present:
    break;
  }
  return std::string();
}

std::string ReloadNote(TOpenedText::TChange _Change) {
  switch (_Change) {
  case TOpenedText::TChange::Truncated:
    return _("File truncated: reloaded");
  case TOpenedText::TChange::Replaced:
    return _("File replaced: reloaded");
  // A change without a note gives an empty text, which blanks the slot when passed to SetNote.
  default:
    return std::string();
  }
}

std::string MemoryNote(const std::string& _Why) { return rtl::Format(_("Index in memory: %s"), {_Why}); }

std::string ReadingInputText(int64_t _Count) {
  return rtl::Format(_("Reading from standard input (%s lines)"), {FormatLineNumber(_Count)});
}

std::string InputEndedNote() { return _("Standard input ended"); }

std::string InputStoppedNote(const std::string& _Why) { return rtl::Format(_("Standard input stopped: %s"), {_Why}); }

std::string SavedAsNote(const std::string& _Path) { return rtl::Format(_("Saved as %s"), {_Path}); }

std::string SaveStoppedNote(const std::string& _Why) { return rtl::Format(_("Save as stopped: %s"), {_Why}); }

bool TStatusText::SetNote(TNote _Note, const std::string& _Text) {
  // The kind is the index, and the array is sized from Filter, so Filter must stay the last kind.
  std::string& note = FNotes[static_cast<size_t>(_Note)];
  if (note == _Text)
    return false;
  note = _Text;
  return true;
}

void TStatusText::ClearFileNotes() {
  // The state is left as it is; only SetState replaces it.
  for (size_t i = 0; i < FNotes.size(); ++i)
    if (i != static_cast<size_t>(TNote::Search))
      FNotes[i].clear();
}

std::string TStatusText::Text() const { return Joined(" - "); }

std::string TStatusText::Tip() const { return Joined("\n"); }

std::string TStatusText::Joined(const std::string& _Separator) const {
  std::string text = FState;
  // Slots are walked in the order of TNote, whatever order they were set in; an empty one adds no
  // separator.
  for (const std::string& note : FNotes)
    if (!note.empty())
      text += _Separator + note;
  return text;
}
