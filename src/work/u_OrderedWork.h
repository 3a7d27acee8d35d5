// Numbered jobs run on worker threads, their results taken in number order: the machinery of a
// parallel pass over a file in chunks (the index scan's and the search's; any pass whose chunks
// are independent and whose results must come out in file order can use it), and what such passes
// share: the chunk sizes, the page-aligned read buffer and the default number of workers. No Qt.
//
// Folder work/: the worker pool that every parallel pass runs on. It includes no other folder of src/:
// a pass brings its own work.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "u_jxMutex.h"

/// Chunk sizes and read buffers of a pass over a file are multiples of a page, and buffers start
/// on one.
inline constexpr int64_t ChunkPageBytes = 4096;
/// The chunk size of a pass unless its caller chooses another.
inline constexpr int64_t DefaultChunkBytes = int64_t(4) << 20;
/// A chunk is read in pieces of at most this size, so that an abort waits for one piece at most
/// and a piece is still in the cache while it is searched.
inline constexpr int64_t ChunkPieceBytes = int64_t(1) << 20;
/// The most workers a pass starts unless its caller asks for a number.
inline constexpr int32_t MaxDefaultWorkers = 8;

/// The workers of a pass unless its caller asks for a number: the processor count, clamped to
/// [1, MaxDefaultWorkers].
int32_t DefaultWorkers();

/// True when `_Bytes` can be the chunk size of a pass: a positive multiple of ChunkPageBytes.
constexpr bool IsChunkSize(int64_t _Bytes) { return _Bytes > 0 && _Bytes % ChunkPageBytes == 0; }

/// Gives a chunk buffer back with the alignment it was made with.
struct TChunkBufferDelete {
  void operator()(char* _Bytes) const;
};
/// A read buffer of a pass, starting on a page.
using TChunkBuffer = std::unique_ptr<char, TChunkBufferDelete>;

/// A buffer of `_Bytes` bytes (positive) that starts on a page; raises std::bad_alloc.
TChunkBuffer NewChunkBuffer(int64_t _Bytes);

/// Runs jobs 0 .. Jobs - 1 on worker threads; at most one more job than there are workers is in
/// flight, so the memory is bounded by the result slots. A job fills the slot it is given; the
/// caller reads the slot Next returns until it calls Next again.
///
/// Threads: the thread that creates the work calls Next and destroys it; the workers are joined by
/// the destructor, on every path.
class TOrderedWork {
public:
  /// The job `_Job`, run on worker `_Worker` (0 .. workers - 1), writes its result to slot
  /// `_Slot` (0 .. Slots() - 1). It looks at ShouldStop at least every few milliseconds of work
  /// and raises rtl::EAbort when it is true; anything it raises is raised again by Next.
  using TJob = std::function<void(const TOrderedWork& _Work, int32_t _Worker, int64_t _Job, int32_t _Slot)>;

  /// Starts `_Workers` threads (at least 1, at most `_Jobs`; none for no jobs). `_Abort` must
  /// outlive the work.
  TOrderedWork(int64_t _Jobs, int32_t _Workers, TJob _Job, const std::atomic<bool>& _Abort);
  /// Stops the workers where they are and joins them.
  ~TOrderedWork();
  TOrderedWork(const TOrderedWork&) = delete;
  TOrderedWork& operator=(const TOrderedWork&) = delete;

  /// The number of workers started.
  int32_t Workers() const { return static_cast<int32_t>(FThreads.size()); }
  /// The number of result slots: Workers() + 1 (1 for no jobs).
  int32_t Slots() const { return FSlotCount; }
  /// Waits for the next job in number order and returns its slot; -1 after the last job. Raises
  /// EAbort when the abort flag is set (before the wait or during it) and what the job raised.
  /// Call it no more after it raised.
  int32_t Next() VANDREL_EXCLUDES(FMutex);
  /// True once the abort flag is set or the work is being destroyed.
  bool ShouldStop() const noexcept {
    return FAbort.load(std::memory_order_relaxed) || FStopped.load(std::memory_order_relaxed);
  }

private:
  enum class TState : uint8_t { Free, Running, Complete, Failed };
  struct TSlot {
    TState State = TState::Free;
    std::exception_ptr Error;
  };

  void Work(int32_t _Worker) VANDREL_EXCLUDES(FMutex);
  bool TakeJob(int64_t& _Number) VANDREL_EXCLUDES(FMutex);
  void Stop() VANDREL_EXCLUDES(FMutex);
  int32_t SlotOf(int64_t _Number) const { return static_cast<int32_t>(_Number % FSlotCount); }

  const int64_t FJobs;
  const int32_t FSlotCount;
  const TJob FJob;
  const std::atomic<bool>& FAbort;
  std::atomic<bool> FStopped{false};

  // A slot's error is set by its worker and read by Next, both under FMutex like its state.
  TjxMutex FMutex;
  std::condition_variable FChanged;
  std::vector<TSlot> FSlots VANDREL_GUARDED_BY(FMutex);
  int64_t FNextJob VANDREL_GUARDED_BY(FMutex) = 0; // the next job a worker takes
  // The jobs Next has returned; the last one's slot is still the caller's.
  int64_t FHandedOut VANDREL_GUARDED_BY(FMutex) = 0;
  // Last, so that the threads are joined before anything they use goes.
  std::vector<std::jthread> FThreads;
};
