// The parallel part of the index scan: the workers' chunk loop, their reads and searches, and the
// hand-over of the chunks in file order.
#include "u_ChunkedScan.h"

#include <algorithm>
#include <chrono>
#include <new>

#include "os/Files.h"
#include "rtl/Exceptions.h"
#include "u_LineStartScan.h"
#include "u_jxFile.h"

namespace {

// A read of a chunk is made in pieces of at most this size, so that an abort request waits for
// one piece at most and the buffer stays in the cache while it is searched.
constexpr int64_t ReadBytes = int64_t(1) << 20;
// The search writes up to one start per byte: it runs over sub-blocks of a read so that its
// output buffer stays small, and the starts found are copied to the chunk's list.
constexpr size_t SearchBytes = size_t(64) << 10;
// Reads and searches start at a chunk's start, a multiple of the page size, or at From, and go
// on in even steps: a UTF-16 unit never lies across two of them.
static_assert(ReadBytes % 2 == 0 && SearchBytes % 2 == 0);
// Next looks at the abort flag this often while it waits; RequestAbort does not wake it.
constexpr auto AbortPoll = std::chrono::milliseconds(1);

struct TAlignedDelete {
  void operator()(char* _Bytes) const {
    ::operator delete(_Bytes, std::align_val_t(static_cast<size_t>(TChunkedScan::PageBytes)));
  }
};
using TAlignedBuffer = std::unique_ptr<char, TAlignedDelete>;

TAlignedBuffer AlignedBuffer(int64_t _Bytes) {
  void* bytes =
      ::operator new(static_cast<size_t>(_Bytes), std::align_val_t(static_cast<size_t>(TChunkedScan::PageBytes)));
  return TAlignedBuffer(static_cast<char*>(bytes));
}

} // namespace

struct TChunkedScan::TWorker {
  TWorker(const std::string& _Filename, int64_t _BufferBytes)
      : File(_Filename), BufferBytes(_BufferBytes), Buffer(AlignedBuffer(_BufferBytes)), Found(SearchBytes) {
    File.OpenReadonly();
    os::AdviseSequential(File.Handle());
  }
  TjxFile File;
  const int64_t BufferBytes;
  TAlignedBuffer Buffer;
  std::vector<int64_t> Found;
};

int32_t TChunkedScan::DefaultWorkers() {
  const auto count = static_cast<int32_t>(std::thread::hardware_concurrency());
  return std::clamp(count, 1, MaxDefaultWorkers);
}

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
  const int64_t workers = std::clamp<int64_t>(FChunkCount, 1, std::max(_Workers, 1));
  FSlots.resize(static_cast<size_t>(workers + 1));
  for (int64_t i = 0; i < workers; ++i)
    FWorkers.push_back(std::make_unique<TWorker>(_Filename, std::min(_ChunkBytes, ReadBytes)));
  try {
    for (const std::unique_ptr<TWorker>& worker : FWorkers)
      FThreads.emplace_back([this, &worker] { Work(*worker); });
  } catch (...) {
    Stop(); // the threads started wait for chunks: they must leave before they are joined
    throw;
  }
}

TChunkedScan::~TChunkedScan() { Stop(); }

void TChunkedScan::Stop() {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FStopped.store(true, std::memory_order_relaxed);
  }
  FChanged.notify_all();
}

int64_t TChunkedScan::ChunkStart(int64_t _Number) const {
  return std::max(FFrom, (FFirstChunk + _Number) * FChunkBytes);
}

int64_t TChunkedScan::ChunkEnd(int64_t _Number) const {
  return std::min(FEnd, (FFirstChunk + _Number + 1) * FChunkBytes);
}

bool TChunkedScan::Next(TScannedChunk& _Chunk) {
  std::unique_lock<std::mutex> lock(FMutex);
  if (FHandedOut == FChunkCount)
    return false;
  TSlot& slot = SlotOf(FHandedOut);
  // The abort is looked at before each chunk, as the window scan does before each window: the
  // chunks complete by then would cost their appends to the index.
  if (FAbort.load(std::memory_order_relaxed))
    rtl::Abort();
  // A slot is Free until a worker takes its chunk, Reading until it is done with it.
  while (slot.State == TState::Free || slot.State == TState::Reading) {
    FChanged.wait_for(lock, AbortPoll);
    if (FAbort.load(std::memory_order_relaxed))
      rtl::Abort();
  }
  if (slot.State == TState::Failed)
    std::rethrow_exception(slot.Error);
  if (slot.State == TState::Aborted)
    rtl::Abort();
  _Chunk.End = slot.Chunk.End;
  _Chunk.Short = slot.Chunk.Short;
  _Chunk.Starts.swap(slot.Chunk.Starts);
  slot.Chunk.Starts.clear();
  slot.State = TState::Free;
  ++FHandedOut;
  lock.unlock();
  FChanged.notify_all();
  return true;
}

// A worker takes the next chunk once its slot is free: Next has handed out the chunk that used
// it before.
bool TChunkedScan::TakeChunk(int64_t& _Number) {
  std::unique_lock<std::mutex> lock(FMutex);
  const auto slots = static_cast<int64_t>(FSlots.size());
  FChanged.wait(lock, [&] {
    return FStopped.load(std::memory_order_relaxed) || FNextChunk == FChunkCount || FNextChunk < FHandedOut + slots;
  });
  if (FStopped.load(std::memory_order_relaxed) || FNextChunk == FChunkCount)
    return false;
  _Number = FNextChunk++;
  SlotOf(_Number).State = TState::Reading;
  return true;
}

void TChunkedScan::Work(TWorker& _Worker) {
  int64_t number = 0;
  while (TakeChunk(number)) {
    TSlot& slot = SlotOf(number);
    TState state = TState::Failed;
    try {
      state = ScanChunk(_Worker, number, slot.Chunk);
    } catch (...) {
      slot.Error = std::current_exception();
    }
    {
      std::lock_guard<std::mutex> lock(FMutex);
      slot.State = state;
    }
    FChanged.notify_all();
  }
}

TChunkedScan::TState TChunkedScan::ScanChunk(TWorker& _Worker, int64_t _Number, TScannedChunk& _Chunk) {
  const int64_t end = ChunkEnd(_Number);
  int64_t position = ChunkStart(_Number);
  _Chunk.Starts.clear();
  _Chunk.Short = false;
  _Worker.File.SetPosition(position);
  while (position < end) {
    if (FAbort.load(std::memory_order_relaxed) || FStopped.load(std::memory_order_relaxed))
      return TState::Aborted;
    const int64_t wanted = std::min(_Worker.BufferBytes, end - position);
    // A failing disk is not the end of the file: ReadReporting raises it with the file and offset.
    const int64_t arrived = _Worker.File.ReadReporting(_Worker.Buffer.get(), static_cast<int32_t>(wanted));
    FBytesRead.fetch_add(arrived, std::memory_order_relaxed);
    for (int64_t done = 0; done < arrived;) {
      const size_t count = std::min(SearchBytes, static_cast<size_t>(arrived - done));
      bool aborted = false;
      const size_t found =
          FCollect(_Worker.Buffer.get() + done, count, position + done, _Worker.Found.data(), FAbort, aborted);
      if (aborted)
        return TState::Aborted;
      _Chunk.Starts.insert(_Chunk.Starts.end(), _Worker.Found.begin(), _Worker.Found.begin() + found);
      done += static_cast<int64_t>(count);
    }
    position += arrived;
    if (arrived < wanted) {
      _Chunk.Short = true; // the file shrank: the bytes from here on did not arrive
      break;
    }
  }
  _Chunk.End = position;
  return TState::Complete;
}
