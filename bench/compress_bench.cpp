// The compressed byte source against the formats' own tools: one pass over a compressed log
// (lines, output size, seconds, peak memory, checkpoints and the size of their file), and random
// reads of 200 bytes through the saved checkpoints.
//
//   compress_bench pass FILE [nocopy] the pass; saves FILE's checkpoints to FILE.Checkpoints and,
//                                     unless told not to, copies sparse output beside FILE
//   compress_bench random FILE [N]    N (1000) reads at random offsets: median and worst ms
//   compress_bench abort FILE MS      a pass aborted after MS ms: how long the abort took
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "source/u_CompressedSource.h"

namespace {

// The size of one random read. Random takes it both for its buffer and for the highest offset it
// draws, so the two stay in step when it changes.
constexpr int64_t PieceBytes = 200;

// The figure is the highest the process has reached so far, in KiB on Linux. It never falls, so it
// includes the memory of everything that ran before the call.
int64_t PeakRssKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Cuts at the last slash: "/var/log/a.gz" gives "/var/log", and a bare "a.gz" gives ".", the
// current folder.
std::string FolderOf(const std::string& _Filename) {
  const size_t slash = _Filename.find_last_of('/');
  return slash == std::string::npos ? "." : _Filename.substr(0, slash);
}

// The clock starts before the pass is made, so opening the file counts too. An empty folder name
// is how nocopy reaches TSourcePass.
int Pass(const std::string& _Filename, bool _Copy) {
  const auto start = std::chrono::steady_clock::now();
  TSourcePass pass(_Filename, _Copy ? FolderOf(_Filename) : "");
  int64_t lineFeeds = 0;
  // Run needs a flag to watch. This one is const and stays false, so the pass is not cut short
  // from here.
  const std::atomic<bool> abort{false};
  const std::shared_ptr<const TSourceIndex> index = pass.Run(
      [&](const char* _Bytes, int64_t _Count, int64_t) {
        const char* end = _Bytes + _Count;
        // memchr jumps from one line feed to the next, and ++at steps past the one found. For
        // "a\nb\n" it finds offsets 1 and 3, then searches zero bytes at offset 4, gets null and
        // ends with a count of 2.
        for (const char* at = _Bytes; (at = static_cast<const char*>(std::memchr(at, '\n', end - at))) != nullptr; ++at)
          ++lineFeeds;
      },
      abort);
  // Random builds the same name to load the checkpoints; change both together.
  const std::string checkpointFile = _Filename + ".Checkpoints";
  SaveSourceIndex(*index, checkpointFile);
  // Read after the save, so the seconds cover writing the checkpoints as well as the pass.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  FILE* saved = std::fopen(checkpointFile.c_str(), "rb");
  // Stays 0 in the output when the saved file cannot be opened.
  int64_t checkpointBytes = 0;
  if (saved != nullptr) {
    std::fseek(saved, 0, SEEK_END);
    checkpointBytes = std::ftell(saved);
    std::fclose(saved);
  }
  // A line feed parts two lines, hence the + 1: "a\nb\n" counts as 3 lines, the last one empty.
  std::printf("lines=%lld bytes=%lld seconds=%.3f rss_kib=%lld checkpoints=%lld checkpoint_bytes=%lld%s%s\n",
              static_cast<long long>(lineFeeds + 1), static_cast<long long>(index->OutputBytes), seconds,
              static_cast<long long>(PeakRssKib()), static_cast<long long>(index->Checkpoints.size()),
              static_cast<long long>(checkpointBytes),
              index->CacheFile.empty() ? "" : " cache=", index->CacheFile.c_str());
  return 0;
}

// Needs the checkpoints a pass saved earlier. When none can be loaded for the file it returns 1
// and measures nothing.
int Random(const std::string& _Filename, int64_t _Reads) {
  const std::shared_ptr<const TSourceIndex> index = LoadSourceCheckpoints(_Filename, _Filename + ".Checkpoints");
  if (!index) {
    std::fprintf(stderr, "No checkpoints fit %s: run the pass first\n", _Filename.c_str());
    return 1;
  }
  TSourceReader reader(_Filename, index);
  // A fixed seed, so that runs over the same file with the same library read the same offsets and
  // their times can be compared.
  std::mt19937_64 random(20260101);
  // Both bounds are inclusive. With 1,000 bytes the offsets run from 0 to 800, and a read at 800
  // ends exactly at the end; with fewer than 200 bytes the one offset left is 0.
  std::uniform_int_distribution<int64_t> offsets(0, std::max<int64_t>(0, reader.Size() - PieceBytes));
  std::vector<double> milliseconds;
  char piece[PieceBytes];
  for (int64_t i = 0; i < _Reads; ++i) {
    // Drawn before the clock starts, so that the time is the read's alone.
    const int64_t offset = offsets(random);
    const auto start = std::chrono::steady_clock::now();
    reader.Read(offset, piece, PieceBytes);
    milliseconds.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(milliseconds.begin(), milliseconds.end());
  // The list is sorted, so its middle is the median and its last entry the worst. Of 1,000 reads
  // the median is entry 500, the upper of the two middle ones. Both need at least one read, which
  // main sees to.
  std::printf("reads=%lld median_ms=%.3f worst_ms=%.3f checkpoints=%lld cached=%s rss_kib=%lld\n",
              static_cast<long long>(_Reads), milliseconds[milliseconds.size() / 2], milliseconds.back(),
              static_cast<long long>(index->Checkpoints.size()), index->CacheFile.empty() ? "no" : "yes",
              static_cast<long long>(PeakRssKib()));
  return 0;
}

// Measures from the moment the flag is set to the moment Run has ended. It gives no folder for a
// copy and its handler drops the bytes, so neither adds to the time.
int AbortAfter(const std::string& _Filename, int64_t _Milliseconds) {
  TSourcePass pass(_Filename, "");
  std::atomic<bool> abort{false};
  std::chrono::steady_clock::time_point setAt;
  std::thread aborter([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(_Milliseconds));
    // Noted before the flag is raised: the pass may react at once, and the time must start no
    // later than it can. The main thread reads setAt after the join.
    setAt = std::chrono::steady_clock::now();
    abort = true;
  });
  // An aborted pass ends with EAbort, which is the expected outcome here and not an error to
  // report.
  try {
    pass.Run([](const char*, int64_t, int64_t) {}, abort);
  } catch (const rtl::EAbort&) {
  }
  // Taken before the join, so that winding up the helper thread is not counted.
  const auto stoppedAt = std::chrono::steady_clock::now();
  aborter.join();
  std::printf("aborted=%s abort_ms=%.3f compressed_read=%lld\n", abort ? "yes" : "no",
              abort ? std::chrono::duration<double, std::milli>(stoppedAt - setAt).count() : 0.0,
              static_cast<long long>(pass.CompressedRead()));
  return 0;
}

} // namespace

// With fewer than two arguments the mode stays empty and control falls through to the usage text,
// so _Argv[2] exists wherever a mode matches. Exit codes: 0 done, 1 failed, 2 wrong usage. A
// number that std::stoll cannot read throws and so ends as 1.
int main(int _Argc, char** _Argv) {
  const std::string mode = _Argc > 2 ? _Argv[1] : "";
  try {
    if (mode == "pass")
      return Pass(_Argv[2], !(_Argc > 3 && std::string(_Argv[3]) == "nocopy"));
    if (mode == "abort" && _Argc > 3)
      return AbortAfter(_Argv[2], std::stoll(_Argv[3]));
    // A count below 1 is raised to 1, because Random takes the median and the last entry of its
    // list of times.
    if (mode == "random")
      return Random(_Argv[2], _Argc > 3 ? std::max<int64_t>(1, std::stoll(_Argv[3])) : 1000);
  } catch (const std::exception& _Error) {
    std::fprintf(stderr, "%s\n", _Error.what());
    return 1;
  }
  std::fprintf(stderr, "usage: compress_bench pass FILE [nocopy] | random FILE [N] | abort FILE MS\n");
  return 2;
}
