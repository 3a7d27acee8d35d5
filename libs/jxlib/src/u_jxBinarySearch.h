// Binary search over anything that can compare a key with the item at an index: the lookup
// and insertion point of the support library's sorted lists.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

/// Compares Key with the item at Index: negative when Key sorts before it, 0 when equal,
/// positive when after.
using TjxBinarySearchCompare = std::function<int32_t(const std::string& _Key, int32_t _Index)>;

/// Searches the items _Left.._Right (sorted by _Compare) for _Key. Returns whether an equal item
/// exists. _Index is then the position of one (with _FindFirst, of the first of the equal ones);
/// otherwise it is where _Key would have to be inserted, the number of items before it. An empty
/// range (_Right < _Left) returns false with _Index = _Left. _Right must be below INT32_MAX.
bool BinarySearch(int32_t _Left, int32_t _Right, int32_t& _Index, bool _FindFirst,
                  const TjxBinarySearchCompare& _Compare, const std::string& _Key);
