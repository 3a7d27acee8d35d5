// Binary search of the support library.
#include "u_jxBinarySearch.h"

#include <cassert>

bool BinarySearch(int32_t _Left, int32_t _Right, int32_t& _Index, bool _FindFirst,
                  const TjxBinarySearchCompare& _Compare, const std::string& _Key) {
  assert(_Right < INT32_MAX && "Left would pass the largest index");
  bool found = false;
  while (_Left <= _Right) {
    // The sum as unsigned cannot overflow for two non-negative indexes.
    const int32_t mid = static_cast<int32_t>((static_cast<uint32_t>(_Left) + static_cast<uint32_t>(_Right)) / 2);
    const int32_t c = _Compare(_Key, mid);
    if (c > 0) {
      _Left = mid + 1;
    } else {
      _Right = mid - 1;
      if (c == 0) {
        found = true;
        if (!_FindFirst)
          _Left = mid;
      }
    }
  }
  _Index = _Left;
  return found;
}
