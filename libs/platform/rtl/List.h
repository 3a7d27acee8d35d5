// The run-time's list of untyped pointers: an array that grows as items are added and raises
// the platform's index error for a position outside the list.
#pragma once

#include <cstdint>
#include <vector>

namespace rtl {

/// A list of pointers it does not own; freeing what they point to is the user's business.
class TList {
public:
  /// Number of items.
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  /// The item at _Index; an _Index outside 0..Count-1 raises EListError
  /// "List index out of bounds (<_Index>)".
  void* Get(int32_t _Index) const;
  /// Replaces the item at _Index; the same index error as Get.
  void Put(int32_t _Index, void* _Item);
  /// Appends _Item and returns its index.
  int32_t Add(void* _Item);
  /// Puts _Item at _Index (0..Count; Count appends); another _Index raises the index error.
  void Insert(int32_t _Index, void* _Item);
  /// Removes the item at _Index; the same index error as Get.
  void Delete(int32_t _Index);
  /// Removes every item.
  void Clear() { FItems.clear(); }

private:
  void CheckIndex(int32_t _Index, int32_t _Limit) const;

  std::vector<void*> FItems;
};

} // namespace rtl
