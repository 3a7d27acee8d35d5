// The main grid as a view of the document shown: line numbers in its fixed column, each line read
// from the document as it is painted (only the start a paint draws, "... <n> more bytes" after a
// cut), the text column as wide as the widest line drawn, the number column as wide as the most
// lines the file can hold, the text size of the session, and Home and End along a line. The
// window owns the grid and the document; a tab or a second view on one file is another of these.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QFont>

#include "c_jxVirtualStringGrid.h"
#include "windows/u_LinePart.h"
#include "windows/u_WrappedRows.h"

class TColourRules;
class TOpenedText;

class TDocumentView {
public:
  /// Takes over the grid's row heads, its text cells, cut notes, drawn extents and resizes.
  /// `_Text` gives the document shown now, null for none.
  TDocumentView(TjxVirtualStringGrid* _Grid, std::function<TOpenedText*()> _Text);
  TDocumentView(const TDocumentView&) = delete;
  TDocumentView& operator=(const TDocumentView&) = delete;

  /// Once the reads of a paint (or any read) are over, called once however many cells asked: a
  /// line did not fit the index, a read error was named or forgotten, a line was drawn wider than
  /// the text column. Cells are read inside paints, where neither the index nor the status bar
  /// may change.
  std::function<void()> OnReadsOver;
  /// The rules lines are painted by (the first that matches a line's shown text gives its
  /// colours and boldness); null for none. They stay the caller's and must outlive their use.
  void SetColourRules(const TColourRules* _Rules);
  /// The number of a marked line is painted on this, in black, whatever the palette.
  static constexpr gui::TColor MarkColor = gui::RGB(255, 214, 102);
  /// Whether 0-based line `_Line` is marked: its number shows the mark. None: no marks.
  std::function<bool(int32_t _Line)> Marked;

  /// Reads 0-based line `_Line` for a cell of `_Sender`: as a paint draws it, or whole up to
  /// MaxCopyBytes outside a paint (raising the read's errors). A paint raises nothing: the cell
  /// stays empty and the first line that could not be read is named (ReadError) until it reads
  /// again.
  void ReadLine(TCustomjxVirtualStringGrid* _Sender, int32_t _Line, gui::TAlignment _HAlign, std::string& _Text);
  /// A cell of 0-based line `_Line` for any grid of the document: ReadLine, then the colour rules
  /// (but on the selection); and the number of the line, marked or not.
  void PaintLine(TCustomjxVirtualStringGrid* _Sender, int32_t _Line, gui::TGridDrawState _State,
                 gui::TAlignment _HAlign, std::string& _Text, gui::TFont& _Font, gui::TColor& _Color);
  void PaintLineNumber(int32_t _Line, std::string& _Cell, gui::TAlignment& _HAlign, gui::TFont& _Font,
                       gui::TColor& _Color) const;
  /// A paint of any view of the document could not read line `_Line`.
  void NoteReadError(int32_t _Line, const std::string& _Message);
  /// "Cannot read line <n>: <error>" for the first line a paint could not read; "" for none.
  const std::string& ReadError() const { return FReadError; }
  /// No read error named.
  void ForgetReadError();
  /// Another file or none: no read error, no line drawn yet.
  void Reset();
  /// OnReadsOver once the reads at hand are over (a line that did not fit, seen by any view).
  void QueueReadsOver();

  /// The desktop's fixed-pitch font at its size and the session's steps more (points, or pixels
  /// for a font sized in pixels), within readable bounds.
  QFont TextFont() const;
  /// `_Steps` larger (smaller when negative); 0 goes back to the desktop's size.
  void ChangeTextSize(int _Steps);
  /// The steps from the desktop's size, as ChangeTextSize left them; SetTextSizeSteps takes them
  /// as they were kept (within the readable bounds).
  int TextSizeSteps() const { return FTextSizeSteps; }
  void SetTextSizeSteps(int _Steps);
  /// The grid takes TextFont, rows as high as it needs and columns fitted to it; the current
  /// line stays in view when it was.
  void ApplyTextSize();
  /// The line-number column fits the most lines the file's size allows (and the last row's
  /// number); the text column the widest line drawn since the file or the text size changed,
  /// and at least the view.
  void FitColumns();
  /// The view's width right of the line numbers.
  int TextViewWidth() const;
  /// The width of a line-number column that shows every number up to `_LastLine` whole in
  /// `_Font`, a mark before it.
  static int LineNumberColumnWidth(const QFont& _Font, int64_t _LastLine);
  /// Wrapped, a line longer than the view is wide shows over as many rows as it needs
  /// (TWrappedRows); not, the view scrolls sideways. The current line stays in view.
  void SetWrapped(bool _Wrapped);
  bool Wrapped() const { return FWrapped.On(); }
  /// While wrapped: the rows around the view get their lines' heights (TWrappedRows::Fit).
  void FitWrappedRows() { FWrapped.Fit(); }
  /// Home and End: sideways to the start or the end of the current line (as far as the text
  /// column reaches: a line of more columns than fit 2^30 pixels is shown to there).
  void ScrollAlongLine(bool _ToEnd);
  /// The same in another grid of the document (the filtered view), on its current row, which
  /// shows 0-based line `_Line`; its text column widens to the line's end.
  void ScrollAlongLine(TCustomjxVirtualStringGrid& _Grid, int32_t _Line, bool _ToEnd);
  /// Sideways, if need be, so that the bytes [_Start, _Start + _Length) of 0-based line `_Line`
  /// (counted after the first line's byte order mark) show: a match found far along a line.
  void ShowInLine(int32_t _Line, int64_t _Start, int64_t _Length);

  /// The grid has a row for each of `_Count` lines (one at least), columns fitted; the first
  /// count after RepaintAtNextCount repaints every row shown, which a paint before it may have
  /// left empty where the scan had not reached.
  void ShowLines(int32_t _Count);
  void RepaintAtNextCount() { FRepaintAtCount = true; }
  /// One empty row, line 1 current and at the top, no read error, no line drawn.
  void ShowNoLines();
  /// Line 1, or the last line, current and in view, the selection that one row.
  void ShowFirstLine();
  void ShowLastLine();
  /// The current line and the top row are kept, to be shown again once a scan of `_Count` lines
  /// holds it (ShowKeptLine), or the scan is over (`_Final`: the last line of a shorter one);
  /// true when it was shown. The user's own move forgets it (ForgetKeptLine).
  void KeepCurrentLine();
  /// Line `_Line` (1-based) kept so, in the middle of the view as it is when shown.
  void KeepLine(int64_t _Line);
  bool ShowKeptLine(int32_t _Count, bool _Final);
  void ForgetKeptLine() { FLineKept = -1; }

  /// The part of a line a drag inside it selected (none while wrapped).
  TLinePart& Part() { return FPart; }

  /// CopyTextSize of the lines of the grid rows in `_Selection` (CR LF each without a file).
  int64_t SelectionCopySize(const gui::TGridRect& _Selection);
  /// The lines of the grid rows in `_Selection`, each with CR LF, as Copy puts them on the
  /// clipboard. Raises rtl::Exception before any line is read when they would be larger than
  /// MaxCopyBytes, and when one of them did not fit the index; raises a line's read error.
  std::string SelectionText(const gui::TGridRect& _Selection);
  /// The lines of the grid rows `_Rows` in that order, as SelectionText gives a range.
  std::string RowsText(const std::vector<int32_t>& _Rows);

private:
  void GetCutNote(TCustomjxVirtualStringGrid* _Sender, int _Row, std::string_view _Drawn, std::string& _Note);
  void TextDrawn(TCustomjxVirtualStringGrid* _Sender, int _Col, int _Extent);
  /// The extent 0-based line `_Line` takes whole, its columns as wide as the font's.
  int LineExtent(int32_t _Line);
  /// `_Count` lines, the one in row `_Row(i)` the i-th, `_Size` bytes as Copy gives them.
  std::string RowsText(int64_t _Count, int64_t _Size, const std::function<int32_t(int64_t)>& _Row);

  TjxVirtualStringGrid* FGrid;
  const TColourRules* FRules = nullptr;
  std::function<TOpenedText*()> FText;
  // The first line a paint could not read and why; -1 for none.
  int32_t FReadErrorLine = -1;
  std::string FReadError;
  // The widest text extent a line was drawn with since the file or the text size changed.
  int FWidestLine = 0;
  // The text size chosen for the session, in steps from the desktop's.
  int FTextSizeSteps = 0;
  bool FReadsOverQueued = false;
  bool FRepaintAtCount = false;
  // The line (0-based) and the top row KeepCurrentLine kept; -1 for none (the top: the line
  // in the middle of the view).
  int32_t FLineKept = -1;
  int32_t FTopKept = 0;
  // The part of a line a drag selected: the line (-1 for none) and the code units of its ends,
  // from the line's start (after the first line's byte order mark), where it began and where it is.
  TWrappedRows FWrapped;
  TLinePart FPart;
};
