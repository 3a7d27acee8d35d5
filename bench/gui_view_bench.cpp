// What the user waits for in the main window over a fully indexed file of 20 million lines: one
// screen painted after a jump to the first, the middle and the last row, and the time from the
// open dialog's choice of the file to the first painted screen of lines, with the index there
// (a second opening) and without it (the first, while the scan runs).
//
// gui_view_bench [FILE]: FILE (default /tmp/vandrel_view_bench.txt) is made with 20,000,000 lines
// when missing and indexed once before anything is timed; both stay for the next run.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QWindow>

#include "gui/Application.h"
#include "gui/Dialogs.h"
#include "index/u_TextFileIndexer.h"
#include "rtl/Locale.h"
#include "windows/w_Vandrel.h"

namespace {

using TClock = std::chrono::steady_clock;

constexpr int32_t Lines = 20'000'000;
constexpr int Jumps = 20;
constexpr int Opens = 5;

double MillisecondsSince(TClock::time_point _Start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - _Start).count();
}

void MakeFile(const std::string& _Name) {
  std::ofstream out(_Name, std::ios::binary);
  std::string block;
  char line[96];
  for (int32_t i = 1; i <= Lines; ++i) {
    int n = std::snprintf(line, sizeof line, "%08d 2024-05-17 12:34:56.789 worker-%02d handled request %d\n", i, i % 17,
                          i * 7);
    block.append(line, static_cast<size_t>(n));
    if (block.size() > (1 << 20)) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      block.clear();
    }
  }
  out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

void IndexOnce(const std::string& _Name) {
  const auto start = TClock::now();
  TTextFileIndexer indexer(_Name);
  indexer.Execute();
  const int32_t count = indexer.LineCount();
  indexer.Close();
  std::printf("index ready: %d lines (%.0f ms)\n", count, MillisecondsSince(start));
}

struct TStats {
  double Min, Median, Max;
};

TStats StatsOf(std::vector<double> _Values) {
  std::sort(_Values.begin(), _Values.end());
  return {_Values.front(), _Values[_Values.size() / 2], _Values.back()};
}

/// Waits in the event loop until `_Done` holds.
template <class F> void ProcessUntil(F _Done) {
  while (!_Done())
    QApplication::processEvents(QEventLoop::AllEvents, 5);
}

/// A window on `_Name`, its open dialog answered at once; `_Chosen` is when the dialog answered.
std::unique_ptr<Tf_Vandrel> OpenWindow(const std::string& _Name, TClock::time_point& _Chosen) {
  gui::TOpenDialog::ExecuteHook = [&](gui::TOpenDialog& _Dialog) {
    _Dialog.SetFileName(_Name);
    _Chosen = TClock::now();
    return true;
  };
  auto window = std::make_unique<Tf_Vandrel>();
  gui::TOpenDialog::ExecuteHook = nullptr;
  return window;
}

void TimeJumps(const std::string& _Name) {
  TClock::time_point chosen;
  std::unique_ptr<Tf_Vandrel> window = OpenWindow(_Name, chosen);
  window->Show();
  TjxVirtualStringGrid& grid = *window->CurrentTab()->sg_Display;
  // The rows may be there before the window is on screen, and a window not yet exposed paints
  // nothing.
  ProcessUntil(
      [&] { return grid.RowCount() == Lines + 1 && window->windowHandle() && window->windowHandle()->isExposed(); });
  std::printf("window client %dx%d, %d rows visible\n", window->ClientWidth(), window->ClientHeight(),
              grid.VisibleRowCount());

  const struct {
    const char* Name;
    int32_t Row;
  } targets[] = {{"row 0", 0}, {"middle", Lines / 2}, {"last row", Lines}};
  std::vector<double> times[3];
  for (int round = 0; round < Jumps; ++round) {
    for (int t = 0; t < 3; ++t) {
      grid.SetRow(targets[t].Row);
      const auto start = TClock::now();
      grid.viewport()->repaint();
      times[t].push_back(MillisecondsSince(start));
    }
  }
  for (int t = 0; t < 3; ++t) {
    TStats s = StatsOf(times[t]);
    std::printf("paint after a jump to the %-8s: min %.3f ms, median %.3f ms, max %.3f ms (%d jumps)\n",
                targets[t].Name, s.Min, s.Median, s.Max, Jumps);
  }
}

/// With `_Fresh` the index is removed before each open, so the window waits for the scan's first
/// lines; otherwise the index is there, complete, as at any second opening.
void TimeOpenToFirstScreen(const std::string& _Name, bool _Fresh) {
  std::vector<double> firstLine, fullScreen;
  for (int i = 0; i < Opens; ++i) {
    if (_Fresh)
      std::remove(TTextFileIndexer::IndexFilenameOf(_Name).c_str());
    TClock::time_point chosen;
    double lineAt = -1, screenAt = -1;
    std::unique_ptr<Tf_Vandrel> window = OpenWindow(_Name, chosen);
    TjxVirtualStringGrid& grid = *window->CurrentTab()->sg_Display;
    TOnGetDataText read = grid.OnGetNonfixedCellData;
    grid.OnGetNonfixedCellData = [&](TCustomjxVirtualStringGrid* _Sender, int _DataCol, int _DataRow,
                                     gui::TGridDrawState _State, std::string& _Text, gui::TAlignment& _HAlign,
                                     TjxCellVertAlign& _VAlign, gui::TFont& _Font, gui::TColor& _Color) {
      read(_Sender, _DataCol, _DataRow, _State, _Text, _HAlign, _VAlign, _Font, _Color);
      if (lineAt < 0 && !_Text.empty())
        lineAt = MillisecondsSince(chosen);
      if (screenAt < 0 && grid.RowCount() > 1 && _DataRow == grid.TopRow() + grid.VisibleRowCount() - 1)
        screenAt = MillisecondsSince(chosen);
    };
    window->Show();
    ProcessUntil([&] { return screenAt >= 0; });
    firstLine.push_back(lineAt);
    fullScreen.push_back(screenAt);
  }
  TStats line = StatsOf(firstLine), screen = StatsOf(fullScreen);
  const char* index = _Fresh ? "fresh index" : "reopened index";
  std::printf("%-14s: dialog choice to the first line painted: min %.1f ms, median %.1f ms, max %.1f ms (%d opens)\n",
              index, line.Min, line.Median, line.Max, Opens);
  std::printf("%-14s: dialog choice to a full screen of lines:  min %.1f ms, median %.1f ms, max %.1f ms (%d opens)\n",
              index, screen.Min, screen.Median, screen.Max, Opens);
}

} // namespace

int main(int _Argc, char** _Argv) {
  // The one argument is a file it may make, 1.3 GB: never one named like an option.
  if (_Argc > 2 || (_Argc == 2 && _Argv[1][0] == '-')) {
    std::fprintf(stderr,
                 "usage: gui_view_bench [FILE]  (FILE is made when missing; default /tmp/vandrel_view_bench.txt)\n");
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // A settings folder of its own: what a run (or the user) kept of a file, its line, following,
  // would change what the next run measures.
  const QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
  rtl::InitFormatSettings();
  gui::TApplication app(_Argc, _Argv);
  const std::string name = _Argc > 1 ? _Argv[1] : "/tmp/vandrel_view_bench.txt";
  if (!QFileInfo::exists(QString::fromStdString(name))) {
    std::printf("making %s with %d lines\n", name.c_str(), Lines);
    MakeFile(name);
  }
  IndexOnce(name);
  TimeJumps(name);
  TimeOpenToFirstScreen(name, false);
  TimeOpenToFirstScreen(name, true);
  IndexOnce(name); // left complete for the next run
  return 0;
}
