// The test window's matcher: Boyer-Moore-Horspool for a fixed byte string in a source of 8-bit
// characters read one character at a time through ICharacterSource; TStringBuffer serves a string.
#include "search/u_BMSearch.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace {

unsigned char Byte(char _C) { return static_cast<unsigned char>(_C); }

// Whether the pattern's characters before its last one match the source right before position
// _Last, compared from right to left (the last one has matched already).
bool MatchesBefore(const ICharacterSource& _Source, const std::string& _Pattern, int64_t _Last) {
  int64_t i = _Last - 1;
  for (int64_t j = static_cast<int64_t>(_Pattern.size()) - 2; j >= 0; --j, --i)
    if (_Source.GetChar(i) != _Pattern[j])
      return false;
  return true;
}

} // namespace

TStringBuffer::TStringBuffer(std::string _Text) : FText(std::move(_Text)) {}

char TStringBuffer::GetChar(int64_t _Position) const {
  assert(_Position >= 1 && _Position <= GetLength() && "GetChar outside 1 .. GetLength");
  return FText[static_cast<size_t>(_Position - 1)];
}

std::string TStringBuffer::Substring(int64_t _Start, int32_t _Count) const {
  const int64_t first = std::max<int64_t>(_Start, 1);
  if (_Count <= 0 || first > GetLength())
    return std::string();
  return FText.substr(static_cast<size_t>(first - 1), static_cast<size_t>(_Count));
}

int64_t TStringBuffer::GetLength() const { return static_cast<int64_t>(FText.size()); }

TBMSearch::TBMSearch(const std::string& _Pattern)
    : FPatternLen(static_cast<int64_t>(_Pattern.size())), FPattern(_Pattern) {
  if (FPatternLen == 0)
    return;
  FSkipTable.fill(FPatternLen);
  // Later positions overwrite earlier ones: each character keeps the distance from its rightmost
  // occurrence before the last pattern position to the end. The last position takes no part.
  for (int64_t i = 0; i < FPatternLen - 1; ++i)
    FSkipTable[Byte(FPattern[i])] = FPatternLen - 1 - i;
}

bool TBMSearch::Search(std::shared_ptr<ICharacterSource> _Source, int64_t& _Position) const {
  if (FPatternLen == 0)
    return false;
  assert(_Source && "Search needs a source");
  const int64_t length = _Source->GetLength();
  const int64_t start = std::max<int64_t>(_Position, 0);
  if (start > length - FPatternLen)
    return false;
  const char lastOfPattern = FPattern.back();
  // k is the 1-based source position under the last pattern character of the alignment.
  for (int64_t k = start + FPatternLen; k <= length;) {
    const char underLast = _Source->GetChar(k);
    if (underLast == lastOfPattern && MatchesBefore(*_Source, FPattern, k)) {
      _Position = k - FPatternLen;
      return true;
    }
    k += FSkipTable[Byte(underLast)];
  }
  return false;
}
