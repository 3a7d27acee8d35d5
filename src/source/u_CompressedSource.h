// Byte sources: a file's bytes as the engine reads them, decompressed where the file is
// compressed. One pass decompresses a compressed file from start to end for the line scan and
// leaves its checkpoints; readers then read any part of the output from the nearest checkpoint,
// each with its own decoder over the shared checkpoints.
//
// Folder source/: the formats (gzip, bzip2, xz, zstd) told by their magic, their decoders, the
// checkpoints and their file, the pass and the readers. It includes text/ only, and no Qt.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "source/u_SourceDecoder.h"
#include "source/u_SourceIndex.h"

/// A pass keeps a copy of the whole output when the checkpoints would be further apart than its
/// format decodes in a few tens of milliseconds, as a read would decompress up to that much: a
/// zstd file of one frame, an xz file of one block or of xz's own blocks of 24 MiB (xz decodes
/// 25 to 100 MB/s; zstd about 1 GB/s). Gzip and bzip2 restart every few MiB at most.
int64_t MaxCheckpointGapBytesOf(TSourceFormat _Format);
/// The output a pass hands out at a time: the abort flag is looked at between two pieces, which
/// are a millisecond of inflate or zstd and a few of xz (bzip2 decodes a whole block first).
inline constexpr int64_t SourcePieceBytes = int64_t(64) << 10;

/// Takes the output bytes [_Offset, _Offset + _Count) of a pass, in order.
using TSourcePieceCall = std::function<void(const char* _Bytes, int64_t _Count, int64_t _Offset)>;

/// One pass over a compressed file: decompresses it whole, hands every piece of output to a
/// consumer and makes the file's checkpoints.
///
/// Threads: Run on one thread; CompressedRead may be read from any.
class TSourcePass {
public:
  /// A pass over `_Filename`. With `_CacheFolder` set, a file whose checkpoints end up further
  /// than `_MaxGapBytes` apart (-1: MaxCheckpointGapBytesOf its format) has its output written to
  /// a file of its own there (0600), when the disk has room for it and leaves its reserve free.
  TSourcePass(std::string _Filename, std::string _CacheFolder, int64_t _MaxGapBytes = -1);

  /// Decompresses the file from its start to its end. Raises rtl::EAbort within a piece once
  /// `_Abort` is set, ECompressedData at damage (after every piece before it), rtl::EOSError when
  /// the file cannot be opened, rtl::EInvalidOperation when it is not compressed.
  std::shared_ptr<const TSourceIndex> Run(const TSourcePieceCall& _Piece, const std::atomic<bool>& _Abort);
  /// The compressed bytes read so far: the pass's progress.
  int64_t CompressedRead() const { return FCompressedRead.load(std::memory_order_relaxed); }

private:
  std::string FFilename;
  std::string FCacheFolder;
  int64_t FMaxGapBytes;
  std::atomic<int64_t> FCompressedRead{0};
};

/// The checkpoints of `_Filename` saved in `_CheckpointFile` when they fit the file as it is now
/// (see LoadSourceIndex); nullptr otherwise. A cache file they name that is no longer whole is
/// forgotten (reads then decompress).
std::shared_ptr<const TSourceIndex> LoadSourceCheckpoints(const std::string& _Filename,
                                                          const std::string& _CheckpointFile);

/// Reads the output of a compressed file at any offset.
///
/// Threads: one reader for one thread; any number of readers share one index.
class TSourceReader {
public:
  /// Opens `_Filename` (rtl::EOSError when it cannot be) to read it by `_Index`.
  TSourceReader(const std::string& _Filename, std::shared_ptr<const TSourceIndex> _Index);
  ~TSourceReader();
  TSourceReader(const TSourceReader&) = delete;
  TSourceReader& operator=(const TSourceReader&) = delete;

  /// Copies up to `_Count` output bytes at `_Offset` to `_Buffer`; fewer at the end of the output,
  /// 0 at or past it. Goes on from where the last read ended when that is no further than a
  /// checkpoint, else starts from the last checkpoint at or before `_Offset`. Raises
  /// ECompressedData at damage before the bytes asked for.
  int64_t Read(int64_t _Offset, char* _Buffer, int64_t _Count);
  /// The output's size.
  int64_t Size() const { return FIndex->OutputBytes; }
  /// How often a read has started the decoder again at a checkpoint.
  int64_t Restarts() const { return FRestarts; }

private:
  void Restart(int64_t _Checkpoint);
  std::shared_ptr<const TSourceIndex> FIndex;
  int FFd = -1;
  int FCacheFd = -1;
  std::unique_ptr<TSourceDecoder> FDecoder;
  // Where the decoder is in the output; -1 when it must start again.
  int64_t FPosition = -1;
  int64_t FRestarts = 0;
  std::string FScratch;
};
