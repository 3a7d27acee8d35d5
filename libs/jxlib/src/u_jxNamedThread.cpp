// Threads that tell debuggers and system tools their name: SetDebuggerThreadName for any thread,
// and TNamedThread, a thread that announces its name (by default its class name) as it starts.
#include "u_jxNamedThread.h"

#include <cxxabi.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <typeinfo>

namespace {

// The kernel keeps a thread name of 16 bytes including the terminating NUL.
constexpr size_t MaxThreadNameLength = 15;

struct TFreeDeleter {
  void operator()(char* _P) const { std::free(_P); }
};

std::string DemangledName(const std::type_info& _Type) {
  int status = 0;
  std::unique_ptr<char, TFreeDeleter> name(abi::__cxa_demangle(_Type.name(), nullptr, nullptr, &status));
  return status == 0 && name ? std::string(name.get()) : std::string(_Type.name());
}

// "(anonymous namespace)::TWorker" and "ns::TWorker" both become "TWorker"; the qualifier is
// looked for only before any template arguments.
std::string WithoutQualifier(const std::string& _Name) {
  size_t end = _Name.find('<');
  size_t colons = _Name.rfind("::", end == std::string::npos ? std::string::npos : end);
  return colons == std::string::npos ? _Name : _Name.substr(colons + 2);
}

// The thread whose id is the process id: the one whose name is the process's name.
bool IsMainThread() { return gettid() == getpid(); }

} // namespace

void SetDebuggerThreadName(const std::string& _Name) noexcept {
  if (IsMainThread())
    return;
  char name[MaxThreadNameLength + 1] = {};
  std::memcpy(name, _Name.data(), std::min(_Name.size(), MaxThreadNameLength));
  pthread_setname_np(pthread_self(), name);
}

TNamedThread::TNamedThread(bool _CreateSuspended, const std::string& _Name)
    : rtl::TThread(_CreateSuspended), FName(_Name) {}

std::string TNamedThread::Name() const { return FName.empty() ? ClassName() : FName; }

std::string TNamedThread::ClassName() const { return WithoutQualifier(DemangledName(typeid(*this))); }

void TNamedThread::Execute() { SetName(); }

void TNamedThread::SetName() { SetDebuggerThreadName(Name()); }
