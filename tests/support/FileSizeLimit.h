// A guard that limits the size of files this process writes, so that tests can make writes come
// up short or fail on demand.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace vandrel_test {

/// Sets RLIMIT_FSIZE to `bytes` with SIGXFSZ ignored, so a write past the limit comes up short
/// (or fails with EFBIG when nothing fits); both are restored when the guard goes.
class TFileSizeLimit {
public:
  explicit TFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_saved);
    m_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_saved;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_saved);
    std::signal(SIGXFSZ, m_handler);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
  rlimit m_saved;
  void (*m_handler)(int);
};

} // namespace vandrel_test
