// The parallel part of the index scan: the workers' chunk loop, their reads and searches, and the
// hand-over of the chunks in file order.
#include "index/u_ChunkedScan.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "index/u_LineStartScan.h"
#include "os/Files.h"
#include "rtl/Exceptions.h"
#include "u_jxFile.h"

namespace {

// The search writes up to one start per byte: it runs over sub-blocks of a read so that the room
// it is given in the chunk's list stays small.
constexpr size_t SearchBytes = size_t(64) << 10;
// Reads and searches start at a chunk's start, a multiple of the page size, or at From, and go
// on in even steps: a UTF-16 unit never lies across two of them.
static_assert(ChunkPieceBytes % 2 == 0 && SearchBytes % 2 == 0);

} // namespace

struct TChunkedScan::TWorker {
  TWorker(const std::string& _Filename, int64_t _BufferBytes)
      : File(_Filename), BufferBytes(_BufferBytes), Buffer(NewChunkBuffer(_BufferBytes)) {
    File.OpenReadonly();
    os::AdviseSequential(File.Handle());
  }
  TjxFile File;
  const int64_t BufferBytes;
  TChunkBuffer Buffer;
};

// The pieces of [From, End) in file order, read on a thread of their own into ReadAheadBuffers
// buffers: the worker holds the one it searches, the thread fills the others. A piece ends at the
// end of its chunk, as the worker's own reads do.
class TChunkedScan::TReadAhead {
public:
  TReadAhead(const TChunkedScan& _Scan, TjxFile& _File, int64_t _BufferBytes)
      : FScan(_Scan), FFile(_File), FBufferBytes(_BufferBytes) {
    for (TChunkBuffer& buffer : FBuffers)
      buffer = NewChunkBuffer(_BufferBytes);
    FThread = std::jthread([this] { Read(); });
  }
  ~TReadAhead() {
    {
      const std::lock_guard<std::mutex> hold(FLock);
      FStopped = true;
    }
    FChanged.notify_all();
  }
  TReadAhead(const TReadAhead&) = delete;
  TReadAhead& operator=(const TReadAhead&) = delete;

  /// The next piece, which starts at `_Position` and spans `_Wanted` bytes, as the worker asks for
  /// it: its bytes (valid until the next call) and how many arrived; raises the read's error, and
  /// EAbort when `_Work` stops meanwhile. The piece taken before goes back to the thread.
  const char* Take(const TOrderedWork& _Work, int64_t _Position, int64_t _Wanted, int64_t& _Arrived) {
    constexpr auto StopPoll = std::chrono::milliseconds(1);
    std::unique_lock<std::mutex> hold(FLock);
    if (FTaken > 0)
      ++FReleased;
    FChanged.notify_all();
    while (FRead == FTaken) {
      if (_Work.ShouldStop())
        rtl::Abort();
      FChanged.wait_for(hold, StopPoll);
    }
    const size_t index = static_cast<size_t>(FTaken++ % ReadAheadBuffers);
    const TPiece& piece = FPieces[index];
    if (piece.Position != _Position || piece.Wanted != _Wanted) // the worker left the order
      throw rtl::EAssertionFailed("Assertion failure", "src\\u_ChunkedScan", __LINE__);
    if (piece.Error)
      std::rethrow_exception(piece.Error);
    _Arrived = piece.Arrived;
    return FBuffers[index].get();
  }

private:
  struct TPiece {
    int64_t Position = 0;
    int64_t Wanted = 0;
    int64_t Arrived = 0;
    std::exception_ptr Error;
  };

  void Read() {
    int64_t position = FScan.FFrom;
    FFile.SetPosition(position);
    for (int64_t n = 0; position < FScan.FEnd; ++n) {
      {
        std::unique_lock<std::mutex> hold(FLock);
        FChanged.wait(hold, [&] { return FStopped || n - FReleased < ReadAheadBuffers; });
        if (FStopped)
          return;
      }
      if (FScan.FAbort.load(std::memory_order_relaxed))
        return; // the worker raises EAbort
      const size_t index = static_cast<size_t>(n % ReadAheadBuffers);
      TPiece& piece = FPieces[index];
      piece.Position = position;
      piece.Wanted = FScan.PieceBytesAt(position, FBufferBytes);
      piece.Arrived = 0;
      piece.Error = nullptr;
      try {
        piece.Arrived = FFile.ReadReporting(FBuffers[index].get(), static_cast<int32_t>(piece.Wanted));
      } catch (...) {
        piece.Error = std::current_exception();
      }
      const bool last = piece.Error || piece.Arrived < piece.Wanted;
      position += piece.Arrived;
      {
        const std::lock_guard<std::mutex> hold(FLock);
        ++FRead;
      }
      FChanged.notify_all();
      if (last)
        return;
    }
  }

  const TChunkedScan& FScan;
  TjxFile& FFile;
  const int64_t FBufferBytes;
  std::array<TChunkBuffer, ReadAheadBuffers> FBuffers;
  // A piece's fields are written by the thread before FRead counts it, and read by the worker
  // after; a buffer is the thread's again once FReleased counts its piece.
  std::array<TPiece, ReadAheadBuffers> FPieces;
  std::mutex FLock;
  std::condition_variable FChanged;
  int64_t FRead = 0;     // pieces read, under FLock
  int64_t FTaken = 0;    // pieces the worker took, under FLock
  int64_t FReleased = 0; // pieces the worker is done with, under FLock
  bool FStopped = false; // under FLock
  // Last, so that the thread is joined before anything it uses goes.
  std::jthread FThread;
};

int32_t TChunkedScan::WorkersFor(int32_t _Workers, int64_t _SampleBytes, int64_t _SampleLfs) {
  const bool shortLines = _SampleBytes > 0 && _SampleLfs * ShortLineBytes > _SampleBytes;
  return shortLines ? std::min(_Workers, MostWorkersForShortLines) : _Workers;
}

TChunkedScan::TChunkedScan(const std::string& _Filename, int64_t _From, int64_t _End, int32_t _Workers,
                           int64_t _ChunkBytes, const std::atomic<bool>& _Abort, std::atomic<int64_t>& _BytesRead,
                           TCodeUnit _Unit)
    : FCollect(LineStartCollectorFor(_Unit)), FFrom(_From + _From % CodeUnitBytes(_Unit)), FEnd(_End),
      FChunkBytes(_ChunkBytes), FFirstChunk(FFrom / _ChunkBytes),
      FChunkCount(_End > FFrom ? (_End - 1) / _ChunkBytes - FFirstChunk + 1 : 0), FAbort(_Abort),
      FBytesRead(_BytesRead) {
  // One reader at least, so that a file that cannot be opened is told even without chunks.
  const int64_t workers = std::clamp<int64_t>(FChunkCount, 1, std::max(_Workers, 1));
  for (int64_t i = 0; i < workers; ++i)
    FWorkers.push_back(std::make_unique<TWorker>(_Filename, std::min(_ChunkBytes, ChunkPieceBytes)));
  FSlots.resize(static_cast<size_t>(workers + 1));
  if (workers == 1 && FChunkCount > 0)
    FReadAhead = std::make_unique<TReadAhead>(*this, FWorkers.front()->File, FWorkers.front()->BufferBytes);
  FWork = std::make_unique<TOrderedWork>(
      FChunkCount, static_cast<int32_t>(workers),
      [this](const TOrderedWork& _Work, int32_t _Worker, int64_t _Job, int32_t _Slot) {
        ScanChunk(_Work, *FWorkers[static_cast<size_t>(_Worker)], _Job, FSlots[static_cast<size_t>(_Slot)]);
      },
      _Abort);
}

TChunkedScan::~TChunkedScan() = default;

int64_t TChunkedScan::ChunkStart(int64_t _Number) const {
  return std::max(FFrom, (FFirstChunk + _Number) * FChunkBytes);
}

int64_t TChunkedScan::ChunkEnd(int64_t _Number) const {
  return std::min(FEnd, (FFirstChunk + _Number + 1) * FChunkBytes);
}

// A read is a buffer's worth, or less at the end of its chunk.
int64_t TChunkedScan::PieceBytesAt(int64_t _Position, int64_t _BufferBytes) const {
  return std::min(_BufferBytes, std::min(FEnd, (_Position / FChunkBytes + 1) * FChunkBytes) - _Position);
}

// The abort is looked at before each chunk, as the window scan does before each window: the
// chunks complete by then would cost their appends to the index.
bool TChunkedScan::Next(TScannedChunk& _Chunk) {
  const int32_t slot = FWork->Next();
  if (slot < 0)
    return false;
  TScannedChunk& chunk = FSlots[static_cast<size_t>(slot)];
  _Chunk.End = chunk.End;
  _Chunk.Short = chunk.Short;
  _Chunk.Starts.swap(chunk.Starts);
  chunk.Starts.clear();
  return true;
}

// Run by the ordered work, which may not be FWork yet: the first jobs start while it is made.
void TChunkedScan::ScanChunk(const TOrderedWork& _Work, TWorker& _Worker, int64_t _Number, TScannedChunk& _Chunk) {
  const int64_t end = ChunkEnd(_Number);
  int64_t position = ChunkStart(_Number);
  _Chunk.Starts.clear();
  _Chunk.Short = false;
  if (!FReadAhead)
    _Worker.File.SetPosition(position);
  while (position < end) {
    if (_Work.ShouldStop())
      rtl::Abort();
    const int64_t wanted = PieceBytesAt(position, _Worker.BufferBytes);
    int64_t arrived = 0;
    const char* bytes = _Worker.Buffer.get();
    if (FReadAhead)
      bytes = FReadAhead->Take(_Work, position, wanted, arrived);
    else // a failing disk is not the end of the file: ReadReporting raises it with the file and offset
      arrived = _Worker.File.ReadReporting(_Worker.Buffer.get(), static_cast<int32_t>(wanted));
    FBytesRead.fetch_add(arrived, std::memory_order_relaxed);
    // The search writes into the chunk's list itself, given room for a start per byte; what it
    // did not fill is cut off again.
    for (int64_t done = 0; done < arrived;) {
      const size_t count = std::min(SearchBytes, static_cast<size_t>(arrived - done));
      const size_t before = _Chunk.Starts.size();
      _Chunk.Starts.resize(before + count);
      bool aborted = false;
      const size_t found =
          FCollect(bytes + done, count, position + done, _Chunk.Starts.data() + before, FAbort, aborted);
      _Chunk.Starts.resize(before + found);
      if (aborted)
        rtl::Abort();
      done += static_cast<int64_t>(count);
    }
    position += arrived;
    if (arrived < wanted) {
      _Chunk.Short = true; // the file shrank: the bytes from here on did not arrive
      break;
    }
  }
  _Chunk.End = position;
}
