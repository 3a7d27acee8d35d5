// The plain reference for a literal's matches.
#include "LiteralReference.h"

#include <algorithm>

namespace vandrel_fuzz {

namespace {

char FoldAscii(char _C) { return _C >= 'A' && _C <= 'Z' ? static_cast<char>(_C - 'A' + 'a') : _C; }

} // namespace

bool LiteralAt(std::string_view _Text, size_t _At, std::string_view _Pattern, bool _IgnoreCase) {
  if (_At + _Pattern.size() > _Text.size())
    return false;
  for (size_t i = 0; i < _Pattern.size(); ++i)
    if (_IgnoreCase ? FoldAscii(_Text[_At + i]) != FoldAscii(_Pattern[i]) : _Text[_At + i] != _Pattern[i])
      return false;
  return true;
}

std::vector<TFileMatch> ReferenceLiteralMatches(std::string_view _Text, int64_t _Offset, const std::string& _Pattern,
                                                bool _IgnoreCase, int64_t _UnitBytes, TMatchMode _Mode) {
  std::vector<TFileMatch> matches;
  // An empty pattern would match everywhere and advance by 0 bytes below, so EveryMatch would
  // never end.
  if (_Pattern.empty())
    return matches;
  for (size_t lineStart = 0; lineStart <= _Text.size();) {
    // Without a further LF, find returns npos and min makes it the text's end; lineStart then
    // becomes size + 1, which ends the loop.
    const size_t lineEnd = std::min(_Text.find('\n', lineStart), _Text.size());
    const std::string_view line = _Text.substr(lineStart, lineEnd - lineStart);
    bool first = true;
    for (size_t at = 0; at < line.size();) {
      const int64_t fileOffset = _Offset + static_cast<int64_t>(lineStart + at);
      // Alignment counts from the file's start, not the line's: with _Offset 3 and _UnitBytes 2,
      // the text's byte 0 is skipped and byte 1 tried.
      if (fileOffset % _UnitBytes != 0 || !LiteralAt(line, at, _Pattern, _IgnoreCase)) {
        ++at;
        continue;
      }
      matches.push_back({fileOffset, static_cast<int64_t>(_Pattern.size()), first});
      first = false;
      if (_Mode == TMatchMode::FirstPerLine)
        break;
      // Matches do not overlap: "aa" in "aaaa" is found at 0 and 2, not at 1.
      at += _Pattern.size();
    }
    lineStart = lineEnd + 1;
  }
  return matches;
}

} // namespace vandrel_fuzz
