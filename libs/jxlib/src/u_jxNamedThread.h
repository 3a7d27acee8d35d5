// Threads that tell debuggers and system tools their name: SetDebuggerThreadName for any thread,
// and TNamedThread, a thread that announces its name (by default its class name) as it starts.
#pragma once

#include <string>

#include "rtl/Thread.h"

/// Names the calling thread as debuggers, `top -H` and /proc show it. The system keeps at most
/// 15 bytes: a longer name is cut to its first 15 bytes, and a NUL byte ends the name. Never fails
/// and never raises (a name the system refuses leaves the thread's name as it was).
void SetDebuggerThreadName(const std::string& _Name) noexcept;

/// Start-up step of this unit: names the calling thread, the GUI thread, "Main". Called once by
/// main() before any window exists.
void InitJxNamedThreadUnit();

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
