// Numbered jobs on worker threads: the workers take jobs in number order as slots come free, and
// Next hands the slots back in the same order.
#include "u_OrderedWork.h"

#include <algorithm>
#include <chrono>

#include "rtl/Exceptions.h"

namespace {

// Next looks at the abort flag this often while it waits: whoever sets it does not wake it.
constexpr auto AbortPoll = std::chrono::milliseconds(1);

} // namespace

TOrderedWork::TOrderedWork(int64_t _Jobs, int32_t _Workers, TJob _Job, const std::atomic<bool>& _Abort)
    : FJobs(std::max<int64_t>(_Jobs, 0)), FJob(std::move(_Job)), FAbort(_Abort) {
  const int64_t workers = FJobs == 0 ? 0 : std::clamp<int64_t>(_Workers, 1, FJobs);
  FSlots.resize(static_cast<size_t>(workers + 1));
  try {
    for (int64_t i = 0; i < workers; ++i)
      FThreads.emplace_back([this, i] { Work(static_cast<int32_t>(i)); });
  } catch (...) {
    Stop(); // the threads started wait for jobs: they must leave before they are joined
    throw;
  }
}

TOrderedWork::~TOrderedWork() { Stop(); }

void TOrderedWork::Stop() {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    FStopped.store(true, std::memory_order_relaxed);
  }
  FChanged.notify_all();
}

int32_t TOrderedWork::Next() {
  std::unique_lock<std::mutex> lock(FMutex);
  if (FHandedOut > 0) // the caller is done with the slot it had
    FSlots[static_cast<size_t>(SlotOf(FHandedOut - 1))].State = TState::Free;
  if (FHandedOut == FJobs) {
    lock.unlock();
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
    FChanged.wait_for(lock, AbortPoll);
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
  std::unique_lock<std::mutex> lock(FMutex);
  FChanged.wait(lock, [&] {
    return FStopped.load(std::memory_order_relaxed) || FNextJob == FJobs ||
           FSlots[static_cast<size_t>(SlotOf(FNextJob))].State == TState::Free;
  });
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
      std::lock_guard<std::mutex> lock(FMutex);
      FSlots[static_cast<size_t>(slot)].Error = error;
      FSlots[static_cast<size_t>(slot)].State = error ? TState::Failed : TState::Complete;
    }
    FChanged.notify_all();
  }
}
