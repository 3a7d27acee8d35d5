// The parallel part of the index scan: the workers' chunk loop, their reads and searches, and the
// hand-over of the chunks in file order.
#include "index/u_ChunkedScan.h"

#include <algorithm>

#include "index/u_LineStartScan.h"
#include "os/Files.h"
#include "rtl/Exceptions.h"
#include "u_jxFile.h"

namespace {

// The search writes up to one start per byte: it runs over sub-blocks of a read so that its
// output buffer stays small, and the starts found are copied to the chunk's list.
constexpr size_t SearchBytes = size_t(64) << 10;
// Reads and searches start at a chunk's start, a multiple of the page size, or at From, and go
// on in even steps: a UTF-16 unit never lies across two of them.
static_assert(ChunkPieceBytes % 2 == 0 && SearchBytes % 2 == 0);

} // namespace

struct TChunkedScan::TWorker {
  TWorker(const std::string& _Filename, int64_t _BufferBytes)
      : File(_Filename), BufferBytes(_BufferBytes), Buffer(NewChunkBuffer(_BufferBytes)), Found(SearchBytes) {
    File.OpenReadonly();
    os::AdviseSequential(File.Handle());
  }
  TjxFile File;
  const int64_t BufferBytes;
  TChunkBuffer Buffer;
  std::vector<int64_t> Found;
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
  _Worker.File.SetPosition(position);
  while (position < end) {
    if (_Work.ShouldStop())
      rtl::Abort();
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
        rtl::Abort();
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
}
