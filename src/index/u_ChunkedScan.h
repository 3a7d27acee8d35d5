// The parallel part of the index scan: worker threads read fixed-size chunks of a text file, each
// through a handle of its own, and find the line starts in them; the chunks come out in file order.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "index/u_LineStartScan.h"
#include "work/u_OrderedWork.h"

class TjxFile;

/// Gives a vector's new elements no value: room that the search writes into is not cleared first.
template <typename T> struct TUnsetAllocator : std::allocator<T> {
  template <typename U> struct rebind { using other = TUnsetAllocator<U>; };
  template <typename U> void construct(U* _Place) noexcept { ::new (static_cast<void*>(_Place)) U; }
  template <typename U, typename... TArgs> void construct(U* _Place, TArgs&&... _Args) {
    ::new (static_cast<void*>(_Place)) U(std::forward<TArgs>(_Args)...);
  }
};
using TChunkStarts = std::vector<int64_t, TUnsetAllocator<int64_t>>;

/// The line starts of one chunk: the starts after its LF units, ascending, and where its bytes ended.
struct TScannedChunk {
  /// The offset after the last byte that arrived.
  int64_t End = 0;
  /// Fewer bytes arrived than the chunk spans: the file shrank, and the scan ends here.
  bool Short = false;
  TChunkStarts Starts;
};

/// Scans [From, End) of a text file in chunks whose edges are the multiples of the chunk size in
/// the file (the first one starts at From). Up to one chunk more than there are workers is in flight
/// (more only let finished starts fall out of the cache before the one appender takes them),
/// so the memory is bounded: a read buffer per worker and the starts of the chunks in flight.
/// One worker alone does not read: a reader thread reads the pieces ahead of it into buffers of
/// its own (ReadAheadBuffers of them), so that the search of a piece and the read of the next go
/// on at once.
///
/// Threads: the thread that creates the scan calls Next and destroys it; the workers are joined
/// by the destructor, on every path.
class TChunkedScan {
public:
  /// Lines shorter than this on average make the one appender, not the search, what the scan
  /// waits for: more workers then only compete with it for the memory.
  static constexpr int64_t ShortLineBytes = 24;
  static constexpr int32_t MostWorkersForShortLines = 4;
  /// The workers for a text whose sample of `_SampleBytes` bytes held `_SampleLfs` LFs: `_Workers`,
  /// or at most MostWorkersForShortLines for short lines. An empty sample changes nothing.
  static int32_t WorkersFor(int32_t _Workers, int64_t _SampleBytes, int64_t _SampleLfs);
  static constexpr int32_t ReadAheadBuffers = 3;

  /// Opens `_Filename` once for each worker (OpenReadonly, access announced as sequential; its
  /// EOSError is raised before any thread starts) and starts the workers: `_Workers` of them
  /// (at least 1), fewer when there are fewer chunks. `_ChunkBytes` is a positive multiple of
  /// ChunkPageBytes. The workers look at `_Abort` before each read and after each LF and add every
  /// byte they read to `_BytesRead`; both must outlive the scan. A line ends at an LF of
  /// `_Unit`: for UTF-16 an LF code unit at an even offset; an odd `_From` (no line start in
  /// UTF-16) is taken as the next offset, so that every read and search starts on a unit.
  TChunkedScan(const std::string& _Filename, int64_t _From, int64_t _End, int32_t _Workers, int64_t _ChunkBytes,
               const std::atomic<bool>& _Abort, std::atomic<int64_t>& _BytesRead, TCodeUnit _Unit = TCodeUnit::Byte);
  /// Stops the workers where they are and joins them.
  ~TChunkedScan();
  TChunkedScan(const TChunkedScan&) = delete;
  TChunkedScan& operator=(const TChunkedScan&) = delete;

  /// Waits for the next chunk in file order and moves it to `_Chunk`; false after the last one.
  /// Raises EAbort when `_Abort` is set (before the wait or during it) and the chunk's error
  /// (EOSError naming the file and the offset of the failed read). Call it no more after it
  /// raised or gave a Short chunk.
  bool Next(TScannedChunk& _Chunk);

private:
  struct TWorker;
  class TReadAhead;

  void ScanChunk(const TOrderedWork& _Work, TWorker& _Worker, int64_t _Number, TScannedChunk& _Chunk);
  int64_t ChunkStart(int64_t _Number) const;
  int64_t ChunkEnd(int64_t _Number) const;
  int64_t PieceBytesAt(int64_t _Position, int64_t _BufferBytes) const;

  const TCollectLineStarts FCollect;
  const int64_t FFrom;
  const int64_t FEnd;
  const int64_t FChunkBytes;
  const int64_t FFirstChunk; // the number of the chunk holding FFrom, counting from offset 0
  const int64_t FChunkCount;
  const std::atomic<bool>& FAbort;
  std::atomic<int64_t>& FBytesRead;
  std::vector<std::unique_ptr<TWorker>> FWorkers;
  // The chunks in flight, one for each of the ordered work's slots.
  std::vector<TScannedChunk> FSlots;
  // For one worker; its thread ends before the workers' files go, after the worker has.
  std::unique_ptr<TReadAhead> FReadAhead;
  // Last, so that its threads are joined before anything they use goes.
  std::unique_ptr<TOrderedWork> FWork;
};
