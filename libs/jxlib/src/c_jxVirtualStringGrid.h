// A string grid that stores no cells: its owner supplies every cell's text, alignment, font and
// colour through events when the cell is painted or read, and may take over editing and copying.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QFont>
#include <QHash>
#include <QString>

#include "gui/Canvas.h"
#include "gui/Graphics.h"
#include "gui/Grid.h"
#include "gui/GridText.h"
#include "gui/PlainGlyphs.h"
#include "rtl/StringList.h"

enum TjxCellVertAlign { cvTop = 0, cvCenter = 1, cvBottom = 2 };

class TCustomjxVirtualStringGrid;

using TOnGetCellText = std::function<void(TCustomjxVirtualStringGrid* _Sender, int _GridCol, int _GridRow,
                                          gui::TGridDrawState _State, std::string& _Text, gui::TAlignment& _HAlign,
                                          TjxCellVertAlign& _VAlign, gui::TFont& _Font, gui::TColor& _Color)>;
using TOnGetDataText = std::function<void(TCustomjxVirtualStringGrid* _Sender, int _DataCol, int _DataRow,
                                          gui::TGridDrawState _State, std::string& _Text, gui::TAlignment& _HAlign,
                                          TjxCellVertAlign& _VAlign, gui::TFont& _Font, gui::TColor& _Color)>;
using TOnGetRowHead =
    std::function<void(TCustomjxVirtualStringGrid* _Sender, int _Row, gui::TGridDrawState _State, std::string& _Text,
                       gui::TAlignment& _HAlign, TjxCellVertAlign& _VAlign, gui::TFont& _Font, gui::TColor& _Color)>;
using TOnGetColHead =
    std::function<void(TCustomjxVirtualStringGrid* _Sender, int _Col, gui::TGridDrawState _State, std::string& _Text,
                       gui::TAlignment& _HAlign, TjxCellVertAlign& _VAlign, gui::TFont& _Font, gui::TColor& _Color)>;
using TOnCanEditModify =
    std::function<void(TCustomjxVirtualStringGrid* _Sender, int _DataCol, int _DataRow, bool& _CanModify)>;
using TOnCanEditShow =
    std::function<void(TCustomjxVirtualStringGrid* _Sender, int _DataCol, int _DataRow, bool& _CanShow)>;
using TOnCanEditAcceptKey = std::function<void(TCustomjxVirtualStringGrid* _Sender, char _Char, bool& _Accept)>;
using TOnInsertRow = std::function<void(TCustomjxVirtualStringGrid* _Sender, int _Row, bool& _Inserted)>;
using TjxDrawCellEvent = std::function<void(TCustomjxVirtualStringGrid* _Sender, int _Col, int _Row,
                                            const gui::TRect& _Rect, gui::TGridDrawState _State, bool& _Drawn)>;
using TOnCopyToClipboard = std::function<void(TCustomjxVirtualStringGrid* _Sender, bool& _Done)>;
using TOnGetCutNote = std::function<void(TCustomjxVirtualStringGrid* _Sender, int _Col, int _Row,
                                         std::string_view _Drawn, std::string& _Note)>;
using TOnTextDrawn = std::function<void(TCustomjxVirtualStringGrid* _Sender, int _Col, int _Row, int _Extent)>;

/// A part of a cell's text drawn on a background of its own: the bytes [Start, Start + Length) of
/// the text the cell-data handlers gave, in TextColor on Color.
struct TjxCellHighlight {
  int64_t Start = 0;
  int64_t Length = 0;
  gui::TColor Color = gui::clYellow;
  gui::TColor TextColor = gui::clBlack;
  friend bool operator==(const TjxCellHighlight&, const TjxCellHighlight&) = default;
};
using TOnGetHighlights =
    std::function<void(TCustomjxVirtualStringGrid* _Sender, int _Col, int _Row, const std::string& _Text,
                       int64_t _Reach, std::vector<TjxCellHighlight>& _Highlights)>;

/// Cells are asked for on every paint, and only the visible ones; nothing of their data is
/// cached, only the widths of long texts drawn are remembered. Grid
/// coordinates count the fixed cells; data coordinates start at the first non-fixed cell.
class TCustomjxVirtualStringGrid : public gui::TCustomGrid {
  Q_OBJECT

public:
  /// DefaultRowHeight 16, FixedCols 0, RowCount 2, Options: the four line kinds and goColSizing.
  explicit TCustomjxVirtualStringGrid(QWidget* _Parent = nullptr);
  ~TCustomjxVirtualStringGrid() override;

  gui::TAlignment CellHorzAlign() const { return FCellHorzAlign; }
  void SetCellHorzAlign(gui::TAlignment _Value);
  TjxCellVertAlign CellVertAlign() const { return FCellVertAlign; }
  void SetCellVertAlign(TjxCellVertAlign _Value);

  /// Text of column c in every fixed row (columns past the end get none).
  const rtl::TStringList& ColumnHeaders() const { return FColumnHeaders; }
  /// Copies the strings of `_Value` (the caller keeps its list) and repaints the fixed rows.
  void SetColumnHeaders(const rtl::TStringList& _Value);

  /// The cell's rectangle: CellRect.
  virtual gui::TRect GetCellRect(int _Col, int _Row) const;
  /// The most bytes of a cell's text that DrawCell decodes and draws; of a longer text it shows
  /// only the part its alignment picks (the start, the middle or the end).
  static constexpr int32_t MaxDrawnBytes = static_cast<int32_t>(gui::MaxShownBytes);
  /// How many bytes from a text's start decide what DrawCell shows of it with the alignment
  /// `_HAlign`: a text cut to that many bytes draws exactly as the whole text does. A left-aligned
  /// cell draws the start, and the byte after the drawn ones decides where a long text is cut
  /// between characters, so one more than MaxDrawnBytes. Centred and right-aligned cells show a
  /// middle or the end, which need the whole text: -1.
  static constexpr int32_t DrawnPrefixBytes(gui::TAlignment _HAlign) {
    return _HAlign == gui::taLeftJustify ? MaxDrawnBytes + 1 : -1;
  }
  /// A long left-aligned text is shown from within when the view is scrolled past its start:
  /// from a multiple of this many character columns, so that what shows lies inside the
  /// MaxDrawnBytes given from there.
  static constexpr int64_t ShownColumnStep = MaxDrawnBytes / 2;
  /// While Painting: the character column of a cell's text at which the view's left edge lies,
  /// rounded down to ShownColumnStep (0 while the view shows the first ShownColumnStep columns).
  /// A handler of a long text may give the text from there on (or from near there) instead of
  /// from its start, and say where it starts with SetTextColumn. Columns are the font's: a
  /// fixed-pitch font's characters are each one column wide.
  int64_t ViewColumn() const { return FViewColumn; }
  /// The text given for the cell being painted starts at column `_Column` of the cell's whole
  /// text and is drawn there, `_Column` columns right of the cell's text start; the highlight and
  /// cut-note handlers of the same cell read it back with TextColumn. Reset for every cell.
  void SetTextColumn(int64_t _Column) { FTextColumn = std::max<int64_t>(_Column, 0); }
  int64_t TextColumn() const { return FTextColumn; }
  /// While Painting: the first visual line (one DefaultRowHeight high) of a cell taller than one
  /// that the view shows, and how many of its lines show from there. A handler of a long text in
  /// such a cell may give only the text of those lines, and say where each begins (SetWrapped).
  int64_t ViewLine() const { return FViewLine; }
  int ViewLineCount() const { return FViewLineCount; }
  /// The text given for the cell being painted is drawn over several visual lines: line
  /// `_First` + i of the cell (counted from its top) shows its bytes from `_Breaks`[i] to the next
  /// break (the last to the text's end), each as a cell one line high with the highlights that
  /// reach into it, none with a cut note. Reset for every cell.
  void SetWrapped(int64_t _First, std::vector<size_t> _Breaks) {
    FWrapFirst = std::max<int64_t>(_First, 0);
    FWrapBreaks = std::move(_Breaks);
  }
  /// The width of `_Columns` character columns in the grid's font, with the cell's text margins:
  /// the extent a text of that many columns takes, as far as its columns are the font's own.
  int64_t ColumnsExtent(int64_t _Columns);
  /// Where column `_Column` of a text starts, in pixels from the cell's left edge.
  int64_t ColumnLeft(int64_t _Column);
  /// The byte of the text a paint gives cell (`_Col`, `_Row`) at viewport x `_X`: the start of
  /// the character drawn there, or of the next one right of its middle; 0 left of the text and
  /// the text's size right of it. `_TextColumn` gets the column that text starts at (its
  /// handler's SetTextColumn). Only left-aligned text is placed; any other gives 0.
  int64_t TextOffsetAt(int _Col, int _Row, int _X, int64_t& _TextColumn);
  /// True only while DrawCell asks the cell-data handlers for the text it is about to draw, so
  /// that a handler may supply just what is drawn; false in GetCellText, even when that is
  /// called from inside a paint.
  bool Painting() const { return FPainting; }
  /// The width cell (`_Col`, `_Row`) needs to show what DrawCell draws of its text, its cut note
  /// and the margins included, in the cell's font; the handlers are asked as a paint asks them
  /// (Painting() is true meanwhile).
  int TextExtent(int _Col, int _Row);

  /// The whole text of a cell through the event chain (empty draw state, a default font);
  /// "" when no handler sets one.
  virtual std::string GetCellText(int _Col, int _Row);
  /// Selected cells as text: rows end with CR LF, cells are separated by TAB, except that no TAB
  /// goes before a cell while its row's text is still empty. OnCopyToClipboard may take over.
  virtual void CopyToClipboard();
  /// Raises OnPasteFromClipboard; the grid pastes nothing itself.
  virtual void PasteFromClipboard();
  /// Selects every non-fixed cell (the current cell becomes the last one, nothing scrolls).
  virtual void SelectAll();

  TOnGetColHead OnGetColHead;
  TOnGetRowHead OnGetRowHead;
  TOnGetCellText OnGetFixedCellData;
  TOnGetDataText OnGetNonfixedCellData;
  TOnGetCellText OnGetData;
  gui::TSelectCellEvent OnSelectCell;
  gui::TGetEditEvent OnGetEditText;
  gui::TSetEditEvent OnSetEditText;
  gui::TGetEditEvent OnGetEditMask;
  TOnCanEditModify OnCanEditModify;
  TOnCanEditShow OnCanEditShow;
  TOnCanEditAcceptKey OnCanEditAcceptKey;
  TOnInsertRow OnInsertRow;
  gui::TNotifyEvent OnTopLeftChanged;
  TjxDrawCellEvent OnDrawCell;
  gui::TNotifyEvent OnPasteFromClipboard;
  TOnCopyToClipboard OnCopyToClipboard;
  /// Asked while a left-aligned cell is drawn whose text is longer than MaxDrawnBytes (its handler
  /// gave a longer start): `_Drawn` are the bytes of its start that are drawn, and a note set
  /// here follows them in the grey text colour (in the text's own on a selected cell), as a mark
  /// that the text goes on. Also asked by TextExtent.
  TOnGetCutNote OnGetCutNote;
  /// After DrawCell drew a cell's text: `_Extent` is what TextExtent gives for the cell.
  TOnTextDrawn OnTextDrawn;
  /// Asked while a cell is drawn, with the text its cell-data handlers gave: the highlights set
  /// here are drawn over its background, as high as the cell, in the order given. What of them
  /// lies outside the part of the text that shows is not drawn, nor is an empty one. `_Reach`
  /// bounds what can show: a highlight that starts at or past that byte of the text would not
  /// (a long line shows only its start), so a handler may leave those out.
  TOnGetHighlights OnGetHighlights;

protected:
  void DrawCell(int _Col, int _Row, const gui::TRect& _Rect, gui::TGridDrawState _State) override;
  bool SelectCell(int _Col, int _Row) override;
  void TopLeftChanged() override;
  bool CanEditShow() override;
  bool CanEditModify() override;
  bool CanEditAcceptKey(char _Key) override;
  std::string GetEditText(int _Col, int _Row) override;
  void SetEditText(int _Col, int _Row, const std::string& _Value) override;
  std::string GetEditMask(int _Col, int _Row) override;
  /// Tab and Shift+Tab walk through the cells (asking OnInsertRow past the last row); every
  /// other key goes to the base grid.
  void KeyDown(int& _Key, gui::TShiftState _Shift) override;

  /// Raises OnInsertRow for the row index a new row would get; true when the owner added it.
  bool DoInsertRow(int _Row);

private:
  /// What DrawCell draws of a cell's text: the shown part and, for a text cut at its start, the
  /// note after it.
  struct TShownCell {
    QString Text;
    QString Note;
    /// The control pictures of Text: marks of bytes, drawn dimmed.
    std::vector<gui::TShownRun> Marks;
  };
  /// `_Noted`: a cut text asks for its note.
  TShownCell ShownCell(int _Col, int _Row, const std::string& _Text, gui::TAlignment _HAlign, bool _Noted = true);
  /// How a cell's handlers said it looks.
  struct TCellLook {
    gui::TAlignment HAlign;
    TjxCellVertAlign VAlign;
    gui::TColor Color;
    gui::TGridDrawState State;
  };
  /// Draws `_Text` in `_Rect` (its background filled), `_PartLeft` pixels right of its start,
  /// with `_Highlights` (null: those OnGetHighlights gives) and, for a whole cell's text, its cut
  /// note; gives the extent it took from its start when OnTextDrawn is to be told (else 0).
  int DrawCellText(int _Col, int _Row, const gui::TRect& _Rect, const QRect& _Visible, const std::string& _Text,
                   const TCellLook& _Look, int _PartLeft, const std::vector<TjxCellHighlight>* _Highlights);
  /// Draws the visual lines SetWrapped gave of `_Text`, each as a cell one line high; tells
  /// OnTextDrawn the widest.
  void DrawWrapped(int _Col, int _Row, const gui::TRect& _Rect, const QRect& _Visible, const std::string& _Text,
                   const TCellLook& _Look);
  /// The width a cell needs for `_Shown` in the canvas's font.
  int ExtentOf(const gui::TCanvas& _Canvas, const TShownCell& _Shown);
  /// The width of `_Text` in the canvas's font. A long text is measured once and remembered (for
  /// that font), so that a screen of long lines repaints without laying each one out again.
  int ShownWidth(const gui::TCanvas& _Canvas, const QString& _Text);
  /// The plain glyphs of `_Font` on `_Device`, probed once for each font and resolution.
  const gui::TPlainGlyphs& PlainGlyphsFor(const QFont& _Font, QPaintDevice* _Device);
  void QueryCellData(int _Col, int _Row, gui::TGridDrawState _State, std::string& _Text, gui::TAlignment& _HAlign,
                     TjxCellVertAlign& _VAlign, gui::TFont& _Font, gui::TColor& _Color);
  void TabWalk(bool _Backward);
  void InvalidateRowAndEditor(int _Row);
  /// The width of one character column in `_Font` on `_Device` (none: the screen).
  qreal ColumnWidth(const QFont& _Font, QPaintDevice* _Device);

  gui::TAlignment FCellHorzAlign = gui::taLeftJustify;
  TjxCellVertAlign FCellVertAlign = cvCenter;
  rtl::TStringList FColumnHeaders;
  bool FPainting = false;
  // The width of a character column in the font and resolution it was measured in last.
  QFont FColumnFont;
  int FColumnDpi = 0;
  qreal FColumnWidth = -1;
  int64_t FViewColumn = 0;
  int64_t FTextColumn = 0;
  int64_t FViewLine = 0;
  int FViewLineCount = 1;
  int64_t FWrapFirst = 0;
  std::vector<size_t> FWrapBreaks;
  // The widths of the long texts drawn lately, for the font and resolution they were measured in.
  static constexpr qsizetype MinRememberedWidth = 256;
  static constexpr qsizetype MaxRememberedWidths = 256;
  QFont FWidthFont;
  int FWidthDpi = 0;
  QHash<QString, int> FWidths;
  struct TPlainGlyphsFor {
    QFont Font;
    int Dpi = 0;
    std::unique_ptr<gui::TPlainGlyphs> Glyphs;
  };
  std::array<TPlainGlyphsFor, 2> FPlainGlyphs;
  // The highlights of the cell drawn last; kept for their room, as a line may hold thousands.
  std::vector<TjxCellHighlight> FHighlights;
};

/// The grid as forms place it; it adds no behaviour.
class TjxVirtualStringGrid : public TCustomjxVirtualStringGrid {
  Q_OBJECT

public:
  explicit TjxVirtualStringGrid(QWidget* _Parent = nullptr) : TCustomjxVirtualStringGrid(_Parent) {}
};
