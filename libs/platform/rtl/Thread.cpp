// A thread object over std::thread: derive, override Execute, create through MakeThread, which
// starts it once fully built, keeps what escapes Execute, and waits for the end on release.
#include "rtl/Thread.h"

#include <string>
#include <system_error>

#include "os/Errors.h"
#include "rtl/Exceptions.h"

namespace rtl {

void TThreadDeleter::operator()(TThread* _Thread) const noexcept {
  _Thread->TerminateAndJoin();
  delete _Thread;
}

TThread::TThread(bool _CreateSuspended) : FCreateSuspended(_CreateSuspended) {}

TThread::~TThread() { TerminateAndJoin(); }

void TThread::Start() {
  std::lock_guard<std::mutex> guard(FHandleLock);
  if (FStarted)
    throw EInvalidOperation("Cannot start a thread that has already been started");
  try {
    FHandle = std::thread(&TThread::Run, this);
  } catch (const std::system_error& error) {
    const int errnoValue = error.code().value();
    throw EOSError("Cannot create a thread: " + os::ErrnoText(errnoValue) + ".", os::ErrorFromErrno(errnoValue));
  }
  FStarted = true;
}

void TThread::Terminate() noexcept { FTerminated.store(true); }

bool TThread::Terminated() const noexcept { return FTerminated.load(); }

void TThread::WaitFor() {
  // Compared without the lock: a thread waiting for itself must fail, not block on a waiter.
  if (FThreadId.load() == std::this_thread::get_id())
    throw EInvalidOperation("A thread cannot wait for itself");
  std::lock_guard<std::mutex> guard(FHandleLock);
  if (!FStarted)
    throw EInvalidOperation("Cannot wait for a thread that has not been started");
  if (FHandle.joinable())
    FHandle.join();
}

bool TThread::Finished() const noexcept { return FFinished.load(std::memory_order_acquire); }

std::exception_ptr TThread::FatalException() const noexcept { return Finished() ? FFatalException : nullptr; }

void TThread::AfterConstruction() {
  if (!FCreateSuspended)
    Start();
}

void TThread::Run() noexcept {
  FThreadId.store(std::this_thread::get_id());
  try {
    Execute();
  } catch (...) {
    FFatalException = std::current_exception();
  }
  FFinished.store(true, std::memory_order_release);
}

void TThread::TerminateAndJoin() noexcept {
  Terminate();
  std::lock_guard<std::mutex> guard(FHandleLock);
  if (!FHandle.joinable())
    return;
  // Released from its own Execute, the thread cannot be joined; it must not be left joinable.
  if (FHandle.get_id() == std::this_thread::get_id())
    FHandle.detach();
  else
    FHandle.join();
}

} // namespace rtl
