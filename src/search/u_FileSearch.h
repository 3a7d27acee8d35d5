// The search: one pass of a pattern over a text file, in chunks on worker threads, its matches
// handed out in file order a chunk at a time; and the passes from an offset to the next or
// previous match, with wrap-around, that find steps through. No Qt.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "search/u_Pattern.h"
#include "work/u_OrderedWork.h"

class TChunkPass;
struct TChunkRegion;

/// What a search looks for in the runs of lines it reads: a pattern's matches, or those of a
/// filter's conditions (u_LineFilter). Immutable: one serves every worker, each with a scratch of
/// its own.
class IjxRunPattern {
public:
  class TScratch {
  public:
    virtual ~TScratch() = default;
  };
  virtual ~IjxRunPattern() = default;
  virtual std::unique_ptr<TScratch> NewScratch() const = 0;
  /// As TPattern::FindInRun.
  virtual void FindInRun(const TLineRun& _Run, TMatchMode _Mode, TScratch& _Scratch, std::vector<TFileMatch>& _Matches,
                         int64_t _MaxMatches) const = 0;
  /// As TPattern::OverlapBytes.
  virtual int64_t OverlapBytes() const = 0;
};

/// How a search reads the file.
struct TSearchSettings {
  /// Worker threads; 0: DefaultWorkers().
  int32_t Workers = 0;
  /// A positive multiple of ChunkPageBytes.
  int64_t ChunkBytes = DefaultChunkBytes;
  /// How far past a chunk's start its first line start is looked for, and past its end the end of
  /// its last line (see TChunkRegion); 0: a quarter of ChunkBytes, at most 1 MiB.
  int64_t CutBytes = 0;
};

/// The search of a whole file: its matches in file order, one chunk's at a time.
///
/// Every match lies inside one line. A line longer than CutBytes may be cut where it crosses a
/// chunk's edge; the search then sees the line as pieces from cut to cut, each searched on up to
/// the pattern's overlap past its end (TPattern::OverlapBytes). A literal is found wherever
/// it is; a regular expression's match that crosses a cut is found when it ends within the
/// overlap, and ^ never matches at a cut. For both, a match after a cut is searched from the cut,
/// not from the end of the match before it when that one crosses the cut (one that overlaps it is
/// dropped): a literal that overlaps itself, as "aa" does in "aaaa", may then have other matches
/// after the cut than one search of the whole line gives, and lose an occurrence within twice its
/// length past the cut whose only cover was the match dropped.
///
/// Memory: a buffer of ChunkBytes + CutBytes + the overlap per worker (two for a single worker
/// with more than one chunk: its next chunk is read into the second on a thread of its own while
/// it searches), and the matches of the chunks in flight (one chunk more than there are workers).
///
/// Threads: the thread that creates the search calls Next and destroys it; the workers are joined
/// by the destructor, on every path.
class TFileSearch {
public:
  /// Opens `_Filename` once for each worker (raising its EOSError before any thread starts) and
  /// starts the workers on the file as large as it is now. The pattern and `_Abort` must outlive
  /// the search; the workers look at `_Abort` before each read of at most 1 MiB. With
  /// `_CountLines` each match's Line is set (else it stays -1): the LF bytes before it, counted
  /// on the workers, which are its line for a file whose lines end at LF bytes (not UTF-16).
  TFileSearch(const std::string& _Filename, const TPattern& _Pattern, TMatchMode _Mode, const std::atomic<bool>& _Abort,
              const TSearchSettings& _Settings = {}, bool _CountLines = false);
  /// The same for what `_Pattern` looks for, from `_From` on, a line's start: the chunks before
  /// its chunk are not read, and no match before it is given. `_FromLine` (unless -1): the line
  /// `_From` starts, from which the Line of each match is counted.
  TFileSearch(const std::string& _Filename, const IjxRunPattern& _Pattern, TMatchMode _Mode,
              const std::atomic<bool>& _Abort, const TSearchSettings& _Settings, int64_t _From, int32_t _FromLine = -1);
  ~TFileSearch();
  TFileSearch(const TFileSearch&) = delete;
  TFileSearch& operator=(const TFileSearch&) = delete;

  /// Waits for the next chunk and moves its matches, ascending, to `_Matches` (often none);
  /// false after the last chunk, or after the one where the file ended early (it shrank). Raises
  /// EAbort when `_Abort` is set, EOSError for a failed read (naming the file and offset), and
  /// the regular expression's error when its search gives up. Call it no more after it raised.
  bool Next(std::vector<TFileMatch>& _Matches);

  /// The bytes the search covers: the file's size when it started.
  int64_t Size() const;
  /// Progress: the bytes of the file read so far (up to Size()).
  int64_t BytesDone() const { return FBytesDone.load(std::memory_order_relaxed); }

private:
  void Join(const TChunkRegion& _Region, std::vector<TFileMatch>& _Matches);

  const TMatchMode FMode;
  std::atomic<int64_t> FBytesDone{0};
  bool FEnded = false;
  // Where the chunks handed out left off, to join a line cut at a chunk's edge.
  int64_t FLastMatchEnd = 0;
  // The line the next chunk's count starts from, when the lines are counted (else -1).
  int64_t FLineBase = -1;
  bool FOpenLineMatched = false;
  // The pattern's adapter when the search was given a TPattern.
  std::unique_ptr<IjxRunPattern> FOwnPattern;
  std::unique_ptr<TChunkPass> FPass;
};

/// A match found from an offset. Wrapped: it was found after the search went around the file's
/// end (for FindNextMatch) or start (for FindPreviousMatch).
struct TFoundMatch {
  bool Found = false;
  bool Wrapped = false;
  TFileMatch Match;
};

/// The first match of the file (as TFileSearch gives them in EveryMatch mode) that starts at or
/// after `_From`: the file is searched in chunks from the one before `_From`'s on, as many at
/// once as there are workers, and the search ends with the first chunk that has one. Without
/// one, with `_Wrap`, the first match of the file (Wrapped). Raises as TFileSearch does.
TFoundMatch FindNextMatch(const std::string& _Filename, const TPattern& _Pattern, int64_t _From, bool _Wrap,
                          const std::atomic<bool>& _Abort, const TSearchSettings& _Settings = {});

/// The last match of the file that starts before `_Before`: the chunks are searched from
/// `_Before`'s backwards. Without one, with `_Wrap`, the last match of the file (Wrapped).
TFoundMatch FindPreviousMatch(const std::string& _Filename, const TPattern& _Pattern, int64_t _Before, bool _Wrap,
                              const std::atomic<bool>& _Abort, const TSearchSettings& _Settings = {});
