// The virtual string grid: the cell-data event chain, cell drawing with alignment and clipping,
// the editor hooks, the Tab walk with row appending, and the clipboard and selection operations.
#include "c_jxVirtualStringGrid.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include <QFontMetrics>
#include <QGlyphRun>
#include <QPainter>
#include <QRegion>
#include <QTextLayout>

#include "gui/Clipboard.h"
#include "gui/GridText.h"
#include "gui/PlainGlyphs.h"

using namespace gui;

namespace {

// A reach that bounds nothing.
constexpr int64_t Unbounded = INT64_MAX;
// Room kept between a cell's edges and its text.
constexpr int TextMargin = 2;
// A shown text longer than this is drawn only as far as it shows.
constexpr qsizetype LongShownText = 512;
// Between a cut text and its note.
const QString NoteGap = QStringLiteral(" ");

TShownPart ShownPartFor(TAlignment _Align) {
  switch (_Align) {
  case taRightJustify:
    return TShownPart::spEnd;
  case taCenter:
    return TShownPart::spMiddle;
  default:
    return TShownPart::spStart;
  }
}

// Gives a flag a value for a scope and puts the old one back, also when a handler throws.
class TFlagScope {
public:
  TFlagScope(bool& _Flag, bool _Value) : FFlag(_Flag), FSaved(_Flag) { FFlag = _Value; }
  ~TFlagScope() { FFlag = FSaved; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

private:
  bool& FFlag;
  const bool FSaved;
};

// Where the characters of a shown text start when it is drawn from x = 0, in pixels. For a text
// whose characters each have a glyph of their own, in order (most text), they are the glyph
// positions of one layout of it: linear in the text, and where the glyphs of the whole text are
// drawn. Any other text (ligatures, right-to-left, surrogate pairs) sums the widths of its pieces
// between the places asked for, which must then come in ascending order.
class TTextPlaces {
public:
  /// `_Reach`: the pixels from the text's start that are drawn; a longer text is laid out only as
  /// far as it takes to pass them, and every place after that gives at least `_Reach`.
  TTextPlaces(const QString& _Text, const QFont& _Font, QPaintDevice* _Device, qreal _Reach, const TPlainGlyphs& _Plain)
      : FText(_Text), FMetrics(_Font, _Device) {
    if (PlacePlainly(_Plain, _Reach) || HasRightToLeft(_Text))
      return;
    // A first guess from the font's average width, a quarter more for the wider characters.
    const qreal average = std::max(1, FMetrics.averageCharWidth());
    const auto guess = static_cast<qsizetype>(std::clamp<qreal>(_Reach / average * 1.25, 0, qreal(_Text.size())));
    for (qsizetype count = std::min(_Text.size(), guess + 2 * Context);; count *= 4) {
      count = std::min(count, _Text.size());
      if (!LayOut(_Text.left(count), _Font, _Device))
        return;
      FLaidOut = count;
      if (count == _Text.size())
        return;
      const qsizetype sure = count - Context;
      if (sure > 0 && FXs[static_cast<size_t>(sure)] > _Reach) {
        FXs.resize(static_cast<size_t>(sure) + 1);
        FLaidOut = count;
        return;
      }
    }
  }

  /// The layout's own positions.
  bool Exact() const { return !FXs.empty(); }
  /// The characters from the start that hold every one drawn within the reach: all of them
  /// unless Exact.
  qsizetype Drawn() const { return Exact() ? FLaidOut : FText.size(); }
  /// Where character `_Index` starts; the text's width for its size.
  qreal X(qsizetype _Index) const {
    if (Exact())
      return FXs[static_cast<size_t>(std::min<qsizetype>(_Index, static_cast<qsizetype>(FXs.size()) - 1))];
    if (_Index < FDone) {
      FDone = 0;
      FWidth = 0;
    }
    FWidth += FMetrics.horizontalAdvance(FText.mid(FDone, _Index - FDone));
    FDone = _Index;
    return FWidth;
  }
  int Left(qsizetype _Index) const { return qRound(X(_Index)); }
  /// Draws the glyphs of the characters [_From, _To) as the layout placed them, the text's start
  /// at `_X` and its baseline at `_Baseline`, in the painter's pen; only when Exact.
  void Draw(QPainter* _Painter, qreal _X, qreal _Baseline, qsizetype _From, qsizetype _To) const {
    qsizetype first = 0;
    for (const QGlyphRun& run : FRuns) {
      const qsizetype count = run.glyphIndexes().size();
      const qsizetype from = std::max(_From, first), to = std::min(_To, first + count);
      if (from < to) {
        QGlyphRun part = run;
        part.setGlyphIndexes(run.glyphIndexes().mid(from - first, to - from));
        part.setPositions(run.positions().mid(from - first, to - from));
        _Painter->drawGlyphRun(QPointF(_X, _Baseline - FAscent), part);
      }
      first += count;
    }
  }

private:
  // The last few characters laid out may take another shape with what follows them.
  static constexpr qsizetype Context = 8;

  // Places the text without a layout when its start as far as the reach, and a few characters
  // past it, is text the font draws glyph after glyph.
  bool PlacePlainly(const TPlainGlyphs& _Plain, qreal _Reach) {
    if (!_Plain.Usable())
      return false;
    const qsizetype count = _Plain.Reaching(FText, _Reach);
    // Reaching saw the characters before `count`; a few after them may still join them.
    if (count < 0 || !TPlainGlyphs::Covers(FText, count, std::min(FText.size(), count + Context)))
      return false;
    FRuns = {_Plain.Run(FText, count, FXs)};
    FAscent = _Plain.Ascent();
    FLaidOut = count;
    return true;
  }

  // The glyph positions of one layout of `_Text`, when each character has a glyph, in order.
  bool LayOut(const QString& _Text, const QFont& _Font, QPaintDevice* _Device) {
    FXs.clear();
    FRuns.clear();
    QTextLayout layout(_Text, _Font, _Device);
    QTextLine line = LayOutOneLine(layout);
    if (!line.isValid())
      return false;
    QList<QGlyphRun> runs = layout.glyphRuns();
    std::vector<qreal> xs;
    xs.reserve(static_cast<size_t>(_Text.size()) + 1);
    for (const QGlyphRun& run : runs)
      for (const QPointF& position : run.positions()) {
        if (!xs.empty() && position.x() < xs.back())
          return false;
        xs.push_back(position.x());
      }
    if (static_cast<qsizetype>(xs.size()) != _Text.size())
      return false;
    int end = static_cast<int>(_Text.size());
    xs.push_back(line.cursorToX(&end));
    FXs = std::move(xs);
    FRuns = std::move(runs);
    FAscent = line.ascent();
    return true;
  }

  static bool HasRightToLeft(const QString& _Text) {
    for (const QChar c : _Text) {
      // No character before the Hebrew block reads from the right.
      if (c.unicode() < 0x0590)
        continue;
      switch (c.direction()) {
      case QChar::DirR:
      case QChar::DirAL:
      case QChar::DirAN:
      case QChar::DirRLE:
      case QChar::DirRLO:
      case QChar::DirRLI:
        return true;
      default:
        break;
      }
    }
    return false;
  }

  const QString& FText;
  const QFontMetrics FMetrics;
  std::vector<qreal> FXs;
  QList<QGlyphRun> FRuns;
  qreal FAscent = 0;
  qsizetype FLaidOut = 0;
  mutable qsizetype FDone = 0;
  mutable int FWidth = 0;
};

// The bytes of the UTF-8 character at `_At`: its lead byte's length when its continuation bytes
// follow, else 1 (an invalid byte shows as a character of its own).
size_t Utf8SequenceLength(std::string_view _Text, size_t _At) {
  const auto lead = static_cast<unsigned char>(_Text[_At]);
  const size_t length = lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 1;
  for (size_t i = 1; i < length; ++i)
    if (_At + i >= _Text.size() || (static_cast<unsigned char>(_Text[_At + i]) & 0xC0) != 0x80)
      return 1;
  return length;
}

// A stretch of a cell's text that shows one highlight: its bytes [From, To), and the highlight,
// the last given that covers them.
struct THighlightRun {
  size_t From;
  size_t To;
  const TjxCellHighlight* Highlight;
};

bool SameLook(const TjxCellHighlight& _A, const TjxCellHighlight& _B) {
  return _A.Color == _B.Color && _A.TextColor == _B.TextColor;
}

// Appends [_From, _To) in `_Highlight` to `_Runs`, merged into the last run when it goes on from
// it in the same colours.
void AddRun(std::vector<THighlightRun>& _Runs, size_t _From, size_t _To, const TjxCellHighlight* _Highlight) {
  if (!_Runs.empty() && _Runs.back().To == _From && SameLook(*_Runs.back().Highlight, *_Highlight))
    _Runs.back().To = _To;
  else
    _Runs.push_back({_From, _To, _Highlight});
}

// The runs the highlights make, in order; `_EdgeOf` clamps an offset into the text. Highlights
// given in order, each after the one before (as matches are), take one pass. Others are cut at
// every edge and each piece between two edges is given to the last highlight over it once: the
// pieces already given are skipped by a chain of the next one still free, so overlapping
// highlights cost no more than adjacent ones.
template <typename TEdgeOf>
std::vector<THighlightRun> HighlightRuns(const std::vector<TjxCellHighlight>& _Highlights, const TEdgeOf& _EdgeOf) {
  std::vector<THighlightRun> runs;
  bool ordered = true;
  for (const TjxCellHighlight& highlight : _Highlights) {
    if (highlight.Length <= 0)
      continue;
    const size_t from = _EdgeOf(highlight.Start), to = _EdgeOf(highlight.Start + highlight.Length);
    if (!runs.empty() && from < runs.back().To) {
      ordered = false;
      break;
    }
    if (to > from)
      AddRun(runs, from, to, &highlight);
  }
  if (ordered)
    return runs;
  runs.clear();
  std::vector<size_t> edges;
  for (const TjxCellHighlight& highlight : _Highlights)
    if (highlight.Length > 0) {
      edges.push_back(_EdgeOf(highlight.Start));
      edges.push_back(_EdgeOf(highlight.Start + highlight.Length));
    }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  const size_t pieces = edges.size() - 1;
  std::vector<const TjxCellHighlight*> owner(pieces, nullptr);
  std::vector<size_t> nextFree(pieces + 1);
  for (size_t i = 0; i <= pieces; ++i)
    nextFree[i] = i;
  const auto freeFrom = [&](size_t _Piece) {
    size_t root = _Piece;
    while (nextFree[root] != root)
      root = nextFree[root];
    while (nextFree[_Piece] != root)
      _Piece = std::exchange(nextFree[_Piece], root);
    return root;
  };
  const auto edgeIndex = [&](int64_t _Offset) {
    return static_cast<size_t>(std::lower_bound(edges.begin(), edges.end(), _EdgeOf(_Offset)) - edges.begin());
  };
  for (auto highlight = _Highlights.rbegin(); highlight != _Highlights.rend(); ++highlight) {
    if (highlight->Length <= 0)
      continue;
    const size_t end = edgeIndex(highlight->Start + highlight->Length);
    for (size_t piece = freeFrom(edgeIndex(highlight->Start)); piece < end; piece = freeFrom(piece + 1)) {
      owner[piece] = &*highlight;
      nextFree[piece] = piece + 1;
    }
  }
  for (size_t piece = 0; piece < pieces; ++piece)
    if (owner[piece])
      AddRun(runs, edges[piece], edges[piece + 1], owner[piece]);
  return runs;
}

// How many bytes from the start of `_Text` hold every character `_Places` draws of it. Every
// ASCII byte shows as one character at least (a TAB as spaces), and no UTF-8 character or
// invalid byte run shown as one character comes from more than four bytes.
int64_t HighlightReach(const std::string& _Text, TAlignment _Align, const TTextPlaces& _Places) {
  const auto size = static_cast<int64_t>(_Text.size());
  if (_Align != taLeftJustify || !_Places.Exact())
    return size;
  const auto drawn = static_cast<int64_t>(_Places.Drawn());
  const std::string_view start = std::string_view(_Text).substr(0, static_cast<size_t>(std::min(size, drawn)));
  const bool ascii = std::all_of(start.begin(), start.end(), [](char _Byte) { return (_Byte & 0x80) == 0; });
  return std::min<int64_t>(size, ascii ? drawn : 4 * drawn + 4);
}

// Draws the text `_Text` of the cell `_Rect`, which shows as `_Shown` from (`_X`, `_Y`) placed
// as `_Places` places it, with `_Highlights` over its background (filled already); only what
// lies in `_Visible` is drawn.
void DrawHighlights(TCanvas& _Canvas, const std::vector<TjxCellHighlight>& _Highlights, const TRect& _Rect,
                    const QRect& _Visible, int _X, int _Y, const std::string& _Text, TShownPart _Part,
                    const QString& _Shown, const TTextPlaces& _Places, const TPlainGlyphs& _Plain) {
  const auto size = static_cast<int64_t>(_Text.size());
  const auto edgeOf = [size](int64_t _Offset) { return static_cast<size_t>(std::clamp<int64_t>(_Offset, 0, size)); };
  const std::vector<THighlightRun> runs = HighlightRuns(_Highlights, edgeOf);
  if (runs.empty())
    return;
  // Only the runs' edges are placed in the shown text: a line of adjacent matches is one run.
  std::vector<size_t> edges;
  for (const THighlightRun& run : runs) {
    if (edges.empty() || edges.back() != run.From)
      edges.push_back(run.From);
    edges.push_back(run.To);
  }
  std::vector<qsizetype> positions;
  // Of a text shown from its start, the part up to the last edge places them all.
  const std::string_view placedBytes =
      _Part == TShownPart::spStart ? std::string_view(_Text).substr(0, edges.back()) : std::string_view(_Text);
  const QString placed = ShownText(placedBytes, _Part, edges, positions);
  const auto positionOf = [&](size_t _Offset) {
    return positions[static_cast<size_t>(std::lower_bound(edges.begin(), edges.end(), _Offset) - edges.begin())];
  };
  QPainter* painter = _Canvas.Painter();
  // The places of the text drawn serve unless decoding it in pieces changed it (an edge inside
  // a character); that text's own then place the runs, over the text drawn whole.
  const bool decodedApart = placed != QStringView(_Shown).left(placed.size());
  std::optional<TTextPlaces> apart;
  if (decodedApart)
    apart.emplace(placed, _Canvas.Font().ToQFont(), painter->device(), _Visible.right() + 1 - _X, _Plain);
  const TTextPlaces& places = decodedApart ? *apart : _Places;
  struct TShownRun {
    QRect Area;
    qsizetype From;
    qsizetype To;
    const TjxCellHighlight* Highlight;
  };
  std::vector<TShownRun> shown;
  for (const THighlightRun& run : runs) {
    const qsizetype from = positionOf(run.From);
    const qsizetype to = positionOf(run.To);
    const int left = std::max(_Rect.Left, _X + places.Left(from));
    const int right = std::min(_Rect.Right, _X + places.Left(to));
    if (right <= _Visible.left() || left > _Visible.right())
      continue;
    if (right > left)
      shown.push_back({QRect(left, _Rect.Top, right - left, _Rect.Bottom - _Rect.Top), from, to, run.Highlight});
  }
  for (const TShownRun& run : shown)
    painter->fillRect(run.Area, _Canvas.ToQColor(run.Highlight->Color));
  // Then the text, once for each colour it is drawn in: the cell's own outside the runs of other
  // colours, each other one on all the runs of that colour together.
  struct TInk {
    QColor Color;
    QRegion Region;
    qsizetype From;
    qsizetype To;
  };
  // Compared as drawn: the window text colour may be black itself.
  const QColor own = _Canvas.ToQColor(_Canvas.Font().Color());
  std::vector<TInk> inks{{own, QRegion(_Visible), 0, places.Drawn()}};
  for (const TShownRun& run : shown) {
    const QColor color = _Canvas.ToQColor(run.Highlight->TextColor);
    if (color == own)
      continue;
    inks.front().Region -= run.Area;
    auto ink = std::find_if(inks.begin() + 1, inks.end(), [&](const TInk& _Ink) { return _Ink.Color == color; });
    if (ink == inks.end())
      ink = inks.insert(inks.end(), {color, QRegion(), run.From, run.To});
    ink->Region += run.Area;
    ink->From = std::min(ink->From, run.From);
    ink->To = std::max(ink->To, run.To);
  }
  const int baseline = _Y + _Canvas.TextAscent();
  for (const TInk& ink : inks) {
    if (ink.Region.isEmpty())
      continue;
    painter->save();
    painter->setClipRegion(ink.Region, Qt::IntersectClip);
    painter->setPen(ink.Color);
    if (places.Exact() && !decodedApart) {
      // Only the characters in view, and two on each side for what of them reaches into it.
      qsizetype from = std::max<qsizetype>(0, ink.From - 2);
      while (from < ink.To && _X + places.X(from + 2) < _Visible.left())
        ++from;
      qsizetype end = from;
      while (end < ink.To && _X + places.X(end) <= _Visible.right())
        ++end;
      places.Draw(painter, _X, baseline, from, std::min(places.Drawn(), end + 2));
    } else {
      painter->setFont(_Canvas.Font().ToQFont());
      painter->drawText(QPoint(_X, baseline), _Shown.left(_Places.Drawn()));
    }
    painter->restore();
  }
}

// The marks of `_Text` (bytes shown as their control pictures) drawn again, from (`_X`, `_Y`) on
// `_Background`, in the grey text colour: a byte the file holds stands apart from the text around
// it. Each mark is drawn alone at its place, so that a line full of them costs what it shows.
void DrawMarksDimmed(TCanvas& _Canvas, const QString& _Text, const std::vector<TShownRun>& _Marks,
                     const TTextPlaces& _Places, const QRect& _Visible, int _X, int _Y, TColor _Background) {
  QPainter* painter = _Canvas.Painter();
  painter->save();
  painter->setClipRect(_Visible, Qt::IntersectClip);
  painter->setFont(_Canvas.Font().ToQFont());
  painter->setPen(_Canvas.ToQColor(clGrayText));
  const int baseline = _Y + _Canvas.TextAscent();
  for (const TShownRun& mark : _Marks) {
    const qreal left = _X + _Places.X(mark.Start);
    if (left > _Visible.right())
      break;
    const qreal right = _X + _Places.X(mark.Start + mark.Length);
    painter->fillRect(QRectF(left, _Visible.top(), right - left, _Visible.height()), _Canvas.ToQColor(_Background));
    painter->drawText(QPointF(left, baseline), _Text.mid(mark.Start, mark.Length));
  }
  painter->restore();
}

} // namespace

TCustomjxVirtualStringGrid::TCustomjxVirtualStringGrid(QWidget* _Parent) : TCustomGrid(_Parent) {
  SetDefaultRowHeight(16);
  SetFixedCols(0);
  SetRowCount(2);
  SetOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goColSizing);
}

TCustomjxVirtualStringGrid::~TCustomjxVirtualStringGrid() = default;

void TCustomjxVirtualStringGrid::SetCellHorzAlign(TAlignment _Value) {
  FCellHorzAlign = _Value;
  Invalidate();
}

void TCustomjxVirtualStringGrid::SetCellVertAlign(TjxCellVertAlign _Value) {
  FCellVertAlign = _Value;
  Invalidate();
}

void TCustomjxVirtualStringGrid::SetColumnHeaders(const rtl::TStringList& _Value) {
  FColumnHeaders.Assign(_Value);
  for (int i = 0; i < FixedRows(); ++i)
    InvalidateRowAndEditor(i);
}

void TCustomjxVirtualStringGrid::InvalidateRowAndEditor(int _Row) {
  HideEditor();
  InvalidateRow(_Row);
  if (Options() & goAlwaysShowEditor)
    ShowEditor();
}

// --- Cell data ----------------------------------------------------------------------------------

void TCustomjxVirtualStringGrid::QueryCellData(int _Col, int _Row, TGridDrawState _State, std::string& _Text,
                                               TAlignment& _HAlign, TjxCellVertAlign& _VAlign, TFont& _Font,
                                               TColor& _Color) {
  if (_Row < FixedRows()) {
    if (_Col < FColumnHeaders.Count())
      _Text = FColumnHeaders.Strings(_Col);
    if (OnGetColHead)
      OnGetColHead(this, _Col, _State, _Text, _HAlign, _VAlign, _Font, _Color);
    if (OnGetFixedCellData)
      OnGetFixedCellData(this, _Col, _Row, _State, _Text, _HAlign, _VAlign, _Font, _Color);
  } else if (_Col < FixedCols()) {
    if (OnGetRowHead)
      OnGetRowHead(this, _Row, _State, _Text, _HAlign, _VAlign, _Font, _Color);
    if (OnGetFixedCellData)
      OnGetFixedCellData(this, _Col, _Row, _State, _Text, _HAlign, _VAlign, _Font, _Color);
  } else if (OnGetNonfixedCellData) {
    OnGetNonfixedCellData(this, _Col - FixedCols(), _Row - FixedRows(), _State, _Text, _HAlign, _VAlign, _Font, _Color);
  }
  if (OnGetData)
    OnGetData(this, _Col, _Row, _State, _Text, _HAlign, _VAlign, _Font, _Color);
}

TRect TCustomjxVirtualStringGrid::GetCellRect(int _Col, int _Row) const { return CellRect(_Col, _Row); }

std::string TCustomjxVirtualStringGrid::GetCellText(int _Col, int _Row) {
  std::string text;
  TAlignment hAlign = taLeftJustify;
  TjxCellVertAlign vAlign = cvTop;
  TColor color = 0;
  TFont font;
  const TFlagScope notPainting(FPainting, false);
  QueryCellData(_Col, _Row, 0, text, hAlign, vAlign, font, color);
  return text;
}

void TCustomjxVirtualStringGrid::DrawCell(int _Col, int _Row, const TRect& _Rect, TGridDrawState _State) {
  TCanvas& canvas = Canvas();
  // Outside a paint the canvas has nothing to draw on.
  if (!canvas.Painter())
    return;
  if (OnDrawCell) {
    bool drawn = false;
    OnDrawCell(this, _Col, _Row, _Rect, _State, drawn);
    if (drawn)
      return;
  }
  // Copies, so that whatever the handlers change applies to this cell only.
  const TFont savedFont = canvas.Font();
  const TBrush savedBrush = canvas.Brush();
  const TPen savedPen = canvas.Pen();

  std::string text;
  TCellLook look{FCellHorzAlign, FCellVertAlign, canvas.Brush().Color(), _State};
  const TColor startColor = look.Color;
  QPainter* painter = canvas.Painter();
  QRect visible = ToQRect(_Rect);
  if (painter->hasClipping())
    visible &= painter->clipBoundingRect().toAlignedRect();
  // Measured only for a cell scrolled in part out of view, or given from within.
  const int scrolledAway = visible.left() - _Rect.Left - TextMargin;
  const auto columnWidth = [&] { return ColumnWidth(canvas.Font().ToQFont(), painter->device()); };
  {
    const int64_t viewColumn =
        scrolledAway <= 0 ? 0 : static_cast<int64_t>(scrolledAway / std::max<qreal>(columnWidth(), 1));
    FViewColumn = viewColumn / ShownColumnStep * ShownColumnStep;
    FTextColumn = 0;
    const int lineHeight = std::max(1, DefaultRowHeight());
    FViewLine = std::max(0, visible.top() - _Rect.Top) / lineHeight;
    FViewLineCount =
        std::max(1, (visible.bottom() + 1 - _Rect.Top + lineHeight - 1) / lineHeight - static_cast<int>(FViewLine));
    FWrapBreaks.clear();
    const TFlagScope painting(FPainting, true);
    QueryCellData(_Col, _Row, _State, text, look.HAlign, look.VAlign, canvas.Font(), look.Color);
  }
  if (!DefaultDrawing() || look.Color != startColor) {
    canvas.Brush().SetColor(look.Color);
    canvas.FillRect(_Rect);
  }
  // The cell has its background: the text goes over it without filling it again.
  canvas.Brush().SetStyle(TBrushStyle::bsClear);
  // A part from within a long text starts where its columns are.
  const int partLeft =
      FTextColumn == 0 ? 0 : static_cast<int>(std::lround(static_cast<qreal>(FTextColumn) * columnWidth()));
  if (FWrapBreaks.empty()) {
    const int extent = DrawCellText(_Col, _Row, _Rect, visible, text, look, partLeft, nullptr);
    if (OnTextDrawn)
      OnTextDrawn(this, _Col, _Row, partLeft + extent);
  } else {
    DrawWrapped(_Col, _Row, _Rect, visible, text, look);
  }

  canvas.Font() = savedFont;
  canvas.Brush() = savedBrush;
  canvas.Pen() = savedPen;
}

void TCustomjxVirtualStringGrid::DrawWrapped(int _Col, int _Row, const TRect& _Rect, const QRect& _Visible,
                                             const std::string& _Text, const TCellLook& _Look) {
  std::vector<TjxCellHighlight> highlights;
  if (OnGetHighlights && !_Visible.isEmpty())
    OnGetHighlights(this, _Col, _Row, _Text, Unbounded, highlights);
  const int lineHeight = std::max(1, DefaultRowHeight());
  std::vector<TjxCellHighlight> pieceHighlights;
  int extent = 0;
  for (size_t i = 0; i < FWrapBreaks.size(); ++i) {
    const size_t from = std::min(FWrapBreaks[i], _Text.size());
    const size_t to = i + 1 < FWrapBreaks.size() ? std::min(FWrapBreaks[i + 1], _Text.size()) : _Text.size();
    TRect rect = _Rect;
    rect.Top = _Rect.Top + static_cast<int>((FWrapFirst + static_cast<int64_t>(i)) * lineHeight);
    rect.Bottom = rect.Top + lineHeight;
    if (rect.Bottom <= _Visible.top() || rect.Top > _Visible.bottom() || to < from)
      continue;
    // Each visual line is drawn as a cell of its own, with the highlights that reach into it.
    pieceHighlights.clear();
    for (const TjxCellHighlight& highlight : highlights) {
      const int64_t start = std::max<int64_t>(highlight.Start, int64_t(from));
      const int64_t end = std::min<int64_t>(highlight.Start + highlight.Length, int64_t(to));
      if (end > start)
        pieceHighlights.push_back({start - int64_t(from), end - start, highlight.Color, highlight.TextColor});
    }
    const QRect visible = _Visible & ToQRect(rect);
    extent = std::max(
        extent, DrawCellText(_Col, _Row, rect, visible, _Text.substr(from, to - from), _Look, 0, &pieceHighlights));
  }
  // A visual line of TABs may be wider than the others.
  if (OnTextDrawn)
    OnTextDrawn(this, _Col, _Row, extent);
}

int TCustomjxVirtualStringGrid::DrawCellText(int _Col, int _Row, const TRect& _Rect, const QRect& _Visible,
                                             const std::string& _Text, const TCellLook& _Look, int _PartLeft,
                                             const std::vector<TjxCellHighlight>* _Highlights) {
  TCanvas& canvas = Canvas();
  QPainter* painter = canvas.Painter();
  const TAlignment hAlign = _Look.HAlign;
  // Only the part of a long text that can show is decoded and measured.
  const TShownCell shown = ShownCell(_Col, _Row, _Text, hAlign, _Highlights == nullptr);
  const int textHeight = canvas.TextHeight(QStringLiteral("Mg"));
  const int textWidth = ShownWidth(canvas, shown.Text);
  int x = _Rect.Left + TextMargin + _PartLeft;
  if (hAlign == taRightJustify)
    x = _Rect.Right - TextMargin - textWidth;
  else if (hAlign == taCenter)
    x = _Rect.Left + (_Rect.Right - _Rect.Left - textWidth) / 2;
  int y = _Rect.Top + (_Rect.Bottom - _Rect.Top - textHeight) / 2;
  if (_Look.VAlign == cvTop)
    y = _Rect.Top + 2;
  // A cell of many lines keeps a text at its top in view while the cell shows (a row taller
  // than the view, scrolled by pixels).
  if (_Look.VAlign == cvTop && _Rect.Bottom - _Rect.Top > 2 * DefaultRowHeight() && _Row >= FixedRows()) {
    int fixedRows = 0;
    for (int row = 0; row < FixedRows(); ++row)
      fixedRows += RowHeights(row) + GridLineWidth();
    y = std::min(std::max(_Rect.Top, fixedRows), _Rect.Bottom - textHeight - 2) + 2;
  } else if (_Look.VAlign == cvBottom)
    y = _Rect.Bottom - 2 - textHeight;

  // Of a long text only the start that reaches into what the paint can change is laid out and
  // drawn: a screen of long lines costs what it shows.
  const QRect& visible = _Visible;
  const TPlainGlyphs& plain = PlainGlyphsFor(canvas.Font().ToQFont(), painter->device());
  std::optional<TTextPlaces> places;
  const auto placesOf = [&]() -> const TTextPlaces& {
    if (!places)
      places.emplace(shown.Text, canvas.Font().ToQFont(), painter->device(), visible.right() + 1 - x, plain);
    return *places;
  };
  const bool longText = shown.Text.size() > LongShownText;
  // Text the font draws glyph after glyph is placed at once, without a layout.
  const bool plainText = !longText && plain.Usable() && TPlainGlyphs::Covers(shown.Text, 0, shown.Text.size());
  std::vector<TjxCellHighlight>& highlights = FHighlights;
  highlights.clear();
  if (_Highlights)
    highlights = *_Highlights;
  else if (OnGetHighlights && !visible.isEmpty())
    OnGetHighlights(this, _Col, _Row, _Text, longText ? HighlightReach(_Text, hAlign, placesOf()) : Unbounded,
                    highlights);
  const bool laidOut = longText || plainText || !highlights.empty();
  if (laidOut && (placesOf().Exact() || !highlights.empty())) {
    painter->save();
    painter->setClipRect(visible, Qt::IntersectClip);
    if (canvas.Brush().Style() == TBrushStyle::bsSolid)
      painter->fillRect(ToQRect(_Rect), canvas.ToQColor(canvas.Brush().Color()));
    if (!highlights.empty()) {
      DrawHighlights(canvas, highlights, _Rect, visible, x, y, _Text, ShownPartFor(hAlign), shown.Text, *places, plain);
    } else {
      // The glyphs the places come from.
      painter->setPen(canvas.ToQColor(canvas.Font().Color()));
      places->Draw(painter, x, y + canvas.TextAscent(), 0, places->Drawn());
    }
    painter->restore();
  } else {
    canvas.TextRect(_Rect, x, y, laidOut ? shown.Text.left(placesOf().Drawn()) : shown.Text);
  }
  // A selected row keeps the selection's text colour, and highlights their own colours.
  if (!shown.Marks.empty() && highlights.empty() && !(_Look.State & gdSelected) && !visible.isEmpty())
    DrawMarksDimmed(canvas, shown.Text, shown.Marks, placesOf(), visible, x, y, _Look.Color);
  if (!shown.Note.isEmpty()) {
    const TFont font = canvas.Font();
    canvas.Brush().SetStyle(TBrushStyle::bsClear);
    if (!(_Look.State & gdSelected))
      canvas.Font().SetColor(clGrayText);
    canvas.TextRect(_Rect, x + textWidth, y, NoteGap + shown.Note);
    canvas.Font() = font;
  }
  // Measuring a long text is no cheaper than placing it: only for a handler that asks.
  return OnTextDrawn ? ExtentOf(canvas, shown) : 0;
}

TCustomjxVirtualStringGrid::TShownCell
TCustomjxVirtualStringGrid::ShownCell(int _Col, int _Row, const std::string& _Text, TAlignment _HAlign, bool _Noted) {
  const TShownPart part = ShownPartFor(_HAlign);
  TShownCell shown;
  shown.Text = ShownText(_Text, part, shown.Marks);
  const std::string_view drawn = ShownBytes(_Text, part);
  if (_Noted && part == TShownPart::spStart && drawn.size() < _Text.size() && OnGetCutNote) {
    std::string note;
    OnGetCutNote(this, _Col, _Row, drawn, note);
    shown.Note = QString::fromLocal8Bit(note.data(), static_cast<qsizetype>(note.size()));
  }
  return shown;
}

qreal TCustomjxVirtualStringGrid::ColumnWidth(const QFont& _Font, QPaintDevice* _Device) {
  const int dpi = _Device ? _Device->logicalDpiX() : 0;
  // A scrolled view asks for every cell it paints.
  if (FColumnWidth < 0 || dpi != FColumnDpi || _Font != FColumnFont) {
    FColumnWidth = _Device ? QFontMetricsF(_Font, _Device).horizontalAdvance(QLatin1Char('0'))
                           : QFontMetricsF(_Font).horizontalAdvance(QLatin1Char('0'));
    FColumnFont = _Font;
    FColumnDpi = dpi;
  }
  return FColumnWidth;
}

int64_t TCustomjxVirtualStringGrid::ColumnsExtent(int64_t _Columns) {
  const qreal width = ColumnWidth(Font().ToQFont(), nullptr);
  return 2 * TextMargin + static_cast<int64_t>(std::ceil(static_cast<qreal>(std::max<int64_t>(_Columns, 0)) * width));
}

int64_t TCustomjxVirtualStringGrid::ColumnLeft(int64_t _Column) { return ColumnsExtent(_Column) - TextMargin; }

int TCustomjxVirtualStringGrid::ExtentOf(const TCanvas& _Canvas, const TShownCell& _Shown) {
  const int note = _Shown.Note.isEmpty() ? 0 : _Canvas.TextWidth(NoteGap + _Shown.Note);
  return 2 * TextMargin + ShownWidth(_Canvas, _Shown.Text) + note;
}

const TPlainGlyphs& TCustomjxVirtualStringGrid::PlainGlyphsFor(const QFont& _Font, QPaintDevice* _Device) {
  const int dpi = _Device ? _Device->logicalDpiX() : 0;
  const auto known = std::find_if(FPlainGlyphs.begin(), FPlainGlyphs.end(), [&](const TPlainGlyphsFor& _Entry) {
    return _Entry.Glyphs && _Entry.Dpi == dpi && _Entry.Font == _Font;
  });
  if (known != FPlainGlyphs.end())
    return *known->Glyphs;
  // Paints and measures outside them (no device) take turns: one entry each.
  std::rotate(FPlainGlyphs.rbegin(), FPlainGlyphs.rbegin() + 1, FPlainGlyphs.rend());
  FPlainGlyphs.front() = {_Font, dpi, std::make_unique<TPlainGlyphs>(_Font, _Device)};
  return *FPlainGlyphs.front().Glyphs;
}

int TCustomjxVirtualStringGrid::ShownWidth(const TCanvas& _Canvas, const QString& _Text) {
  const QFont& font = _Canvas.Font().ToQFont();
  QPaintDevice* device = _Canvas.Painter() ? _Canvas.Painter()->device() : nullptr;
  const TPlainGlyphs& plain = PlainGlyphsFor(font, device);
  if (const qreal width = plain.Usable() ? plain.Width(_Text) : -1; width >= 0)
    return qRound(width);
  if (_Text.size() < MinRememberedWidth)
    return _Canvas.TextWidth(_Text);
  const int dpi = device ? device->logicalDpiX() : 0;
  if (font != FWidthFont || dpi != FWidthDpi || FWidths.size() >= MaxRememberedWidths) {
    FWidths.clear();
    FWidthFont = font;
    FWidthDpi = dpi;
  }
  const auto known = FWidths.constFind(_Text);
  if (known != FWidths.constEnd())
    return *known;
  const int width = _Canvas.TextWidth(_Text);
  FWidths.insert(_Text, width);
  return width;
}

int TCustomjxVirtualStringGrid::TextExtent(int _Col, int _Row) {
  std::string text;
  TAlignment hAlign = FCellHorzAlign;
  TjxCellVertAlign vAlign = FCellVertAlign;
  TColor color = Color();
  TCanvas measure;
  measure.Font() = Font();
  {
    FViewColumn = 0;
    FTextColumn = 0;
    const TFlagScope painting(FPainting, true);
    QueryCellData(_Col, _Row, 0, text, hAlign, vAlign, measure.Font(), color);
  }
  return ExtentOf(measure, ShownCell(_Col, _Row, text, hAlign));
}

int64_t TCustomjxVirtualStringGrid::TextOffsetAt(int _Col, int _Row, int _X, int64_t& _TextColumn) {
  _TextColumn = 0;
  const TRect rect = CellRect(_Col, _Row);
  if (rect.Right <= rect.Left)
    return 0;
  std::string text;
  TAlignment hAlign = FCellHorzAlign;
  TjxCellVertAlign vAlign = FCellVertAlign;
  TColor color = Color();
  TFont font = Font();
  const qreal columnWidth = ColumnWidth(font.ToQFont(), viewport());
  {
    // Asked as the paint of the view as it is asks: the same part of a long text.
    int fixedWidth = 0;
    for (int col = 0; col < FixedCols(); ++col)
      fixedWidth += ColWidths(col) + GridLineWidth();
    const int visibleLeft = std::max(rect.Left, fixedWidth);
    FViewColumn =
        static_cast<int64_t>(std::max(0, visibleLeft - rect.Left - TextMargin) / std::max<qreal>(columnWidth, 1)) /
        ShownColumnStep * ShownColumnStep;
    FTextColumn = 0;
    const TFlagScope painting(FPainting, true);
    QueryCellData(_Col, _Row, 0, text, hAlign, vAlign, font, color);
  }
  _TextColumn = FTextColumn;
  if (hAlign != taLeftJustify)
    return 0;
  const qreal x = _X - rect.Left - TextMargin - static_cast<qreal>(FTextColumn) * columnWidth;
  if (x <= 0)
    return 0;
  // Each character's start in the shown text, and the byte it comes from.
  std::vector<size_t> starts;
  const std::string_view drawn = ShownBytes(text, TShownPart::spStart);
  for (size_t at = 0; at < drawn.size(); at += Utf8SequenceLength(drawn, at))
    starts.push_back(at);
  starts.push_back(drawn.size());
  std::vector<qsizetype> positions;
  const QString shown = ShownText(drawn, TShownPart::spStart, starts, positions);
  const TTextPlaces places(shown, font.ToQFont(), viewport(), x + columnWidth,
                           PlainGlyphsFor(font.ToQFont(), viewport()));
  for (size_t i = 0; i + 1 < starts.size(); ++i)
    if (x < (places.X(positions[i]) + places.X(positions[i + 1])) / 2)
      return static_cast<int64_t>(starts[i]);
  return static_cast<int64_t>(drawn.size());
}

bool TCustomjxVirtualStringGrid::SelectCell(int _Col, int _Row) {
  bool canSelect = true;
  if (OnSelectCell)
    OnSelectCell(this, _Col, _Row, canSelect);
  return canSelect;
}

void TCustomjxVirtualStringGrid::TopLeftChanged() {
  TCustomGrid::TopLeftChanged();
  if (OnTopLeftChanged)
    OnTopLeftChanged(this);
}

// --- Editing ----------------------------------------------------------------------------------

std::string TCustomjxVirtualStringGrid::GetEditText(int _Col, int _Row) {
  if (!OnGetEditText)
    return GetCellText(_Col, _Row);
  std::string value;
  OnGetEditText(this, _Col, _Row, value);
  return value;
}

void TCustomjxVirtualStringGrid::SetEditText(int _Col, int _Row, const std::string& _Value) {
  if (OnSetEditText)
    OnSetEditText(this, _Col, _Row, _Value);
}

std::string TCustomjxVirtualStringGrid::GetEditMask(int _Col, int _Row) {
  std::string mask;
  if (OnGetEditMask)
    OnGetEditMask(this, _Col, _Row, mask);
  return mask;
}

bool TCustomjxVirtualStringGrid::CanEditModify() {
  bool canModify = TCustomGrid::CanEditModify();
  if (OnCanEditModify)
    OnCanEditModify(this, Col(), Row(), canModify);
  return canModify;
}

bool TCustomjxVirtualStringGrid::CanEditShow() {
  bool canShow = TCustomGrid::CanEditShow();
  if (OnCanEditShow)
    OnCanEditShow(this, Col(), Row(), canShow);
  return canShow;
}

bool TCustomjxVirtualStringGrid::CanEditAcceptKey(char _Key) {
  bool accept = true;
  if (OnCanEditAcceptKey)
    OnCanEditAcceptKey(this, _Key, accept);
  return accept;
}

// --- Keys ---------------------------------------------------------------------------------------

void TCustomjxVirtualStringGrid::KeyDown(int& _Key, TShiftState _Shift) {
  if (!CanGridAcceptKey(_Key, _Shift))
    _Key = 0;
  if (_Key == Qt::Key_Tab && (_Shift & ~ssShift) == 0) {
    TabWalk((_Shift & ssShift) != 0);
    return;
  }
  TCustomGrid::KeyDown(_Key, _Shift);
}

void TCustomjxVirtualStringGrid::TabWalk(bool _Backward) {
  int col = Col();
  int row = Row();
  do {
    if (_Backward) {
      if (--col < FixedCols()) {
        col = ColCount() - 1;
        if (--row < FixedRows())
          row = RowCount() - 1;
      }
      _Backward = false;
    } else if (++col >= ColCount()) {
      col = FixedCols();
      if (++row >= RowCount())
        row = DoInsertRow(row) ? RowCount() : FixedRows();
    }
  } while (!TabStops(col) && col != Col());

  TGridCoord max = MaxTopLeft(TGridCoord{ColCount() - 1, RowCount() - 1});
  int left = std::max(std::min(LeftCol(), max.X), FixedCols());
  int top = std::max(std::min(TopRow(), max.Y), FixedRows());
  if (left != LeftCol())
    SetLeftCol(left);
  if (top != TopRow())
    SetTopRow(top);

  col = std::max(std::min(col, ColCount() - 1), FixedCols());
  row = std::max(std::min(row, RowCount() - 1), FixedRows());
  if (col != Col())
    SetCol(col);
  if (row != Row())
    SetRow(row);
}

bool TCustomjxVirtualStringGrid::DoInsertRow(int _Row) {
  bool inserted = false;
  if (OnInsertRow)
    OnInsertRow(this, _Row, inserted);
  return inserted;
}

// --- Clipboard and selection ---------------------------------------------------------------------

void TCustomjxVirtualStringGrid::CopyToClipboard() {
  bool done = false;
  if (OnCopyToClipboard)
    OnCopyToClipboard(this, done);
  if (done)
    return;
  const TGridRect selection = Selection();
  std::string text;
  for (int64_t r = selection.Top; r <= selection.Bottom; ++r) {
    std::string line;
    for (int64_t c = selection.Left; c <= selection.Right; ++c) {
      if (!line.empty())
        line += '\t';
      line += GetCellText(static_cast<int>(c), static_cast<int>(r));
    }
    text += line;
    text += "\r\n";
  }
  Clipboard().SetAsText(text);
}

void TCustomjxVirtualStringGrid::PasteFromClipboard() {
  if (OnPasteFromClipboard)
    OnPasteFromClipboard(this);
}

void TCustomjxVirtualStringGrid::SelectAll() {
  SetSelection(TGridRect{FixedCols(), FixedRows(), ColCount() - 1, RowCount() - 1});
}
