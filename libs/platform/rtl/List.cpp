// The pointer list of the run-time layer.
#include "rtl/List.h"

#include "rtl/Exceptions.h"
#include "rtl/Format.h"

namespace rtl {

void TList::CheckIndex(int32_t Index, int32_t Limit) const {
  if (Index < 0 || Index > Limit)
    throw EListError(Format("List index out of bounds (%d)", {Index}));
}

void* TList::Get(int32_t Index) const {
  CheckIndex(Index, Count() - 1);
  return m_items[static_cast<size_t>(Index)];
}

void TList::Put(int32_t Index, void* Item) {
  CheckIndex(Index, Count() - 1);
  m_items[static_cast<size_t>(Index)] = Item;
}

int32_t TList::Add(void* Item) {
  m_items.push_back(Item);
  return Count() - 1;
}

void TList::Insert(int32_t Index, void* Item) {
  CheckIndex(Index, Count());
  m_items.insert(m_items.begin() + Index, Item);
}

void TList::Delete(int32_t Index) {
  CheckIndex(Index, Count() - 1);
  m_items.erase(m_items.begin() + Index);
}

} // namespace rtl
