// Shown text: bounded decoding of cell bytes.
#include "gui/GridText.h"

namespace gui {
namespace {

constexpr int kTabWidth = 8;

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

/// Moves a cut position forward past the continuation bytes of a character (at most three).
size_t ForwardToCharStart(std::string_view bytes, size_t pos) {
  for (int i = 0; i < 3 && pos < bytes.size() && IsContinuationByte(bytes[pos]); ++i)
    ++pos;
  return pos;
}

/// Moves an end position back so that it does not split a character.
size_t BackToCharStart(std::string_view bytes, size_t end) {
  size_t pos = end;
  for (int i = 0; i < 3 && pos > 0 && pos < bytes.size() && IsContinuationByte(bytes[pos]); ++i)
    --pos;
  return pos < bytes.size() && IsContinuationByte(bytes[pos]) ? end : pos;
}

std::string_view Window(std::string_view bytes, TShownPart part) {
  if (bytes.size() <= kMaxShownBytes)
    return bytes;
  size_t start = 0;
  switch (part) {
  case TShownPart::spStart: start = 0; break;
  case TShownPart::spMiddle: start = (bytes.size() - kMaxShownBytes) / 2; break;
  case TShownPart::spEnd: start = bytes.size() - kMaxShownBytes; break;
  }
  size_t end = start + kMaxShownBytes;
  start = ForwardToCharStart(bytes, start);
  end = BackToCharStart(bytes, end);
  return bytes.substr(start, end > start ? end - start : 0);
}

bool NeedsMapping(const QString& text) {
  for (QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F)
      return true;
  return false;
}

} // namespace

QString ShownText(std::string_view Bytes, TShownPart Part) {
  std::string_view window = Window(Bytes, Part);
  QString decoded = QString::fromLocal8Bit(window.data(), static_cast<qsizetype>(window.size()));
  if (!NeedsMapping(decoded))
    return decoded;
  QString shown;
  shown.reserve(decoded.size() + 16);
  for (QChar c : decoded) {
    char16_t code = c.unicode();
    if (code == '\t')
      shown.append(QString(kTabWidth - shown.size() % kTabWidth, QLatin1Char(' ')));
    else if (code < 0x20)
      shown.append(QChar(static_cast<char16_t>(0x2400 + code)));
    else if (code == 0x7F)
      shown.append(QChar(static_cast<char16_t>(0x2421)));
    else
      shown.append(c);
  }
  return shown;
}

} // namespace gui
