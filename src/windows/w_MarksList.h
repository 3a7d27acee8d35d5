// The list of a document's marked lines: a small window beside the main one with each mark's line
// number and text, from which Enter or a double click goes to the line and Delete takes its mark
// away.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "c_jxVirtualStringGrid.h"
#include "gui/Forms.h"

/// A modeless window that holds no marks of its own: it lists the lines SetLines gave and asks
/// its owner for their texts as it paints them, and for every change of the marks.
class Tf_MarksList : public gui::TForm {
  Q_OBJECT

public:
  /// Builds the window (owned by `_Owner`), listing no lines.
  explicit Tf_MarksList(QWidget* _Owner);

  /// Lists `_Lines` (0-based, ascending, as TMarks::Lines gives them) and reads their texts
  /// again. The line selected stays selected while it is listed; else the row that took its
  /// place is, the last one when it was past them all: a Delete after a Delete takes the next
  /// mark away.
  void SetLines(const std::vector<int32_t>& _Lines);
  const std::vector<int32_t>& Lines() const { return FLines; }
  /// The line of the selected row; -1 when none is listed.
  int32_t SelectedLine() const;
  /// Selects the row of `_Line` and brings it into view; a line not listed changes nothing.
  void SelectLine(int32_t _Line);
  /// The font and row height of the lines' texts, as the document's grid has them.
  void SetTextFont(const gui::TFont& _Font, int _RowHeight);

  /// The text of a listed line; asked for at every paint of its row. What it raises leaves the
  /// row's text empty. None: the rows show their numbers alone.
  std::function<std::string(int32_t _Line)> OnLineText;
  /// Enter or a double click on a listed line.
  std::function<void(int32_t _Line)> OnGo;
  /// Delete on a listed line: the owner takes its mark away and lists the marks left.
  std::function<void(int32_t _Line)> OnRemove;

  // Components, owned by the window through Qt.
  TjxVirtualStringGrid* sg_Marks;

private:
  void sg_MarksGetRowHead(TCustomjxVirtualStringGrid* _Sender, int _Row, gui::TGridDrawState _State, std::string& _Text,
                          gui::TAlignment& _HAlign, TjxCellVertAlign& _VAlign, gui::TFont& _Font, gui::TColor& _Color);
  void sg_MarksGetNonfixedCellData(TCustomjxVirtualStringGrid* _Sender, int _DataCol, int _DataRow,
                                   gui::TGridDrawState _State, std::string& _Text, gui::TAlignment& _HAlign,
                                   TjxCellVertAlign& _VAlign, gui::TFont& _Font, gui::TColor& _Color);
  void sg_MarksKeyDown(QObject* _Sender, int& _Key, gui::TShiftState _Shift);
  void sg_MarksDblClick(QObject* _Sender);
  /// The listed line of grid row `_Row`; -1 for none.
  int32_t LineOfRow(int _Row) const;
  /// The numbers' column as wide as the widest number listed, the texts' column the rest.
  void FitColumns();

  std::vector<int32_t> FLines;
};
