#include "u_jxNamedThread.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>

namespace {

// A thread's name as ps, top -H and pgrep read it.
std::string Comm(pid_t _Thread) {
  std::string name;
  std::getline(std::ifstream("/proc/self/task/" + std::to_string(_Thread) + "/comm"), name);
  return name;
}

std::string CurrentThreadName() { return Comm(gettid()); }

// Records the name the new thread carries once the inherited Execute has announced it.
class TProbeThread : public TNamedThread {
public:
  explicit TProbeThread(const std::string& _Name) : TNamedThread(false, _Name) {}
  std::string SeenName; // read after WaitFor only

protected:
  void Execute() override {
    TNamedThread::Execute();
    SeenName = CurrentThreadName();
  }
};

class TDerivedProbe : public TProbeThread {
public:
  TDerivedProbe() : TProbeThread("") {}
};

std::string NameSeenOn(rtl::TThreadPtr<TProbeThread> _Thread) {
  _Thread->WaitFor();
  return _Thread->SeenName;
}

// Runs _Work on a thread of its own, so that the test's threads keep their names.
template <class F> std::string NameAfter(F _Work) {
  std::string seen;
  std::thread([&] {
    _Work();
    seen = CurrentThreadName();
  }).join();
  return seen;
}

} // namespace

namespace probes {
class TQualifiedProbe : public TProbeThread {
public:
  TQualifiedProbe() : TProbeThread("") {}
};
} // namespace probes

TEST(jxNamedThread, ExecuteAnnouncesTheNameOnTheNewThread) {
  struct TCase {
    const char* Given;
    const char* Announced;
  } cases[] = {
      {"Worker", "Worker"},
      {"", "TProbeThread"},
      {"ExactlyFifteen!", "ExactlyFifteen!"},
      {"MuchLongerThanTheKernelKeeps", "MuchLongerThanT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Given);
    EXPECT_EQ(c.Announced, NameSeenOn(rtl::MakeThread<TProbeThread>(c.Given)));
  }
}

TEST(jxNamedThread, EmptyNameTakesTheMostDerivedClassName) {
  EXPECT_EQ("TDerivedProbe", NameSeenOn(rtl::MakeThread<TDerivedProbe>()));
  EXPECT_EQ("TQualifiedProbe", NameSeenOn(rtl::MakeThread<probes::TQualifiedProbe>()));

  auto thread = rtl::MakeThread<TDerivedProbe>();
  EXPECT_EQ("TDerivedProbe", thread->ClassName());
  EXPECT_EQ("TDerivedProbe", thread->Name());
  EXPECT_EQ("Given", rtl::MakeThread<TProbeThread>("Given")->Name());
}

TEST(jxNamedThread, SetDebuggerThreadNameNamesTheCallingThread) {
  struct TCase {
    std::string Name, Kept;
  } cases[] = {
      {"Main", "Main"},
      {"", ""},
      {"0123456789abcdefXYZ", "0123456789abcde"},
      {std::string("ab\0cd", 5), "ab"},
      {"\xC3\xA4\xC3\xB6\xC3\xBC", "\xC3\xA4\xC3\xB6\xC3\xBC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Kept);
    EXPECT_EQ(c.Kept, NameAfter([&] { SetDebuggerThreadName(c.Name); }));
  }
}

// The main thread's name is the process's: renaming it would make the program answer to
// pgrep and killall by another name.
TEST(jxNamedThread, MainThreadKeepsTheProcessName) {
  ASSERT_EQ(getpid(), gettid()) << "tests run on the main thread";
  const std::string before = Comm(getpid());
  ASSERT_FALSE(before.empty());

  SetDebuggerThreadName("Main");
  SetDebuggerThreadName("Renamed");
  EXPECT_EQ("Worker", NameSeenOn(rtl::MakeThread<TProbeThread>("Worker")));

  EXPECT_EQ(before, Comm(getpid()));
  std::string process;
  std::getline(std::ifstream("/proc/self/comm"), process);
  EXPECT_EQ(before, process);
}
