// Threads that tell debuggers and system tools their name: SetDebuggerThreadName for any thread,
// and TNamedThread, a thread that announces its name (by default its class name) as it starts.
//
// The main thread is never renamed: on Linux its name is the process's name, the one ps, top,
// pgrep and killall show and match, and that has to stay the program's own.
#pragma once

#include <string>

#include "rtl/Thread.h"

/// Names the calling thread as debuggers, `top -H` and /proc show it, unless it is the process's
/// main thread, which keeps the program's name. The system keeps at most 15 bytes: a longer name
/// is cut to its first 15 bytes, and a NUL byte ends the name. Never fails and never raises (a
/// name the system refuses leaves the thread's name as it was).
void SetDebuggerThreadName(const std::string& _Name) noexcept;

/// A thread with a name fixed at construction. Create it with rtl::MakeThread like any TThread;
/// descendants call TNamedThread::Execute first in their own Execute so that the name is
/// announced on the new thread itself.
class TNamedThread : public rtl::TThread {
public:
  /// An empty _Name stands for the class name of the object being created (ClassName).
  TNamedThread(bool _CreateSuspended, const std::string& _Name);

  /// The given name, or ClassName when none was given.
  std::string Name() const;
  /// The unqualified name of the object's most derived class ("TIndexerThread"); during
  /// construction, that of the class being constructed.
  std::string ClassName() const;

protected:
  /// Announces the name for the calling thread (SetName).
  void Execute() override;
  /// SetDebuggerThreadName(Name()).
  virtual void SetName();

private:
  const std::string FName;
};
