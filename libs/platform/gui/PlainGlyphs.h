// Placing printable ASCII text without shaping it: for a font that shapes such text one glyph a
// character, each at the one before's advance (no ligature, no kerning), a table of its 95 glyphs
// places a line at the cost of a loop, where laying it out costs far more than drawing it.
#pragma once

#include <array>
#include <vector>

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QString>

class QPaintDevice;
class QTextLayout;
class QTextLine;

namespace gui {

/// Lays `_Layout`'s text out as one line that never wraps; the line is invalid when the text
/// cannot be laid out.
QTextLine LayOutOneLine(QTextLayout& _Layout);

class TPlainGlyphs {
public:
  /// Probes `_Font` on `_Device` once: Usable only when a layout of text that many fonts join or
  /// kern (ligatures such as "fi" or "->", pairs such as "AV") places every glyph where the
  /// table does.
  TPlainGlyphs(const QFont& _Font, QPaintDevice* _Device);

  bool Usable() const { return FUsable; }
  /// True when the characters [_From, _To) of `_Text` are all printable ASCII (space to '~').
  static bool Covers(const QString& _Text, qsizetype _From, qsizetype _To);
  /// How many characters from the start of `_Text` hold every one that starts within `_Reach`
  /// pixels of it; -1 when one of them is not printable ASCII. Only when Usable.
  qsizetype Reaching(const QString& _Text, qreal _Reach) const;
  /// The width of `_Text`, or -1 when it is not all printable ASCII; only when Usable.
  qreal Width(const QString& _Text) const;
  /// The glyphs of the first `_Count` characters of `_Text` as one run on the baseline `_Ascent`
  /// below its top, and in `_Xs` where each character starts with its end last, as a layout
  /// gives them; only when Usable and Covers.
  QGlyphRun Run(const QString& _Text, qsizetype _Count, std::vector<qreal>& _Xs) const;
  qreal Ascent() const { return FAscent; }

private:
  static constexpr char16_t First = 0x20;
  static constexpr char16_t Last = 0x7E;
  static constexpr size_t Glyphs = Last - First + 1;

  bool Probe(const QFont& _Font, QPaintDevice* _Device) const;

  QRawFont FRawFont;
  std::array<quint32, Glyphs> FIndexes{};
  std::array<qreal, Glyphs> FAdvances{};
  qreal FAscent = 0;
  bool FUsable = false;
};

} // namespace gui
