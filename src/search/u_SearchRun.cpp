// A run keeps the outcome of its body; the indexer's line index as a search's run reads it.
#include "search/u_SearchRun.h"

#include <chrono>
#include <utility>

#include "index/u_TextFileIndexer.h"
#include "rtl/Exceptions.h"

// Carries a search body on its own thread and turns the way it ends, by return or exception, into
// one final state and message. RequestAbort only raises a flag, which the body meets in Pause or
// by polling. Pause and WaitFor sleep on one condition variable, each with its own predicate.
TLineIndexSource LineIndexSourceOf(TTextFileIndexer& _Indexer) {
  return {[&_Indexer] { return _Indexer.Done(); }, [&_Indexer] { return _Indexer.LineCount(); },
          [&_Indexer](int32_t _Line) { return _Indexer.LineOffset(_Line); }, [&_Indexer] { return _Indexer.Stopped(); },
          [&_Indexer](int32_t _First, int32_t _Count, int64_t* _Out) { _Indexer.LineOffsets(_First, _Count, _Out); }};
}

TSearchRun::TSearchRun(TBody _Body) : FThread([this, body = std::move(_Body)] { Run(body); }) {}

TSearchRun::~TSearchRun() {
  RequestAbort();
  if (FThread.joinable())
    FThread.join();
}

void TSearchRun::RequestAbort() noexcept {
  {
    // The flag is atomic, yet stored under the lock: otherwise it could change between Pause's
    // test and its sleep, and the wake-up would be lost.
    const TjxMutex::THold hold(FLock);
    FAbort.store(true, std::memory_order_relaxed);
  }
  FChanged.notify_all();
}

void TSearchRun::Pause(int _Milliseconds) {
  TjxMutex::THold hold(FLock);
  hold.WaitFor(FChanged, std::chrono::milliseconds(_Milliseconds),
               [this] { return FAbort.load(std::memory_order_relaxed); });
  if (FAbort.load(std::memory_order_relaxed))
    throw rtl::EAbort();
}

bool TSearchRun::WaitFor(int _Milliseconds) {
  TjxMutex::THold hold(FLock);
  return hold.WaitFor(FChanged, std::chrono::milliseconds(_Milliseconds),
                      [this] { return State() != TState::Running; });
}

std::string TSearchRun::Error() const {
  const TjxMutex::THold hold(FLock);
  return FError;
}

void TSearchRun::Run(const TBody& _Body) {
  // An exception that left the thread's function would call std::terminate, so the last handler
  // takes whatever the others do not.
  try {
    _Body(*this);
  } catch (const rtl::EAbort&) {
    End(TState::Aborted, std::string());
    return;
  } catch (const EIndexStopped& error) {
    End(TState::IndexStopped, error.what());
    return;
  } catch (const std::exception& error) {
    End(TState::Failed, error.what());
    return;
  } catch (...) {
    End(TState::Failed, "Unknown exception");
    return;
  }
  End(FAbort.load(std::memory_order_relaxed) ? TState::Aborted : TState::Finished, std::string());
}

void TSearchRun::End(TState _State, const std::string& _Error) {
  {
    const TjxMutex::THold hold(FLock);
    // Message before state: whoever sees Failed finds the text in Error().
    FError = _Error;
    FState.store(_State, std::memory_order_release);
  }
  FChanged.notify_all();
}
