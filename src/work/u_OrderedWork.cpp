// Numbered jobs on worker threads: the workers take jobs in number order as slots come free, and
// Next hands the slots back in the same order.
#include "work/u_OrderedWork.h"

#include <algorithm>
#include <chrono>
#include <new>

#include "rtl/Exceptions.h"

namespace {

// Next looks at the abort flag this often while it waits: whoever sets it does not wake it.
constexpr auto AbortPoll = std::chrono::milliseconds(1);

int32_t WorkerCount(int64_t _Jobs, int32_t _Workers) {
  return _Jobs == 0 ? 0 : static_cast<int32_t>(std::clamp<int64_t>(_Workers, 1, _Jobs));
}

} // namespace

int32_t DefaultWorkers() {
  const auto count = static_cast<int32_t>(std::thread::hardware_concurrency());
  return std::clamp(count, 1, MaxDefaultWorkers);
}

void TChunkBufferDelete::operator()(char* _Bytes) const {
  ::operator delete(_Bytes, std::align_val_t(static_cast<size_t>(ChunkPageBytes)));
}

TChunkBuffer NewChunkBuffer(int64_t _Bytes) {
  return TChunkBuffer(static_cast<char*>(
      ::operator new(static_cast<size_t>(_Bytes), std::align_val_t(static_cast<size_t>(ChunkPageBytes)))));
}

TOrderedWork::TOrderedWork(int64_t _Jobs, int32_t _Workers, TJob _Job, const std::atomic<bool>& _Abort)
    : FJobs(std::max<int64_t>(_Jobs, 0)), FSlotCount(WorkerCount(FJobs, _Workers) + 1), FJob(std::move(_Job)),
      FAbort(_Abort), FSlots(static_cast<size_t>(FSlotCount)) {
  try {
    for (int32_t i = 0; i < FSlotCount - 1; ++i)
      FThreads.emplace_back([this, i] { Work(i); });
  } catch (...) {
    Stop(); // the threads started wait for jobs: they must leave before they are joined
    throw;
  }
}

TOrderedWork::~TOrderedWork() { Stop(); }

void TOrderedWork::Stop() {
  {
    const TjxMutex::THold hold(FMutex);
    FStopped.store(true, std::memory_order_relaxed);
  }
  FChanged.notify_all();
}

int32_t TOrderedWork::Next() {
  TjxMutex::THold hold(FMutex);
  if (FHandedOut > 0) // the caller is done with the slot it had
    FSlots[static_cast<size_t>(SlotOf(FHandedOut - 1))].State = TState::Free;
  if (FHandedOut == FJobs) {
    hold.Release();
    FChanged.notify_all();
    return -1;
  }
  const int32_t slot = SlotOf(FHandedOut);
  TSlot& next = FSlots[static_cast<size_t>(slot)];
  // Free until a worker takes the job, Running until it is done with it.
  FChanged.notify_all(); // a worker may wait for the slot freed above
  while (next.State == TState::Free || next.State == TState::Running) {
    if (FAbort.load(std::memory_order_relaxed))
      rtl::Abort();
    hold.WaitFor(FChanged, AbortPoll);
  }
  if (FAbort.load(std::memory_order_relaxed))
    rtl::Abort();
  if (next.State == TState::Failed)
    std::rethrow_exception(next.Error);
  ++FHandedOut;
  return slot;
}

// A worker takes the next job once its slot is free: Next has handed out, and the caller has
// finished with, the job that used it before.
bool TOrderedWork::TakeJob(int64_t& _Number) {
  TjxMutex::THold hold(FMutex);
  while (!FStopped.load(std::memory_order_relaxed) && FNextJob != FJobs &&
         FSlots[static_cast<size_t>(SlotOf(FNextJob))].State != TState::Free)
    hold.Wait(FChanged);
  if (FStopped.load(std::memory_order_relaxed) || FNextJob == FJobs)
    return false;
  _Number = FNextJob++;
  FSlots[static_cast<size_t>(SlotOf(_Number))].State = TState::Running;
  return true;
}

void TOrderedWork::Work(int32_t _Worker) {
  int64_t number = 0;
  while (TakeJob(number)) {
    const int32_t slot = SlotOf(number);
    std::exception_ptr error;
    try {
      FJob(*this, _Worker, number, slot);
    } catch (...) {
      error = std::current_exception();
    }
    {
      const TjxMutex::THold hold(FMutex);
      FSlots[static_cast<size_t>(slot)].Error = error;
      FSlots[static_cast<size_t>(slot)].State = error ? TState::Failed : TState::Complete;
    }
    FChanged.notify_all();
  }
}
