// Paint cost of the virtual string grid at the top, middle and end of 2^31 - 1 rows: a full
// 1200 x 900 grid with 64 visible rows and a cheap data handler, rendered into an image.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>

#include "BenchGrid.h"
#include "c_jxVirtualStringGrid.h"

namespace {

// The positions are measured in turns, a short burst each, and each reports its median burst:
// a load that comes and goes on the machine then touches all three alike instead of whichever
// position happened to run during it.
constexpr int Rounds = 25;
constexpr int PaintsPerBurst = 12;

double MicrosecondsPerPaint(TjxVirtualStringGrid& _Grid, QImage& _Image) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < PaintsPerBurst; ++i)
    _Grid.render(&_Image);
  std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count() / PaintsPerBurst;
}

double Median(std::vector<double> _Values) {
  std::sort(_Values.begin(), _Values.end());
  return _Values[_Values.size() / 2];
}

} // namespace

int main(int _Argc, char** _Argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(_Argc, _Argv);

  TjxVirtualStringGrid grid;
  SetUpBenchGrid(grid, app);
  grid.OnGetNonfixedCellData = [](TCustomjxVirtualStringGrid*, int, int _Row, gui::TGridDrawState, std::string& _Text,
                                  gui::TAlignment&, TjxCellVertAlign&, gui::TFont&, gui::TColor&) {
    _Text = "2024-01-01 12:00:00 INFO worker " + std::to_string(_Row) + ": processed a request in 12 ms";
  };
  app.processEvents();

  QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
  std::printf("visible rows: %d, client %dx%d, RowCount %d\n", grid.VisibleRowCount(), grid.ClientWidth(),
              grid.ClientHeight(), grid.RowCount());
  struct Position {
    const char* name;
    int row;
  } positions[] = {{"top", 0}, {"middle", INT_MAX / 2}, {"end", INT_MAX - 1}};
  std::vector<double> bursts[std::size(positions)];
  for (int round = -1; round < Rounds; ++round) {
    for (size_t k = 0; k < std::size(positions); ++k) {
      grid.SetRow(positions[k].row);
      grid.SetTopRow(positions[k].row);
      double us = MicrosecondsPerPaint(grid, image);
      if (round >= 0) // the first round warms the glyph caches
        bursts[k].push_back(us);
    }
  }
  double fastest = 1e300, slowest = 0;
  for (size_t k = 0; k < std::size(positions); ++k) {
    grid.SetTopRow(positions[k].row);
    double us = Median(bursts[k]);
    fastest = std::min(fastest, us);
    slowest = std::max(slowest, us);
    std::printf("%-6s TopRow %10d: %8.1f us per paint (median of %d bursts)\n", positions[k].name, grid.TopRow(), us,
                Rounds);
  }
  std::printf("slowest / fastest: %.3f\n", slowest / fastest);
  return slowest <= fastest * 1.2 ? 0 : 1;
}
