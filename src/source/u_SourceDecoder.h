// The decoders of the compressed formats: each decompresses its format from a checkpoint on,
// piece by piece, and in a pass makes the checkpoints it can restart from. They use the formats'
// own libraries (zlib, libbz2, liblzma, libzstd) and nothing home-made but the headers and the
// bit offsets around them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "rtl/Exceptions.h"
#include "source/u_SourceIndex.h"

/// Compressed data that cannot be read on: it ends early, is damaged, or fails its checksum.
/// Offset is the byte of the compressed file where reading stopped; every byte of output before
/// the damage was handed out before this was raised.
class ECompressedData : public rtl::Exception {
public:
  enum TKind { cdEndsEarly, cdDamaged, cdCheckFails };
  ECompressedData(TKind _Kind, int64_t _Offset);
  TKind Kind;
  int64_t Offset;
};

/// Takes each checkpoint a pass makes, in output order.
using TCheckpointSink = std::function<void(TSourceCheckpoint&& _Checkpoint)>;

/// Decompresses one file from a checkpoint on. Not shared between threads: every reader has its
/// own.
class TSourceDecoder {
public:
  virtual ~TSourceDecoder() = default;
  /// Starts again at checkpoint `_Checkpoint` of `_Index` (which must outlive the decoding), or,
  /// for a pass, at the file's start with `_Index` empty: the decoder hands its checkpoints to the
  /// sink it was made with.
  virtual void Start(const TSourceIndex& _Index, int64_t _Checkpoint) = 0;
  /// Up to `_Count` (positive) bytes of output; 0 at the end of the data. Raises ECompressedData
  /// at damage, rtl::EReadError when the file cannot be read.
  virtual int64_t Decode(char* _Buffer, int64_t _Count) = 0;
  /// The compressed bytes read so far.
  virtual int64_t InputOffset() const = 0;
  /// For a pass, after Start: the largest output between two checkpoints as far as the decoder
  /// knows it before decoding (0: it makes them at will), -1 when it cannot know.
  virtual int64_t KnownLargestGap() const = 0;
};

/// The decoder of `_Format` (not sfPlain) over the open file `_Fd` of `_FileBytes`; `_Sink` is
/// set for a pass only.
std::unique_ptr<TSourceDecoder> NewSourceDecoder(TSourceFormat _Format, int _Fd, int64_t _FileBytes,
                                                 TCheckpointSink _Sink);
