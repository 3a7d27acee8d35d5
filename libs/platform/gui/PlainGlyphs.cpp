// Placing printable ASCII text without shaping it.
#include "gui/PlainGlyphs.h"

#include <cmath>

#include <QTextLayout>

namespace gui {
namespace {

// Text that a font with ligatures or kerning shapes otherwise than glyph after glyph: the Latin
// ligatures, the programming ones, and kerning pairs.
const QString ProbeText = QStringLiteral("fi ffi fl ff -> => == != <= >= :: // /* ** ... www <!-- |> ~> "
                                         "AV AW Ta Te To Tr Ty VA Va WA We Yo LT LV P. r. y, f\" 'A 0123456789 "
                                         "!#$%&()*+,-.:;?@[\\]^_`{|}");

// The largest difference in pixels, 0.015625, at which Probe still takes two positions as equal.
// Table positions are running sums of floating-point advances, so an exact comparison could turn
// down a font that places its glyphs alike.
constexpr qreal Tolerance = 1.0 / 64;

} // namespace

QTextLine LayOutOneLine(QTextLayout& _Layout) {
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  _Layout.setTextOption(option);
  _Layout.beginLayout();
  QTextLine line = _Layout.createLine();
  _Layout.endLayout();
  return line;
}

// Fills the tables, then lets Probe decide. Every early return leaves FUsable false, which tells
// the caller to keep to an ordinary layout.
TPlainGlyphs::TPlainGlyphs(const QFont& _Font, QPaintDevice* _Device) {
  QTextLayout layout(QString(QChar(u'x')), _Font, _Device);
  const QTextLine line = LayOutOneLine(layout);
  const QList<QGlyphRun> runs = layout.glyphRuns();
  if (!line.isValid() || runs.size() != 1)
    return;
  // The font the layout itself draws with, at the device's resolution.
  FRawFont = runs.front().rawFont();
  FAscent = line.ascent();
  QString all;
  for (char16_t c = First; c <= Last; ++c)
    all.append(QChar(c));
  const QList<quint32> indexes = FRawFont.glyphIndexesForString(all);
  const QList<QPointF> advances = FRawFont.advancesForGlyphIndexes(indexes);
  // One glyph for each character from 0x20 to 0x7E, 95 in all; any other count could not be
  // indexed by character.
  if (indexes.size() != static_cast<qsizetype>(Glyphs) || advances.size() != indexes.size())
    return;
  for (size_t i = 0; i < Glyphs; ++i) {
    // Glyph 0 is the font's missing glyph. A layout would take that character from another font,
    // which a table tied to one FRawFont cannot express.
    if (indexes[static_cast<qsizetype>(i)] == 0)
      return;
    FIndexes[i] = indexes[static_cast<qsizetype>(i)];
    FAdvances[i] = advances[static_cast<qsizetype>(i)].x();
  }
  // Has to come last: Probe calls Run, which reads FRawFont, FAscent and both tables.
  FUsable = Probe(_Font, _Device);
}

bool TPlainGlyphs::Probe(const QFont& _Font, QPaintDevice* _Device) const {
  QTextLayout layout(ProbeText, _Font, _Device);
  QTextLine line = LayOutOneLine(layout);
  const QList<QGlyphRun> runs = layout.glyphRuns();
  if (!line.isValid() || runs.size() != 1 || std::abs(line.ascent() - FAscent) > Tolerance)
    return false;
  const QGlyphRun& laidOut = runs.front();
  // A ligature joins characters, so a font that forms one yields fewer glyphs than the text has
  // characters.
  if (laidOut.rawFont() != FRawFont || laidOut.glyphIndexes().size() != ProbeText.size())
    return false;
  std::vector<qreal> xs;
  const QGlyphRun placed = Run(ProbeText, ProbeText.size(), xs);
  int end = static_cast<int>(ProbeText.size());
  // Compares the end of the text as well, since the glyph positions below show only where each
  // glyph starts and would miss a differing last advance.
  if (std::abs(line.cursorToX(&end) - xs.back()) > Tolerance)
    return false;
  for (qsizetype i = 0; i < ProbeText.size(); ++i)
    if (laidOut.glyphIndexes()[i] != placed.glyphIndexes()[i] ||
        std::abs(laidOut.positions()[i].x() - placed.positions()[i].x()) > Tolerance ||
        std::abs(laidOut.positions()[i].y() - placed.positions()[i].y()) > Tolerance)
      return false;
  return true;
}

// An empty range gives true. The range is not checked against the text, so it must lie within it.
bool TPlainGlyphs::Covers(const QString& _Text, qsizetype _From, qsizetype _To) {
  const QChar* chars = _Text.constData();
  for (qsizetype i = _From; i < _To; ++i)
    if (chars[i].unicode() < First || chars[i].unicode() > Last)
      return false;
  return true;
}

qsizetype TPlainGlyphs::Reaching(const QString& _Text, qreal _Reach) const {
  const QChar* chars = _Text.constData();
  qreal x = 0;
  for (qsizetype i = 0; i < _Text.size(); ++i) {
    // Tested before the character is read, so characters beyond the reach are never looked at and
    // cannot cause -1. With advances of 8 and a reach of 20, starts are 0, 8, 16 and 24, and the
    // result is 3.
    if (x > _Reach)
      return i;
    const char16_t c = chars[i].unicode();
    if (c < First || c > Last)
      return -1;
    x += FAdvances[c - First];
  }
  return _Text.size();
}

qreal TPlainGlyphs::Width(const QString& _Text) const {
  qreal width = 0;
  for (const QChar c : _Text) {
    if (c.unicode() < First || c.unicode() > Last)
      return -1;
    width += FAdvances[c.unicode() - First];
  }
  return width;
}

QGlyphRun TPlainGlyphs::Run(const QString& _Text, qsizetype _Count, std::vector<qreal>& _Xs) const {
  QList<quint32> indexes(_Count);
  QList<QPointF> positions(_Count);
  _Xs.resize(static_cast<size_t>(_Count) + 1);
  const QChar* chars = _Text.constData();
  qreal x = 0;
  for (qsizetype i = 0; i < _Count; ++i) {
    // The character is not checked here; outside First to Last this would index beyond the tables,
    // hence the need for Covers beforehand.
    const size_t glyph = chars[i].unicode() - First;
    indexes[i] = FIndexes[glyph];
    positions[i] = QPointF(x, FAscent);
    _Xs[static_cast<size_t>(i)] = x;
    x += FAdvances[glyph];
  }
  // The extra last entry is the end of the text: advances of 8 and 5 give 0, 8, 13.
  _Xs[static_cast<size_t>(_Count)] = x;
  QGlyphRun run;
  run.setRawFont(FRawFont);
  run.setGlyphIndexes(indexes);
  run.setPositions(positions);
  return run;
}

} // namespace gui
