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
  int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
  /// The item at Index; an Index outside 0..Count-1 raises EListError
  /// "List index out of bounds (<Index>)".
  void* Get(int32_t Index) const;
  /// Replaces the item at Index; the same index error as Get.
  void Put(int32_t Index, void* Item);
  /// Appends Item and returns its index.
  int32_t Add(void* Item);
  /// Puts Item at Index (0..Count; Count appends); another Index raises the index error.
  void Insert(int32_t Index, void* Item);
  /// Removes the item at Index; the same index error as Get.
  void Delete(int32_t Index);
  /// Removes every item.
  void Clear() { m_items.clear(); }

private:
  void CheckIndex(int32_t Index, int32_t Limit) const;

  std::vector<void*> m_items;
};

} // namespace rtl
