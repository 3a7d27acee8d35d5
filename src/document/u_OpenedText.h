// The text file a view shows, as a document of its own: the file held open for reading, its line
// index and the scan that builds it, the encoding its lines are read in, and what becomes of it
// when the file changes on disk. It knows nothing of windows: a view polls it (Tick) while it
// scans, asks it to look at the file (Look) when a watch or the user says so, reads the lines it
// shows through it (ReadShownLine) and turns the changes it reports into paint and status text.
// Every call comes from one thread, the view's; only the scan runs on a thread of its own.
//
// Folder document/: the shown file as views use it (this unit, following, line numbers and rows, the
// status texts). It includes text/, work/, index/ and search/, never windows/ or app/.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "index/u_IndexedLine.h"
#include "index/u_IndexerThread.h"
#include "index/u_TextFileIndexer.h"
#include "rtl/Thread.h"
#include "text/u_TextEncoding.h"
#include "u_jxFile.h"

/// The most bytes Copy puts on the clipboard: a larger selection is refused before any line is
/// read, since the whole text is built in memory (and converted once more for the clipboard).
/// It also bounds a line read outside a paint: no read takes a line unbounded.
constexpr int64_t MaxCopyBytes = int64_t(256) << 20;

class TOpenedText {
public:
  /// The scan's state as the last Tick saw it.
  enum class TState {
    /// The first scan, or one that goes on after the file grew or a fault let it go on.
    Scanning,
    /// The scan after Rebuild (a line that did not fit the index, or a reused index the check
    /// found wrong).
    Rebuilding,
    /// Every line is indexed; an index found on disk is being compared with the text.
    Checking,
    /// Every line is indexed (and a reused index passed its check).
    Scanned,
    /// The scan ended before the end of the file: Error says why. A scan that goes on after it
    /// keeps this state until it finds a line, so that the fault stays named meanwhile.
    Stopped,
  };
  /// What Look, Mend or SetEncoding did to the document.
  enum class TChange {
    None,
    /// Lines were written to the file: the scan goes on from the last line start.
    Grown,
    /// A scan that a fault stopped goes on from the last line start.
    Resumed,
    /// The file is shorter, or other bytes stand before its old end: it is opened anew.
    Truncated,
    /// Another file has the name (log rotation): it is opened anew.
    Replaced,
    /// The index was emptied and is scanned anew (Rebuilding).
    Rebuilt,
    /// Another encoding with other line ends: the file is opened anew with a fresh index.
    Reencoded,
  };
  /// Whether the file still has its name.
  enum class TPresence { Present, Deleted, MovedAway };

  /// Opens `_Filename` for reading, then its index (see TTextFileIndexer: the text first, so a
  /// file that cannot be read leaves no index beside it), and starts the scan. The lines are read
  /// in `_Encoding` when given (a choice of the user's), else in the one found in the file.
  /// `_FreshIndex` empties the index first. Raises the EOSError of the file or of its index;
  /// nothing stays open then.
  TOpenedText(const std::string& _Filename, std::optional<TTextEncoding> _Encoding = std::nullopt,
              bool _FreshIndex = false);
  /// Releases as Close does, a failure to write the index dropped.
  ~TOpenedText();
  TOpenedText(const TOpenedText&) = delete;
  TOpenedText& operator=(const TOpenedText&) = delete;

  /// Called when a read finds a line that does not fit the index (RebuildWanted becomes true):
  /// the view calls Mend once the reads at hand are over.
  std::function<void()> OnRebuildWanted;
  /// Called before the file, its index or its scan is let go of (Close, a reopening, a rebuild):
  /// whatever else reads them (a search) must end in it.
  std::function<void()> OnReleasing;

  /// Lets the file go: the file closed, the scan stopped and waited for, the index written and
  /// closed; the index of a file whose name is gone is removed (no view can show it again). Raises
  /// EOSError when the index could not be written; everything is released all the same. Open is
  /// false afterwards, and after a reopening that failed.
  void Close();
  bool Open() const { return FIndexer != nullptr; }

  const std::string& Filename() const { return FFilename; }
  TTextEncoding Encoding() const { return FEncoding; }
  /// The encoding was chosen by the user, not found in the file.
  bool EncodingChosen() const { return FEncodingChosen; }
  TState State() const { return FState; }
  /// Why the scan stopped, while Stopped; null for an abort.
  std::exception_ptr Error() const { return FError; }
  TPresence Presence() const { return FPresence; }
  /// The lines indexed as the last Tick counted them.
  int32_t Lines() const { return FLines; }
  /// The lines indexed now.
  int32_t LineCount() { return FIndexer ? FIndexer->LineCount() : 0; }
  /// How far the scan is, in per cent of the bytes it is to read.
  int64_t ScanPercent() const;
  /// Why the index is held in memory; "" while it is in a file.
  std::string MemoryNote() const { return FIndexer ? FIndexer->MemoryNote() : std::string(); }
  /// Nothing comes of Tick until the next Look: the scan and the check have ended.
  bool Settled() const;
  /// The size of the file as it is held open.
  int64_t FileSize() const { return FFile ? FFile->Size() : 0; }

  /// Takes in what the scan did since the last Tick: Lines, State, ScanEnded and Error. A reused
  /// index the check found wrong is rebuilt here (Rebuilt; raises as Rebuild).
  TChange Tick();
  /// The last Tick saw the scan at its end, or stopped: the count it took is final.
  bool ScanEnded() const { return FState == TState::Checking || Settled(); }
  /// Looks at what became of the file (see TTextFileIndexer::TextChange) once the scan has ended,
  /// and acts on it: a grown file is scanned on, a stopped scan goes on (only once a Tick has seen
  /// it stop, so that the fault is told first), a file cut shorter or replaced is opened anew
  /// with a fresh index in the same encoding. Presence is brought up to date first, also while
  /// a scan runs. Raises the EOSError of a reopening, after which Open is false; a failure to
  /// write the old index then is kept for TakeReleaseFault.
  TChange Look();
  /// After a line did not fit the index (RebuildWanted): a file that changed under its scan is
  /// opened anew as Look would, any other index is rebuilt. None when nothing was wanted.
  TChange Mend();
  /// Empties the index and scans anew. Raises the errors of emptying it and of the scan's start.
  void Rebuild();
  /// The lines are read in `_Encoding`, or in the one found in the file when none is given; one
  /// with other line ends opens the file anew with a fresh index (Reencoded; raises as Look).
  TChange SetEncoding(std::optional<TTextEncoding> _Encoding);
  /// The failure to write the index of a file opened anew, once; null when there was none.
  std::exception_ptr TakeReleaseFault() { return std::exchange(FReleaseFault, nullptr); }

  /// Reads 0-based line `_Line` (at most `_MaxBytes` bytes of the file) into `_Text` as the views
  /// show it, decoded into UTF-8. A line that does not fit its index entries reads as Mismatch and
  /// makes RebuildWanted true; from then on no line reads (each a Mismatch, counted in
  /// Mismatches) until Mend. Raises the read's EOSError.
  TIndexedLine ReadShownLine(int32_t _Line, int32_t _MaxBytes, std::string& _Text);
  /// ReadShownLine for a view: a paint reads the bytes that draw the `_DrawnPrefix` one-byte
  /// characters of a line's start (TCustomjxVirtualStringGrid::DrawnPrefixBytes), in the file's
  /// code units and with the first line's byte order mark, so that a line longer than drawn
  /// shows its cut; -1 reads the whole line up to MaxCopyBytes.
  TIndexedLine ReadViewLine(int32_t _Line, int32_t _DrawnPrefix, std::string& _Text);
  /// ReadViewLine of a view shown from within the line: the `_DrawnPrefix` code units from code
  /// unit `_FromUnit` of the line (counted after the first line's byte order mark), moved on to
  /// the next character's start, decoded; `_StartUnit` gets the code unit the text starts at. A
  /// start at or past the line's end reads nothing from its end; one at 0 or below reads as
  /// ReadViewLine. The line's start is checked against its entries as ReadShownLine checks it.
  TIndexedLine ReadViewLinePart(int32_t _Line, int64_t _FromUnit, int32_t _DrawnPrefix, std::string& _Text,
                                int64_t& _StartUnit);
  bool RebuildWanted() const { return FRebuildWanted; }
  /// The reads that came back as Mismatch so far: a copy of many lines tells by it that one did.
  int64_t Mismatches() const { return FMismatches; }
  /// The bytes of line `_Line` without its line end, from its index entries: up to the next
  /// line's start less its LF (and a CR before it); the last line indexed reaches to the file's
  /// size, also while the scan runs. -1 when it is not indexed.
  int64_t LineLength(int32_t _Line);
  /// How many bytes of the file line `_Line`'s shown start `_Shown` (UTF-8) came from.
  int64_t FileBytesOf(int32_t _Line, std::string_view _Shown);
  /// The code units of the file a shown text (UTF-8, as ReadViewLine gives it) came from, and
  /// back: the bytes of `_Shown` that the first `_Units` of them make (its size when fewer).
  int64_t UnitsOf(std::string_view _Shown) const;
  size_t ShownBytesOfUnits(std::string_view _Shown, int64_t _Units) const;
  /// The length of the byte order mark the file starts with in its encoding; 0 for none.
  int64_t FirstLineMark();
  /// What an LF is in the file: a byte, or a UTF-16 code unit.
  TCodeUnit CodeUnit() const { return FIndexer ? FIndexer->CodeUnit() : TCodeUnit::Byte; }
  /// The size of the text Copy gives for lines [_FirstLine, _LastLine] (1-based), CR LF each.
  int64_t CopySize(int64_t _FirstLine, int64_t _LastLine);

  /// The index, for the searches over the file; null once Open is false.
  TTextFileIndexer* Indexer() const { return FIndexer.get(); }

private:
  void OpenParts(bool _FreshIndex);
  void ReleaseParts();
  void DropParts() noexcept;
  void StartScan();
  /// Opens the file anew with an empty index (see Look).
  void Reopen();
  /// Reopen after the file was cut shorter or replaced (`_Change`): Truncated or Replaced.
  TChange ReopenAfter(TTextFileIndexer::TTextChange _Change);
  void Resume();
  void NotePresence(TTextFileIndexer::TTextChange _Change);

  const std::string FFilename;
  TTextEncoding FEncoding = TTextEncoding::Utf8;
  bool FEncodingChosen = false;
  std::unique_ptr<TjxFile> FFile;
  std::unique_ptr<TTextFileIndexer> FIndexer;
  rtl::TThreadPtr<TIndexerThread> FScan;
  TState FState = TState::Scanning;
  std::exception_ptr FError;
  std::exception_ptr FReleaseFault;
  TPresence FPresence = TPresence::Present;
  int32_t FLines = 0;
  // The lines indexed when a scan went on after a fault, until it finds more; -1 otherwise.
  int32_t FResumedAt = -1;
  // A Tick saw the scan stop: Look may let it go on.
  bool FStopSeen = false;
  bool FRebuildWanted = false;
  int64_t FMismatches = 0;
};
