// The paint of the virtual string grid with each row in its colour rule's colours: log lines
// matched against 20 user rules and the log levels' as the data handler hands each row over, the
// median paint with the rules and without. --show keeps the grid open instead (with --dark on a
// dark palette, with --levels the log levels' rules alone), to look at the colours; --dialog
// shows the colour rules dialog with the rules.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPalette>

#include "BenchColourRules.h"
#include "BenchGrid.h"
#include "c_jxVirtualStringGrid.h"
#include "document/u_ColourRules.h"
#include "windows/w_ColourRules.h"

namespace {

// The bursts kept for each median. The number is odd, so entry 12 of the 25 sorted times is the
// true middle, with 12 on either side.
constexpr int Rounds = 25;
constexpr int PaintsPerBurst = 12;

// Plain, key=value and JSON lines. The first, second and last hold none of the patterns in
// BenchUserRules, so only a log level's rule can colour them; the other nine match at least one
// user pattern.
const char* const Lines[] = {
    "2024-03-01 12:00:00.101 INFO  [http] GET /orders 200 in 12 ms",
    "2024-03-01 12:00:00.117 DEBUG [db] pool: 4 of 16 connections busy",
    "2024-03-01 12:00:00.233 WARN  [http] slow request: GET /report took 2400 ms",
    "2024-03-01 12:00:00.250 ERROR [db] connection refused by 10.0.0.7:5432",
    "2024-03-01 12:00:00.251 INFO  [db] retrying in 500 ms",
    "2024-03-01 12:00:00.300 TRACE [cache] lookup key=user:42 cache miss",
    "{\"time\":\"12:00:00.410\",\"level\":\"error\",\"msg\":\"payment declined\"}",
    "2024-03-01 12:00:00.512 INFO  [auth] session 1f3a9c07 opened for user=admin",
    "2024-03-01 12:00:00.640 FATAL [main] out of memory; shutdown",
    "2024-03-01 12:00:00.700 INFO  [http] GET /health 200 in 1 ms",
    "time=12:00:00.801 level=warn msg=\"disk full soon\" volume=/var",
    "2024-03-01 12:00:00.900 INFO  [worker] processed 120 items; 0 errors",
};

gui::TColor ColorOf(TRgb _Colour) { return gui::RGB(_Colour.Red, _Colour.Green, _Colour.Blue); }

// QColor gives its parts as int from 0 to 255, so the casts lose nothing.
TRgb RgbOf(const QColor& _Colour) {
  return {static_cast<uint8_t>(_Colour.red()), static_cast<uint8_t>(_Colour.green()),
          static_cast<uint8_t>(_Colour.blue())};
}

// The mean of one burst, which evens out the jitter of single paints. render draws before it
// returns, so the data handler and its rule matching are inside the time.
double MicrosecondsPerPaint(TjxVirtualStringGrid& _Grid, QImage& _Image) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < PaintsPerBurst; ++i)
    _Grid.render(&_Image);
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / PaintsPerBurst;
}

} // namespace

int main(int _Argc, char** _Argv) {
  // The flags combine in any order, and arguments that are not known are ignored. --dialog turns
  // show on as well, which keeps the offscreen platform from being chosen below.
  bool show = false, dark = false, dialog = false, levelsAlone = false;
  for (int i = 1; i < _Argc; ++i) {
    levelsAlone = levelsAlone || std::strcmp(_Argv[i], "--levels") == 0;
    dialog = dialog || std::strcmp(_Argv[i], "--dialog") == 0;
    show = show || dialog || std::strcmp(_Argv[i], "--show") == 0;
    dark = dark || std::strcmp(_Argv[i], "--dark") == 0;
  }
  // Must run before QApplication is made, as that is when Qt picks its platform. A platform
  // already set in the environment is kept.
  if (!show && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(_Argc, _Argv);
  // Set before any widget exists, so that the grid and the dialog start with it. The rules built
  // below also take their base and text colours from this palette.
  if (dark) {
    QPalette palette = app.palette();
    palette.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    palette.setColor(QPalette::Window, QColor(0x2D, 0x2D, 0x2D));
    palette.setColor(QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
    palette.setColor(QPalette::WindowText, QColor(0xEE, 0xEE, 0xEE));
    palette.setColor(QPalette::Button, QColor(0x3A, 0x3A, 0x3A));
    palette.setColor(QPalette::ButtonText, QColor(0xEE, 0xEE, 0xEE));
    app.setPalette(palette);
  }

  // Shows the full set of user rules, whatever --levels says, and ends without measuring.
  if (dialog) {
    gui::TForm owner;
    owner.SetBounds(50, 50, 900, 600);
    owner.show();
    TColourRules user(BenchUserRules());
    bool levels = true;
    ShowColourRulesDialog(&owner, user, levels);
    return 0;
  }

  TjxVirtualStringGrid grid;
  SetUpBenchGrid(grid, app);
  // Read from the grid and not from the constants above, so the rules are fitted to the colours
  // the grid really has, dark or not.
  const QPalette& palette = grid.palette();
  // With --levels the user's list is empty and the log levels' rules are what remains. The rules
  // are built once, so their making is not part of a paint's time.
  const TColourRules rules =
      ShownColourRules(TColourRules(levelsAlone ? std::vector<TColourRule>() : BenchUserRules()), true,
                       RgbOf(palette.color(QPalette::Base)), RgbOf(palette.color(QPalette::Text)));
  // The handler below captures this by reference; the measuring loop flips it to paint the same
  // grid with and without the rules.
  bool coloured = true;
  grid.OnGetNonfixedCellData = [&](TCustomjxVirtualStringGrid*, int, int _Row, gui::TGridDrawState, std::string& _Text,
                                   gui::TAlignment&, TjxCellVertAlign&, gui::TFont& _Font, gui::TColor& _Color) {
    // The twelve lines repeat down the rows: row 14 shows entry 2, the slow request.
    _Text = Lines[static_cast<size_t>(_Row) % std::size(Lines)];
    // With the colours off the matching is skipped too, so the difference between the two medians
    // is the cost of finding a rule as well as of applying it.
    const TColourRule* rule = coloured ? rules.Match(_Text) : nullptr;
    if (rule == nullptr)
      return;
    // A rule may set either colour, both or neither; what it leaves out stays as the grid handed
    // it over.
    if (rule->Foreground)
      _Font.SetColor(ColorOf(*rule->Foreground));
    if (rule->Background)
      _Color = ColorOf(*rule->Background);
    // Added to the style the font already has, so that its other styles are kept.
    if (rule->Bold)
      _Font.SetStyle(_Font.Style() | gui::fsBold);
  };
  // The handler refers to locals of main, which stay alive because exec returns only when the
  // application ends.
  if (show) {
    grid.resize(900, 300);
    grid.SetColWidths(1, 800);
    grid.setWindowTitle("Colour rules");
    return app.exec();
  }
  // Lets pending events run now, so that they do not fall into the first burst.
  app.processEvents();

  QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
  std::vector<double> with, without;
  // Runs 26 rounds and keeps 25. Both ways are painted in each round, so that a passing load on
  // the machine touches them alike.
  for (int round = -1; round < Rounds; ++round) {
    coloured = true;
    const double us = MicrosecondsPerPaint(grid, image);
    coloured = false;
    const double plain = MicrosecondsPerPaint(grid, image);
    if (round >= 0) { // the first round warms the glyph caches
      with.push_back(us);
      without.push_back(plain);
    }
  }
  // Sorted so that the middle entry printed below is the median.
  std::sort(with.begin(), with.end());
  std::sort(without.begin(), without.end());
  std::printf("%d visible rows, %lld rules: %8.1f us per paint with the colours, %8.1f us without\n",
              grid.VisibleRowCount(), static_cast<long long>(rules.Count()), with[with.size() / 2],
              without[without.size() / 2]);
  return 0;
}
