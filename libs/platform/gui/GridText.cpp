// Shown text: bounded decoding of cell bytes.
#include "gui/GridText.h"

#include <algorithm>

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

QString Decoded(std::string_view _Bytes) {
  return QString::fromLocal8Bit(_Bytes.data(), static_cast<qsizetype>(_Bytes.size()));
}

// Adds the shown character at `_At` to the marks, joining it to a run that ends there.
void AddMark(std::vector<TShownRun>* _Marks, qsizetype _At) {
  if (!_Marks)
    return;
  if (!_Marks->empty() && _Marks->back().Start + _Marks->back().Length == _At)
    ++_Marks->back().Length;
  else
    _Marks->push_back({_At, 1});
}

// The text drawn for `_Decoded`, in `_ShownAt` the index in it of each index of `_Decoded` in
// `_At` (ascending), and in `_Marks` (if given) the runs of control pictures it drew.
QString Shown(const QString& _Decoded, const std::vector<qsizetype>& _At, std::vector<qsizetype>& _ShownAt,
              std::vector<TShownRun>* _Marks = nullptr) {
  _ShownAt.clear();
  if (_Marks)
    _Marks->clear();
  if (!NeedsMapping(_Decoded)) {
    _ShownAt = _At;
    return _Decoded;
  }
  QString shown;
  shown.reserve(_Decoded.size() + 16);
  size_t next = 0;
  for (qsizetype i = 0; i < _Decoded.size(); ++i) {
    for (; next < _At.size() && _At[next] <= i; ++next)
      _ShownAt.push_back(shown.size());
    const char16_t code = _Decoded[i].unicode();
    if (code == '\t')
      shown.append(QString(TabWidth - shown.size() % TabWidth, QLatin1Char(' ')));
    else if (code < 0x20 || code == 0x7F) {
      AddMark(_Marks, shown.size());
      shown.append(QChar(static_cast<char16_t>(code == 0x7F ? 0x2421 : 0x2400 + code)));
    } else
      shown.append(_Decoded[i]);
  }
  for (; next < _At.size(); ++next)
    _ShownAt.push_back(shown.size());
  return shown;
}

} // namespace

QString ShownText(std::string_view _Bytes, TShownPart _Part) {
  std::vector<qsizetype> none;
  return Shown(Decoded(ShownBytes(_Bytes, _Part)), {}, none);
}

QString ShownText(std::string_view _Bytes, TShownPart _Part, std::vector<TShownRun>& _Marks) {
  std::vector<qsizetype> none;
  return Shown(Decoded(ShownBytes(_Bytes, _Part)), {}, none, &_Marks);
}

QString ShownText(std::string_view _Bytes, TShownPart _Part, const std::vector<size_t>& _Offsets,
                  std::vector<qsizetype>& _Positions) {
  const std::string_view window = ShownBytes(_Bytes, _Part);
  const auto start = static_cast<size_t>(window.data() - _Bytes.data());
  // Decoded piece by piece between the offsets, so that each one's place in the text is known;
  // in the ASCII start, which every charset reads a byte to a character, in one piece.
  const auto nonAscii = std::find_if(window.begin(), window.end(), [](char _Byte) { return (_Byte & 0x80) != 0; });
  const auto ascii = static_cast<size_t>(nonAscii - window.begin());
  QString decoded;
  std::vector<qsizetype> at;
  at.reserve(_Offsets.size());
  size_t done = 0;
  for (const size_t offset : _Offsets) {
    const size_t end = std::clamp(offset, start, start + window.size()) - start;
    if (end <= ascii) {
      at.push_back(static_cast<qsizetype>(end));
      continue;
    }
    if (done < ascii) {
      decoded = Decoded(window.substr(0, ascii));
      done = ascii;
    }
    if (end > done) {
      decoded += Decoded(window.substr(done, end - done));
      done = end;
    }
    at.push_back(decoded.size());
  }
  decoded += Decoded(window.substr(done));
  return Shown(decoded, at, _Positions);
}

} // namespace gui
