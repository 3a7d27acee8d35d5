// Reads of a file on a thread of their own, ahead of the one pass that uses them: a pass with one
// worker would otherwise wait for every copy out of the page cache before it searches the bytes,
// and leave the processors it has to spare idle. No Qt.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <thread>

#include "u_jxFile.h"
#include "u_jxMutex.h"

/// A queue of ranges to read into buffers the caller owns, read in order in pieces of at most
/// ChunkPieceBytes on a thread of its own; the caller waits for the bytes it needs as they
/// arrive. A range is read up to the file's end or to a failed read and no further: the caller
/// reads what did not arrive itself, which tells the end from a failure as it always does.
///
/// Threads: one thread (the pass's worker) calls the operations; the read thread is joined by the
/// destructor, on every path.
class TReadAhead {
public:
  /// Opens `_Filename` for a handle of its own (OpenReadonly, access announced as sequential;
  /// raises its EOSError) and starts the thread.
  explicit TReadAhead(const std::string& _Filename);
  /// Stops the reading after the piece it is in and joins the thread.
  ~TReadAhead();
  TReadAhead(const TReadAhead&) = delete;
  TReadAhead& operator=(const TReadAhead&) = delete;

  /// Queues the read of the file's [`_From`, `_To`) into `_Buffer`, which must hold `_To` -
  /// `_From` bytes and stay untouched by the caller until the range is waited for to its end or
  /// Clear returned. Returns the range's number for Wait.
  int64_t Queue(char* _Buffer, int64_t _From, int64_t _To) VANDREL_EXCLUDES(FMutex);
  /// Waits until range `_Range` has arrived up to file offset `_Upto` (at most its end), or its
  /// reading ended before (the file's end, a failed read, Clear), or `_ShouldStop` is true; returns
  /// the offset up to which its bytes are in the buffer. Looks at `_ShouldStop` every millisecond.
  /// Gives up the ranges queued before `_Range` that are finished: a wait for one of them after
  /// returns 0.
  int64_t Wait(int64_t _Range, int64_t _Upto, const std::function<bool()>& _ShouldStop) VANDREL_EXCLUDES(FMutex);
  /// Drops the ranges not finished and waits until the thread writes into none of their buffers.
  void Clear() VANDREL_EXCLUDES(FMutex);

private:
  struct TRange {
    int64_t Number = 0;
    char* Buffer = nullptr;
    int64_t From = 0;
    int64_t To = 0;
    int64_t Arrived = 0; // the range's bytes are in the buffer from From up to here
    bool Started = false;
    bool Finished = false;
  };

  void Run() VANDREL_EXCLUDES(FMutex);
  TRange* Find(int64_t _Number) VANDREL_REQUIRES(FMutex);

  TjxFile FFile;
  TjxMutex FMutex;
  std::condition_variable FChanged;
  // The ranges in the order queued: those finished and not given up, the one being read, those waiting.
  std::deque<TRange> FRanges VANDREL_GUARDED_BY(FMutex);
  int64_t FQueued VANDREL_GUARDED_BY(FMutex) = 0;
  bool FDropped VANDREL_GUARDED_BY(FMutex) = false; // the range being read stops after its piece
  bool FStopped VANDREL_GUARDED_BY(FMutex) = false;
  // Last, so that the thread is joined before anything it uses goes.
  std::jthread FThread;
};
