// The read thread takes the ranges in the order queued and publishes each piece as it arrives, so
// that the worker searches a piece while the next is copied.
#include "work/u_ReadAhead.h"

#include <algorithm>
#include <chrono>

#include "os/Files.h"
#include "work/u_OrderedWork.h"

namespace {

// How often a wait looks at the caller's stop: whoever stops it does not wake it.
constexpr auto StopPoll = std::chrono::milliseconds(1);

} // namespace

TReadAhead::TReadAhead(const std::string& _Filename) : FFile(_Filename) {
  FFile.OpenReadonly();
  os::AdviseSequential(FFile.Handle());
  FThread = std::jthread([this] { Run(); });
}

TReadAhead::~TReadAhead() {
  {
    const TjxMutex::THold hold(FMutex);
    FStopped = true;
  }
  FChanged.notify_all();
}

int64_t TReadAhead::Queue(char* _Buffer, int64_t _From, int64_t _To) {
  int64_t number = 0;
  {
    const TjxMutex::THold hold(FMutex);
    number = FQueued++;
    FRanges.push_back({number, _Buffer, _From, std::max(_From, _To), _From, false, false});
  }
  FChanged.notify_all();
  return number;
}

TReadAhead::TRange* TReadAhead::Find(int64_t _Number) {
  for (TRange& range : FRanges)
    if (range.Number == _Number)
      return &range;
  return nullptr;
}

int64_t TReadAhead::Wait(int64_t _Range, int64_t _Upto, const std::function<bool()>& _ShouldStop) {
  TjxMutex::THold hold(FMutex);
  while (!FRanges.empty() && FRanges.front().Number < _Range && FRanges.front().Finished)
    FRanges.pop_front();
  for (;;) {
    const TRange* range = Find(_Range);
    if (range == nullptr) // given up by a wait for a later range
      return 0;
    if (range->Finished || range->Arrived >= std::min(_Upto, range->To) || _ShouldStop())
      return std::min(range->Arrived, _Upto);
    hold.WaitFor(FChanged, StopPoll);
  }
}

void TReadAhead::Clear() {
  TjxMutex::THold hold(FMutex);
  FDropped = true;
  for (TRange& range : FRanges)
    if (!range.Started)
      range.Finished = true;
  FChanged.notify_all();
  while (std::any_of(FRanges.begin(), FRanges.end(), [](const TRange& _R) { return _R.Started && !_R.Finished; }))
    hold.Wait(FChanged);
  FDropped = false;
}

void TReadAhead::Run() {
  for (;;) {
    TRange range;
    {
      TjxMutex::THold hold(FMutex);
      auto next = FRanges.end();
      while (!FStopped && (next = std::find_if(FRanges.begin(), FRanges.end(),
                                               [](const TRange& _R) { return !_R.Finished; })) == FRanges.end())
        hold.Wait(FChanged);
      if (FStopped)
        return;
      next->Started = true;
      range = *next;
    }
    int64_t position = range.From;
    for (bool more = true; more;) {
      const int64_t wanted = std::min(ChunkPieceBytes, range.To - position);
      int64_t arrived = 0;
      try {
        if (position == range.From)
          FFile.SetPosition(position);
        if (wanted > 0)
          arrived = FFile.ReadReporting(range.Buffer + (position - range.From), static_cast<int32_t>(wanted));
      } catch (...) {
        // The worker reads these bytes again itself and raises what its read raises.
      }
      position += arrived;
      {
        const TjxMutex::THold hold(FMutex);
        TRange& kept = *Find(range.Number);
        kept.Arrived = position;
        more = arrived == wanted && position < range.To && !FDropped && !FStopped;
        kept.Finished = !more;
      }
      FChanged.notify_all();
    }
  }
}
