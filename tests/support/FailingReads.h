// Reads that fail on demand, for tests of what a scan or a view does after a read error.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "os/Files.h"

namespace vandrel_test {

/// While it lives, the reads for which the predicate holds fail with EIO (the OS read call is
/// replaced). The predicate gets the file's name, the position read from and whether the thread
/// that made the guard reads; it is called on every reading thread. Create and destroy it while
/// no other thread reads.
class TFailingReads {
public:
  using TPredicate = std::function<bool(const std::string& _File, int64_t _Position, bool _GuiThread)>;
  explicit TFailingReads(TPredicate _FailIf) {
    GuiThread() = std::this_thread::get_id();
    Predicate() = std::move(_FailIf);
    os::SetReadCall(&Read);
  }
  ~TFailingReads() {
    os::SetReadCall(nullptr);
    Predicate() = nullptr;
  }
  TFailingReads(const TFailingReads&) = delete;
  TFailingReads& operator=(const TFailingReads&) = delete;

private:
  static TPredicate& Predicate() {
    static TPredicate predicate;
    return predicate;
  }
  static std::thread::id& GuiThread() {
    static std::thread::id id;
    return id;
  }
  static std::string NameOf(os::THandle _Handle) {
    char name[4096] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(_Handle);
    const ssize_t n = readlink(link.c_str(), name, sizeof(name) - 1);
    return n > 0 ? std::string(name, static_cast<size_t>(n)) : std::string();
  }
  static int64_t Read(os::THandle _Handle, void* _Buffer, uint64_t _Count) {
    const int64_t position = lseek(_Handle, 0, SEEK_CUR);
    if (Predicate()(NameOf(_Handle), position, std::this_thread::get_id() == GuiThread())) {
      errno = EIO;
      return -1;
    }
    return read(_Handle, _Buffer, _Count);
  }
};

} // namespace vandrel_test
