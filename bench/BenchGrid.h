// The grid the paint benchmarks draw: 1200 x 900 pixels, a line-number column and one of text,
// 2^31 - 1 rows of 14 pixels in the desktop's fixed-pitch font (as the window's text), shown on
// the platform the benchmark runs on.
#pragma once

#include <climits>
#include <string>

#include <QApplication>
#include <QFontDatabase>

#include "c_jxVirtualStringGrid.h"

inline void SetUpBenchGrid(TjxVirtualStringGrid& _Grid, QApplication& _App) {
  _Grid.resize(1200, 900);
  _Grid.SetColCount(2);
  _Grid.SetFixedRows(0);
  _Grid.SetFixedCols(1);
  _Grid.SetOptions(gui::goFixedVertLine | gui::goVertLine | gui::goRangeSelect);
  _Grid.SetDefaultRowHeight(14);
  gui::TFont font = _Grid.Font();
  font.FromQFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  _Grid.SetFont(font);
  _Grid.SetRowCount(INT_MAX);
  _Grid.SetColWidths(0, 90);
  _Grid.show();
  _App.processEvents();
  _Grid.SetColWidths(1, _Grid.ClientWidth() - _Grid.ColWidths(0));
  _Grid.OnGetRowHead = [](TCustomjxVirtualStringGrid*, int _Row, gui::TGridDrawState, std::string& _Text,
                          gui::TAlignment& _HAlign, TjxCellVertAlign&, gui::TFont&, gui::TColor&) {
    _Text = std::to_string(_Row + 1);
    _HAlign = gui::taRightJustify;
  };
}
