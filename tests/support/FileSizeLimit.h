// A guard that limits the size of files this process writes, so that tests can make writes come
// up short or fail on demand.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace vandrel_test {

/// Sets RLIMIT_FSIZE to `_Bytes` with SIGXFSZ ignored, so a write past the limit comes up short
/// (or fails with EFBIG when nothing fits); both are restored when the guard goes.
class TFileSizeLimit {
public:
  explicit TFileSizeLimit(rlim_t _Bytes) {
    getrlimit(RLIMIT_FSIZE, &FSaved);
    FHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = FSaved;
    limit.rlim_cur = _Bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &FSaved);
    std::signal(SIGXFSZ, FHandler);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
  rlimit FSaved;
  void (*FHandler)(int);
};

} // namespace vandrel_test
