// The checkpoints of a compressed file: where decompression can start again, found by one pass
// over the file, shared read-only by every reader, and kept in a file of their own so that the
// next opening needs no pass.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "source/u_SourceFormat.h"

/// Output bytes between two checkpoints that a pass makes at will (deflate's). A random read
/// decompresses at most this much before the bytes it wants: 4 MiB of inflate is a few
/// milliseconds, and 256 windows a GB stay small once compressed.
inline constexpr int64_t CheckpointIntervalBytes = int64_t(4) << 20;

/// A place decompression can start from. What the fields hold depends on the format:
/// - gzip: In is a member's first byte (Window empty, Bits 0), or the byte after a deflate block
///   boundary with Bits (0..7) bits of the byte before still to read, Window the 32 KiB of output
///   before Out (deflate-compressed, WindowBytes long once inflated), Crc the member's CRC-32 of
///   its MemberOut bytes so far;
/// - bzip2: In is the bit offset of a block's magic, Level its stream's block size digit, Crc the
///   stream's combined CRC of the blocks before it;
/// - xz: In is a block's header, Level the check type of its stream;
/// - zstd: In is a frame's first byte.
/// A checkpoint with Stream set starts a whole stream or file at In (xz and gzip read this way
/// when no index of blocks could be made).
struct TSourceCheckpoint {
  int64_t Out = 0;
  int64_t In = 0;
  int32_t Bits = 0;
  int32_t Level = 0;
  uint32_t Crc = 0;
  int64_t MemberOut = 0;
  int32_t WindowBytes = 0;
  std::string Window;
};

/// What a pass learned of a compressed file: its checkpoints in output order (the first at
/// output 0), the size of its output, and the file it was made from.
struct TSourceIndex {
  TSourceFormat Format = TSourceFormat::sfPlain;
  int64_t CompressedBytes = 0;
  int64_t ModifiedNs = 0;
  int64_t OutputBytes = 0;
  /// The output was also written whole to this file (when no checkpoints are close enough).
  std::string CacheFile;
  std::vector<TSourceCheckpoint> Checkpoints;

  /// The index of the last checkpoint at or before `_Offset` (0 for an offset before the first).
  int64_t CheckpointAt(int64_t _Offset) const;
  /// The largest output distance between two checkpoints, or from the last to the end.
  int64_t LargestGap() const;
};

/// The file's size and modification time in nanoseconds, for the header of its checkpoints;
/// false when it cannot be looked at.
bool CompressedFileStamp(int _Fd, int64_t& _Bytes, int64_t& _ModifiedNs);

/// Writes `_Index` to `_Filename` (mode 0600): to a temporary name beside it, then renamed over
/// it, so that a reader sees the old file or the new one whole. Raises rtl::EOSError when it
/// cannot be written (nothing is left behind then).
void SaveSourceIndex(const TSourceIndex& _Index, const std::string& _Filename);
/// Reads the checkpoints of `_Filename` into `_Index` when they fit: the version this program
/// writes, the format `_Format`, a compressed file of `_CompressedBytes` modified at
/// `_ModifiedNs`, whole and undamaged (its checksum). False, with `_Index` untouched, for a file
/// that is missing, of another file or version, truncated or damaged: it is never trusted.
bool LoadSourceIndex(const std::string& _Filename, TSourceFormat _Format, int64_t _CompressedBytes, int64_t _ModifiedNs,
                     TSourceIndex& _Index);
