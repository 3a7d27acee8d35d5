// The spool of a pipe's input (TInputSpool): how fast it takes what a writer pours in, with what
// memory, and how soon a line written is in the spool file for the window to show.
//
//   spool_bench throughput [MIB]  a child writes MIB MiB (default 2048) of lines as fast as it can:
//                                 bytes=N seconds=S mb_per_s=R max_rss_kib=K
//   spool_bench latency [LINES]   one line at a time (default 1000), each waited for through
//                                 inotify until the spool file holds it: median_us=M p99_us=P
//   spool_bench hold [SECONDS [KEPT]]  spools the standard input, prints the spool file's name,
//                                 and keeps it SECONDS (default 60) after the input ended, to
//                                 look at it in the window; with KEPT, keeps the text there too
//                                 from the start (Save as), a copy when KEPT is on another disk
//
// The spool file goes to the cache folder ($XDG_CACHE_HOME/vandrel); put XDG_CACHE_HOME on the
// disk to be measured.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "document/u_InputSpool.h"

namespace {

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point _Start) { return std::chrono::duration<double>(TClock::now() - _Start).count(); }

void WriteAll(int _Fd, const char* _Data, size_t _Count) {
  while (_Count > 0) {
    const ssize_t wrote = write(_Fd, _Data, _Count);
    if (wrote <= 0)
      _exit(1);
    _Data += wrote;
    _Count -= static_cast<size_t>(wrote);
  }
}

// Why the spool stopped, for the report; "" when it did not.
std::string ErrorText(const TInputSpool& _Spool) {
  try {
    if (_Spool.Error())
      std::rethrow_exception(_Spool.Error());
  } catch (const std::exception& error) {
    return error.what();
  }
  return "";
}

int Throughput(int64_t _Bytes) {
  std::string block;
  for (int i = 0; block.size() < (size_t(1) << 20); ++i)
    block += "2026-12-26T06:00:00.000000+00:00 host unit[" + std::to_string(1000 + i % 9000) +
             "]: a journal line of ordinary length, number " + std::to_string(i) + "\n";
  int ends[2];
  if (pipe(ends) != 0)
    return 1;
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    for (int64_t left = _Bytes; left > 0; left -= static_cast<int64_t>(block.size()))
      WriteAll(ends[1], block.data(), static_cast<size_t>(std::min<int64_t>(left, block.size())));
    _exit(0);
  }
  close(ends[1]);
  const TClock::time_point start = TClock::now();
  TInputSpool spool(ends[0]);
  spool.WaitSettled();
  const double seconds = SecondsSince(start);
  waitpid(child, nullptr, 0);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("bytes=%lld seconds=%.3f mb_per_s=%.0f max_rss_kib=%ld%s%s\n", static_cast<long long>(spool.Bytes()),
              seconds, static_cast<double>(spool.Bytes()) / 1e6 / seconds, usage.ru_maxrss,
              spool.Error() ? " error=" : "", ErrorText(spool).c_str());
  return spool.Ended() ? 0 : 1;
}

int Latency(int _Lines) {
  int ends[2];
  if (pipe(ends) != 0)
    return 1;
  TInputSpool spool(ends[0]);
  const int watch = inotify_init1(IN_CLOEXEC);
  if (watch < 0 || inotify_add_watch(watch, spool.Filename().c_str(), IN_MODIFY) < 0)
    return 1;
  std::vector<double> micros;
  int64_t size = 0;
  char events[4096];
  for (int i = 0; i < _Lines; ++i) {
    const std::string line = "a line of a slow log, number " + std::to_string(i) + "\n";
    size += static_cast<int64_t>(line.size());
    // A slow writer: the spool waits in its poll when the line comes.
    std::this_thread::sleep_for(std::chrono::microseconds(500));
    const TClock::time_point start = TClock::now();
    WriteAll(ends[1], line.data(), line.size());
    struct stat info {};
    while (stat(spool.Filename().c_str(), &info) == 0 && info.st_size < size) {
      pollfd wait{watch, POLLIN, 0};
      if (poll(&wait, 1, -1) > 0 && read(watch, events, sizeof events) < 0)
        return 1;
    }
    micros.push_back(std::chrono::duration<double, std::micro>(TClock::now() - start).count());
  }
  close(ends[1]);
  close(watch);
  std::sort(micros.begin(), micros.end());
  std::printf("lines=%d median_us=%.1f p99_us=%.1f max_us=%.1f\n", _Lines, micros[micros.size() / 2],
              micros[micros.size() * 99 / 100], micros.back());
  return 0;
}

int Hold(int _Seconds, const char* _Kept) {
  TInputSpool spool(STDIN_FILENO);
  if (_Kept)
    spool.Keep(_Kept);
  std::printf("%s\n", spool.Filename().c_str());
  std::fflush(stdout);
  spool.WaitSettled();
  std::fprintf(stderr, "bytes=%lld ended=%d %s%s\n", static_cast<long long>(spool.Bytes()), spool.Ended() ? 1 : 0,
               ErrorText(spool).c_str(), spool.KeepError() ? " (the kept copy failed)" : "");
  std::this_thread::sleep_for(std::chrono::seconds(_Seconds));
  return 0;
}

} // namespace

int main(int _Argc, char** _Argv) {
  const std::string mode = _Argc > 1 ? _Argv[1] : "";
  const char* count = _Argc > 2 ? _Argv[2] : nullptr;
  signal(SIGPIPE, SIG_IGN);
  try {
    if (mode == "throughput")
      return Throughput((count ? std::atoll(count) : 2048) << 20);
    if (mode == "latency")
      return Latency(count ? std::atoi(count) : 1000);
    if (mode == "hold")
      return Hold(count ? std::atoi(count) : 60, _Argc > 3 ? _Argv[3] : nullptr);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  std::fprintf(stderr, "usage: spool_bench throughput [MIB] | latency [LINES] | hold [SECONDS [KEPT]]\n");
  return 2;
}
