// The reading of one chunk of a text file as runs of whole lines, for a search that runs chunk by
// chunk on worker threads: the chunks' edges are moved to line starts so that every line is read
// whole by exactly one chunk, and a line too long for that is cut at fixed places. No Qt.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "search/u_Pattern.h"
#include "u_jxFile.h"
#include "work/u_OrderedWork.h"
#include "work/u_ReadAhead.h"

/// The part of the file a chunk's runs cover, [Start, End), and what a reader of several chunks
/// needs to join them where a long line is cut.
///
/// Chunk k spans [k * ChunkBytes, (k + 1) * ChunkBytes) of the file (cut at its size). Its region
/// starts at the first line start at or after the chunk's start, and ends where the next chunk's
/// region starts (at the file's end for the last chunk): a line that crosses a chunk's end is read
/// whole by the chunk it starts in. A line start further than CutBytes past the chunk's start
/// is not looked for: the region then starts at the chunk's start + CutBytes, inside the line
/// (StartsInLine), and the region before it ends there (EndsInLine).
struct TChunkRegion {
  int64_t Start = 0;
  int64_t End = 0;
  bool StartsInLine = false;
  bool EndsInLine = false;
  /// The first and the last LF in [Start, End); -1 when there is none.
  int64_t FirstLf = -1;
  int64_t LastLf = -1;
  /// The file ended before the size the search was started with (it shrank): End is where it ended.
  bool Short = false;
};

/// A run's handler; false: the chunk's reading ends there (nothing more is wanted of it).
using TRunHandler = std::function<bool(const TLineRun& _Run)>;

/// Reads chunks through a handle of its own (one reader per worker thread).
class TLineChunkReader {
public:
  /// Opens `_Filename` (OpenReadonly, access announced as sequential; raises its EOSError).
  /// `_ChunkBytes` is a positive multiple of ChunkPageBytes, `_CutBytes` in [1, `_ChunkBytes`]; a run cut
  /// inside a line reaches `_OverlapBytes` past the cut (see TPattern::OverlapBytes).
  TLineChunkReader(const std::string& _Filename, int64_t _ChunkBytes, int64_t _CutBytes, int64_t _OverlapBytes);

  /// Reads chunk `_Number` of a file of `_Size` bytes and hands the runs of its region to `_OnRun`
  /// in file order, as the bytes arrive: each run ends before an LF, or at the region's end (for
  /// a cut, its Limit is the cut and its text reaches up to the overlap past it, not past an
  /// LF). Reads in pieces of at most 1 MiB and looks at `_ShouldStop` before each, raising
  /// rtl::EAbort when it is true; adds the bytes of the chunk it read to `_BytesDone`. Raises
  /// EOSError naming the file and offset when a read fails.
  ///
  /// `_NextNumber` (unless -1): the chunk the next Read will most likely ask for, read meanwhile on
  /// a thread of the reader's own into a second buffer (the first such call starts it), so that a
  /// pass with one worker searches while the file is copied. A Read of another chunk drops it.
  TChunkRegion Read(int64_t _Number, int64_t _Size, const TRunHandler& _OnRun, const std::function<bool()>& _ShouldStop,
                    std::atomic<int64_t>& _BytesDone, int64_t _NextNumber = -1);

private:
  class TChunkRead;

  // The read of chunk `_Number`'s bytes up to its end, from the page before it, into `_Buffer`.
  int64_t QueueChunk(char* _Buffer, int64_t _Number, int64_t _Size);

  const std::string FFilename;
  TjxFile FFile;
  const int64_t FChunkBytes;
  const int64_t FCutBytes;
  const int64_t FOverlapBytes;
  const int64_t FBufferBytes;
  TChunkBuffer FBuffer;
  // With a read ahead: the buffer it fills with chunk FAheadNumber (-1: none) as range FAheadRange.
  TChunkBuffer FSpare;
  int64_t FAheadNumber = -1;
  int64_t FAheadRange = -1;
  // Last, so that its thread is joined before the buffers it writes go.
  std::unique_ptr<TReadAhead> FReadAhead;
};
