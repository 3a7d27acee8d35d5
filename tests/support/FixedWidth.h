// Whether a font sets text in columns, judged by its glyphs rather than by the pitch the font
// declares: fontconfig's "monospace" may be a font (Noto Sans Mono, say) that declares no spacing
// although every glyph advances alike, and QFontInfo::fixedPitch() then says false.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QLatin1Char>
#include <gtest/gtest.h>

namespace vandrel_test {

/// Success when a narrow, a wide, a middling, a punctuation and a digit glyph of `_Font` all
/// advance by the same width; the failure lists each advance and the font.
inline testing::AssertionResult AdvancesAlike(const QFont& _Font) {
  const QFontMetricsF metrics(_Font);
  const qreal first = metrics.horizontalAdvance(QLatin1Char('i'));
  bool alike = first > 0;
  testing::Message advances;
  for (const char glyph : {'i', 'W', 'm', '.', '0', '_'}) {
    const qreal advance = metrics.horizontalAdvance(QLatin1Char(glyph));
    alike = alike && advance == first;
    advances << " " << glyph << "=" << advance;
  }
  if (alike)
    return testing::AssertionSuccess();
  return testing::AssertionFailure() << _Font.toString().toStdString() << " advances unlike:" << advances;
}

} // namespace vandrel_test
