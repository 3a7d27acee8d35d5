// The wait of a user following a log in the main window: the time from a line's write to its row
// being painted, over 1,000 appends to a shown file, following its end. The window is told of
// the growth by the file-system watch; with --poll the watch is cut off, and only the look the
// window takes every half second sees it. With --pipe the lines go into a pipe the window reads
// as standard input (`journalctl | vandrel -`), spooled into its cache folder.
//
// gui_follow_bench [--poll | --pipe [--flood]] [FILE]: FILE (default /tmp/vandrel_follow_bench.log)
// is made anew with 100,000 lines before the window opens on it; with --pipe they go into the pipe
// first. --flood then writes 100 MB/s into the pipe for ten seconds and tells the longest turn of
// the window's event loop meanwhile and the most memory held.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <QApplication>
#include <QFileSystemWatcher>
#include <QTemporaryDir>
#include <QWindow>

#include "gui/Application.h"
#include "gui/Dialogs.h"
#include "rtl/Locale.h"
#include "windows/w_Vandrel.h"

namespace {

using TClock = std::chrono::steady_clock;

constexpr int Appends = 1'000;
constexpr int32_t FirstLines = 100'000;

double MillisecondsSince(TClock::time_point _Start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - _Start).count();
}

template <class F> void ProcessUntil(F _Done) {
  while (!_Done())
    QApplication::processEvents(QEventLoop::AllEvents, 1);
}

void ProcessFor(int _Milliseconds) {
  const auto start = TClock::now();
  ProcessUntil([&] { return MillisecondsSince(start) >= _Milliseconds; });
}

std::string Line(int32_t _Number) {
  char line[96];
  std::snprintf(line, sizeof line, "%08d 2026-12-22 12:34:56.789 worker-%02d handled request %d", _Number, _Number % 17,
                _Number * 7);
  return line;
}

void WriteLines(FILE* _File) {
  for (int32_t i = 0; i < FirstLines; ++i)
    std::fprintf(_File, "%s\n", Line(i).c_str());
  std::fflush(_File);
}

void MakeFile(const std::string& _Name) {
  FILE* file = std::fopen(_Name.c_str(), "wb");
  WriteLines(file);
  std::fclose(file);
}

constexpr int64_t FloodMBps = 100;
constexpr int FloodSeconds = 10;

int64_t RssKib() {
  FILE* status = std::fopen("/proc/self/status", "r");
  char line[256];
  int64_t kib = 0;
  while (status && std::fgets(line, sizeof line, status))
    if (std::sscanf(line, "VmRSS: %" SCNd64, &kib) == 1)
      break;
  if (status)
    std::fclose(status);
  return kib;
}

void Flood(FILE* _Pipe, Tf_Vandrel* _Window) {
  std::atomic<bool> done{false};
  const int64_t before = _Window->CurrentTab()->Input()->Bytes();
  std::thread writer([&] {
    std::string piece;
    for (int32_t i = 0; piece.size() < (1 << 20); ++i)
      piece += Line(i) + "\n";
    const auto start = TClock::now();
    int64_t written = 0;
    while (MillisecondsSince(start) < FloodSeconds * 1000.0) {
      std::fwrite(piece.data(), 1, piece.size(), _Pipe);
      written += static_cast<int64_t>(piece.size());
      // Paced to the rate: ahead of it, the writer waits.
      while (written > FloodMBps * (1 << 20) * MillisecondsSince(start) / 1000.0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::fflush(_Pipe);
    done = true;
  });
  double longest = 0;
  int64_t rss = 0;
  auto last = TClock::now();
  while (!done) {
    QApplication::processEvents(QEventLoop::AllEvents, 1);
    _Window->update();
    longest = std::max(longest, MillisecondsSince(last));
    last = TClock::now();
    rss = std::max(rss, RssKib());
  }
  writer.join();
  ProcessFor(500);
  const int64_t spooled = (_Window->CurrentTab()->Input()->Bytes() - before) >> 20;
  std::printf("pipe flooded at %" PRId64 " MB/s for %d s (%" PRId64
              " MiB spooled): longest event-loop turn %.1f ms, max rss_kib=%" PRId64 "\n",
              FloodMBps, FloodSeconds, spooled, longest, rss);
}

} // namespace

int main(int _Argc, char** _Argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // A settings folder of its own: what a run (or the user) kept of a file, its line, following,
  // would change what the next run measures.
  const QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
  rtl::InitFormatSettings();
  gui::TApplication app(_Argc, _Argv);
  const bool poll = _Argc > 1 && std::strcmp(_Argv[1], "--poll") == 0;
  const bool pipe = _Argc > 1 && std::strcmp(_Argv[1], "--pipe") == 0;
  const bool flood = pipe && _Argc > 2 && std::strcmp(_Argv[2], "--flood") == 0;
  const bool option = poll || pipe;
  const int nameAt = 1 + (option ? 1 : 0) + (flood ? 1 : 0);
  const std::string name = _Argc > nameAt ? _Argv[nameAt] : "/tmp/vandrel_follow_bench.log";
  std::remove((name + ".LineIndex").c_str());
  FILE* file = nullptr;
  std::unique_ptr<Tf_Vandrel> window;
  if (pipe) {
    int ends[2];
    if (::pipe(ends) != 0)
      return 1;
    // No file to ask for: the window opens empty and takes the pipe.
    gui::TOpenDialog::ExecuteHook = [](gui::TOpenDialog&) { return false; };
    window = std::make_unique<Tf_Vandrel>(std::vector<std::string>(), TOpenOptions());
    window->OpenInput(ends[0]);
    file = ::fdopen(ends[1], "wb");
    WriteLines(file);
  } else {
    MakeFile(name);
    window = std::make_unique<Tf_Vandrel>(name);
  }
  window->Show();
  TjxVirtualStringGrid& grid = *window->CurrentTab()->sg_Display;
  ProcessUntil([&] {
    return grid.RowCount() == FirstLines + 1 && window->windowHandle() && window->windowHandle()->isExposed();
  });
  if (poll)
    for (QFileSystemWatcher* watcher : window->findChildren<QFileSystemWatcher*>())
      watcher->blockSignals(true);
  if (!pipe)
    window->act_ViewFollow->Execute();

  // The row of the line written last, once a paint has drawn its text.
  int32_t awaited = -1;
  std::string awaitedText;
  bool painted = false;
  TOnGetDataText read = grid.OnGetNonfixedCellData;
  grid.OnGetNonfixedCellData = [&](TCustomjxVirtualStringGrid* _Sender, int _DataCol, int _DataRow,
                                   gui::TGridDrawState _State, std::string& _Text, gui::TAlignment& _HAlign,
                                   TjxCellVertAlign& _VAlign, gui::TFont& _Font, gui::TColor& _Color) {
    read(_Sender, _DataCol, _DataRow, _State, _Text, _HAlign, _VAlign, _Font, _Color);
    if (_Sender->Painting() && _DataRow == awaited && _Text.rfind(awaitedText, 0) == 0)
      painted = true;
  };

  std::vector<double> latencies;
  if (!pipe)
    file = std::fopen(name.c_str(), "ab");

  for (int i = 0; i < Appends; ++i) {
    awaited = FirstLines + i;
    awaitedText = Line(awaited);
    painted = false;
    const auto written = TClock::now();
    std::fprintf(file, "%s\n", awaitedText.c_str());
    std::fflush(file);
    ProcessUntil([&] { return painted || MillisecondsSince(written) > 5'000; });
    latencies.push_back(MillisecondsSince(written));
    ProcessFor(2);
  }
  // A pipe that writes FloodMBps for FloodSeconds from a thread of its own: the longest the
  // window's event loop waits between two turns, and the memory the program holds.
  if (flood)
    Flood(file, window.get());
  std::fclose(file);
  std::sort(latencies.begin(), latencies.end());
  std::printf("%s: write to painted row over %d appends: median %.1f ms, 90th %.1f ms, max %.1f ms%s\n",
              pipe   ? "pipe to standard input"
              : poll ? "half-second look"
                     : "file-system watch",
              Appends, latencies[latencies.size() / 2], latencies[latencies.size() * 9 / 10], latencies.back(),
              latencies.back() > 5'000 ? " (a row never painted: 5 s cut)" : "");
  window.reset();
  std::remove((name + ".LineIndex").c_str());
  std::remove(name.c_str());
  return 0;
}
