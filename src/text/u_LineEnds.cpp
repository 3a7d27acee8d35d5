// Line ends in bytes and in a file: the unit-wise look that UTF-16 needs, which for bytes is a
// plain find.
#include "text/u_LineEnds.h"

#include "u_jxFile.h"

size_t FindLineEnd(std::string_view _Bytes, TCodeUnit _Unit) {
  if (_Unit == TCodeUnit::Byte)
    return _Bytes.find(LF);
  for (size_t i = 0; i + 2 <= _Bytes.size(); i += 2)
    if (IsLineEnd(_Bytes.data() + i, _Unit))
      return i;
  return std::string_view::npos;
}

size_t LineTextBytes(std::string_view _Bytes, TCodeUnit _Unit) {
  const size_t lf = FindLineEnd(_Bytes, _Unit);
  if (lf == std::string_view::npos)
    return _Bytes.size();
  const auto width = static_cast<size_t>(CodeUnitBytes(_Unit));
  return lf >= width && IsAsciiUnit(_Bytes.data() + lf - width, _Unit, CR) ? lf - width : lf;
}

bool IsLfBefore(TjxFile& _Text, int64_t _Offset, TCodeUnit _Unit) {
  const int64_t width = CodeUnitBytes(_Unit);
  if (_Offset < width || _Offset % width != 0)
    return false;
  char unit[2] = {};
  _Text.SetPosition(_Offset - width);
  return _Text.Read(unit, static_cast<int32_t>(width)) == width && IsLineEnd(unit, _Unit);
}
