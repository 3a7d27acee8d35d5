// Shown text: bounded decoding of cell bytes.
#include "gui/GridText.h"

namespace gui {
namespace {

constexpr int TabWidth = 8;

bool IsContinuationByte(char _Char) { return (static_cast<unsigned char>(_Char) & 0xC0) == 0x80; }

/// Moves a cut position forward past the continuation bytes of a character (at most three).
size_t ForwardToCharStart(std::string_view _Bytes, size_t _Pos) {
  for (int i = 0; i < 3 && _Pos < _Bytes.size() && IsContinuationByte(_Bytes[_Pos]); ++i)
    ++_Pos;
  return _Pos;
}

/// Moves an end position back so that it does not split a character.
size_t BackToCharStart(std::string_view _Bytes, size_t _End) {
  size_t pos = _End;
  for (int i = 0; i < 3 && pos > 0 && pos < _Bytes.size() && IsContinuationByte(_Bytes[pos]); ++i)
    --pos;
  return pos < _Bytes.size() && IsContinuationByte(_Bytes[pos]) ? _End : pos;
}

} // namespace

std::string_view ShownBytes(std::string_view _Bytes, TShownPart _Part) {
  if (_Bytes.size() <= MaxShownBytes)
    return _Bytes;
  size_t start = 0;
  switch (_Part) {
  case TShownPart::spStart:
    start = 0;
    break;
  case TShownPart::spMiddle:
    start = (_Bytes.size() - MaxShownBytes) / 2;
    break;
  case TShownPart::spEnd:
    start = _Bytes.size() - MaxShownBytes;
    break;
  }
  size_t end = start + MaxShownBytes;
  start = ForwardToCharStart(_Bytes, start);
  end = BackToCharStart(_Bytes, end);
  return _Bytes.substr(start, end > start ? end - start : 0);
}

namespace {

bool NeedsMapping(const QString& _Text) {
  for (QChar c : _Text)
    if (c.unicode() < 0x20 || c.unicode() == 0x7F)
      return true;
  return false;
}

} // namespace

QString ShownText(std::string_view _Bytes, TShownPart _Part) {
  std::string_view window = ShownBytes(_Bytes, _Part);
  QString decoded = QString::fromLocal8Bit(window.data(), static_cast<qsizetype>(window.size()));
  if (!NeedsMapping(decoded))
    return decoded;
  QString shown;
  shown.reserve(decoded.size() + 16);
  for (QChar c : decoded) {
    char16_t code = c.unicode();
    if (code == '\t')
      shown.append(QString(TabWidth - shown.size() % TabWidth, QLatin1Char(' ')));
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
