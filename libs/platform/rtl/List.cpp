// The pointer list of the run-time layer.
#include "rtl/List.h"

#include "rtl/Exceptions.h"
#include "rtl/Format.h"

namespace rtl {

// _Limit is the highest index allowed, itself included. Access to existing items passes Count() -
// 1, which is -1 for an empty list and so rejects every index.
void TList::CheckIndex(int32_t _Index, int32_t _Limit) const {
  if (_Index < 0 || _Index > _Limit)
    throw EListError(Format("List index out of bounds (%d)", {_Index}));
}

void* TList::Get(int32_t _Index) const {
  CheckIndex(_Index, Count() - 1);
  return FItems[static_cast<size_t>(_Index)];
}

void TList::Put(int32_t _Index, void* _Item) {
  CheckIndex(_Index, Count() - 1);
  FItems[static_cast<size_t>(_Index)] = _Item;
}

int32_t TList::Add(void* _Item) {
  FItems.push_back(_Item);
  return Count() - 1;
}

void TList::Insert(int32_t _Index, void* _Item) {
  // The limit is one higher than elsewhere, so that inserting at Count() appends, even to an empty
  // list.
  CheckIndex(_Index, Count());
  FItems.insert(FItems.begin() + _Index, _Item);
}

void TList::Delete(int32_t _Index) {
  CheckIndex(_Index, Count() - 1);
  FItems.erase(FItems.begin() + _Index);
}

} // namespace rtl
