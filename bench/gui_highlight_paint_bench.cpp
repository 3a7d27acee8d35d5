// Paint cost of a screen of lines full of the find bar's highlights: every match of the pattern
// in each shown line gets one, as the find bar gives them, one of them in the current match's
// colour. A 1200 x 900 grid of 64 visible rows is rendered into an image.
//
// gui_highlight_paint_bench [ROUNDS [CASE...]]: each case named (default all) is painted ROUNDS
// times (default 15) in turns with the others, and reports its median paint.
//   dense:  lines of 8,192 'a', the pattern "a": one match per character, all adjacent;
//   spread: lines of 1,000 "abc" among other words, the pattern "abc": 1,000 matches apart;
//   screen: lines of 200 'a', about the view's width, the pattern "a";
//   plain:  the dense lines without highlights, the cost of the text alone.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>

#include "BenchGrid.h"
#include "c_jxVirtualStringGrid.h"
#include "search/u_EncodedRequest.h"

namespace {

constexpr int DefaultRounds = 15;

struct TCase {
  const char* Name;
  std::string Line;
  std::string Pattern;
};

double MillisecondsPerPaint(TjxVirtualStringGrid& _Grid, QImage& _Image) {
  const auto start = std::chrono::steady_clock::now();
  _Grid.render(&_Image);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> _Values) {
  std::sort(_Values.begin(), _Values.end());
  return _Values[_Values.size() / 2];
}

std::string Repeated(const std::string& _Piece, int _Count) {
  std::string text;
  for (int i = 0; i < _Count; ++i)
    text += _Piece;
  return text;
}

} // namespace

int main(int _Argc, char** _Argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(_Argc, _Argv);
  const int rounds = _Argc > 1 ? std::max(1, std::atoi(_Argv[1])) : DefaultRounds;

  const TCase cases[] = {{"dense", std::string(TCustomjxVirtualStringGrid::MaxDrawnBytes, 'a'), "a"},
                         {"spread", Repeated("abc xyz ", 1000), "abc"},
                         {"screen", std::string(200, 'a'), "a"},
                         {"plain", std::string(TCustomjxVirtualStringGrid::MaxDrawnBytes, 'a'), ""}};
  const TCase* shown = &cases[0];
  std::unique_ptr<TEncodedRequest> pattern;

  TjxVirtualStringGrid grid;
  SetUpBenchGrid(grid, app);
  grid.OnGetNonfixedCellData = [&](TCustomjxVirtualStringGrid*, int, int, gui::TGridDrawState, std::string& _Text,
                                   gui::TAlignment&, TjxCellVertAlign&, gui::TFont&,
                                   gui::TColor&) { _Text = shown->Line; };
  std::vector<TTextRange> ranges;
  // As the find bar gives them: each match alone, the current one (here the fifth of row 3) in
  // a colour of its own.
  grid.OnGetHighlights = [&](TCustomjxVirtualStringGrid*, int _Col, int _Row, const std::string& _Text, int64_t _Reach,
                             std::vector<TjxCellHighlight>& _Highlights) {
    if (!pattern || _Col < 1)
      return;
    pattern->MatchRanges(_Text, ranges, _Reach);
    _Highlights.reserve(ranges.size());
    for (size_t i = 0; i < ranges.size(); ++i)
      _Highlights.push_back({ranges[i].Start, ranges[i].Length,
                             _Row == 3 && i == 4 ? gui::RGB(255, 150, 40) : gui::RGB(255, 236, 110), gui::clBlack});
  };
  app.processEvents();

  QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
  std::printf("visible rows: %d, client %dx%d\n", grid.VisibleRowCount(), grid.ClientWidth(), grid.ClientHeight());
  std::vector<double> paints[std::size(cases)];
  const auto wanted = [&](const TCase& _Case) {
    if (_Argc <= 2)
      return true;
    for (int i = 2; i < _Argc; ++i)
      if (std::string(_Argv[i]) == _Case.Name)
        return true;
    return false;
  };
  for (int round = -1; round < rounds; ++round) {
    for (size_t k = 0; k < std::size(cases); ++k) {
      if (!wanted(cases[k]))
        continue;
      shown = &cases[k];
      pattern =
          cases[k].Pattern.empty()
              ? nullptr
              : std::make_unique<TEncodedRequest>(TFindRequest{cases[k].Pattern, false, true}, TTextEncoding::Utf8);
      const double ms = MillisecondsPerPaint(grid, image);
      if (round >= 0) // the first round warms the glyph caches
        paints[k].push_back(ms);
    }
  }
  for (size_t k = 0; k < std::size(cases); ++k)
    if (!paints[k].empty())
      std::printf("%-6s %5zu bytes a line, pattern \"%s\": %10.2f ms per paint (median of %d)\n", cases[k].Name,
                  cases[k].Line.size(), cases[k].Pattern.c_str(), Median(paints[k]), rounds);
  return 0;
}
