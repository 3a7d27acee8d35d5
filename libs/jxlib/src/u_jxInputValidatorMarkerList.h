// The support library's list templates (plain, sorted by a string key, sorted and owning) and
// the marker list that remembers the marker image an input validator placed beside each control.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>

#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "rtl/List.h"
#include "u_jxBinarySearch.h"
#include "u_jxTranslator.h"

class QWidget;

/// The class name of an object's dynamic type as written in the source (without namespaces
/// of the global scope), as the lists name themselves in their errors.
std::string JxClassNameOf(const std::type_info& _Type);

/// A list of item pointers in list order; releasing an item goes through FreeItem, which does
/// nothing here.
template <class _ITEM_TYPE_> class _JX_LIST_TEMPLATE_ {
public:
  _JX_LIST_TEMPLATE_() : FItems(std::make_unique<rtl::TList>()) {}
  /// Releases every item from index 0 upwards. A level that overrides FreeItem releases its items
  /// in its own destructor, since a base destructor reaches only its own FreeItem.
  virtual ~_JX_LIST_TEMPLATE_() { ReleaseItems(); }
  _JX_LIST_TEMPLATE_(const _JX_LIST_TEMPLATE_&) = delete;
  _JX_LIST_TEMPLATE_& operator=(const _JX_LIST_TEMPLATE_&) = delete;

  /// Releases one item; does nothing on this level.
  virtual void FreeItem(_ITEM_TYPE_* _Item) { (void)_Item; }
  /// Puts `_Item` at `_Index` (0..Count), also on the sorted levels, where it may break the order.
  /// Another `_Index` raises the list index error.
  virtual void Insert(int32_t _Index, _ITEM_TYPE_* _Item) { FItems->Insert(_Index, _Item); }
  /// Removes the item at `_Index` and returns it without releasing it; an `_Index` outside
  /// 0..Count-1 raises the list index error.
  virtual _ITEM_TYPE_* Extract(int32_t _Index) {
    _ITEM_TYPE_* item = Items(_Index);
    FItems->Delete(_Index);
    return item;
  }
  /// Releases every item from index 0 upwards, then empties the list.
  virtual void Clear() { ReleaseItems(); }
  /// Appends `_Item` and returns its index.
  virtual int32_t Add(_ITEM_TYPE_* _Item) { return FItems->Add(_Item); }

  /// Number of items.
  int32_t Count() const { return FItems->Count(); }
  /// The item at `_Index`; an `_Index` outside 0..Count-1 raises the list index error.
  _ITEM_TYPE_* Items(int32_t _Index) const { return static_cast<_ITEM_TYPE_*>(FItems->Get(_Index)); }

protected:
  void ReleaseItems() {
    if (!FItems)
      return;
    for (int32_t i = 0; i < FItems->Count(); ++i)
      FreeItem(Items(i));
    FItems->Clear();
  }

  std::unique_ptr<rtl::TList> FItems;
};

/// What Add does with a key that is already in a sorted list.
enum TjxDuplicates : uint8_t { DuplicatesIgnore = 0, DuplicatesAccept = 1, DuplicatesError = 2 };

/// A list kept sorted by a string key: Add inserts at the key's place. Duplicates are an error
/// unless the list is told otherwise.
template <class _ITEM_TYPE_> class _JX_SORTED_LIST_TEMPLATE_ : public _JX_LIST_TEMPLATE_<_ITEM_TYPE_> {
public:
  _JX_SORTED_LIST_TEMPLATE_() : FDuplicates(DuplicatesError) {}

  /// Inserts `_Item` at the place of its key and returns the index. A key already present:
  /// DuplicatesIgnore returns -1, DuplicatesError raises EListError (`_Item` is then neither added
  /// nor released: the caller keeps it), DuplicatesAccept puts `_Item` after all equal keys.
  int32_t Add(_ITEM_TYPE_* _Item) override {
    const std::string key = KeyOf(_Item);
    int32_t index = 0;
    if (Search(key, index)) {
      switch (FDuplicates) {
      case DuplicatesIgnore:
        return -1;
      case DuplicatesError:
        DuplicateError(_Item);
        return -1;
      case DuplicatesAccept:
        while (index < this->Count() && Compare(key, KeyOf(this->Items(index))) == 0)
          ++index;
        break;
      }
    }
    this->FItems->Insert(index, _Item);
    return index;
  }

  /// The sort key of `_Item`.
  virtual std::string KeyOf(_ITEM_TYPE_* _Item) const = 0;
  /// Negative, 0 or positive as `_Key1` sorts before, with or after `_Key2`.
  virtual int32_t Compare(const std::string& _Key1, const std::string& _Key2) const = 0;
  /// Compare(`_Key`, KeyOf(item at `_Index`)).
  virtual int32_t CompareKeyAt(const std::string& _Key, int32_t _Index) const {
    return Compare(_Key, KeyOf(this->Items(_Index)));
  }
  /// Raises EListError "[<class name>] List does not allow duplicates.".
  virtual void DuplicateError(_ITEM_TYPE_* _Item) {
    (void)_Item;
    throw rtl::EListError(
        rtl::Format(JxlibGetText("[%s] List does not allow duplicates."), {JxClassNameOf(typeid(*this))}));
  }
  /// True when `_Key` is present; `_Index` is then its position (the first of equal keys when
  /// duplicates are accepted), otherwise the insertion point (0 in an empty list).
  virtual bool Search(const std::string& _Key, int32_t& _Index) const {
    return BinarySearch(
        0, this->Count() - 1, _Index, FDuplicates == DuplicatesAccept,
        [this](const std::string& _Sought, int32_t _At) { return CompareKeyAt(_Sought, _At); }, _Key);
  }
  /// True when `_Key` is present.
  virtual bool Contains(const std::string& _Key) const {
    int32_t index = 0;
    return Search(_Key, index);
  }
  /// Sets `_Item` to the item with `_Key` and returns true; a missing `_Key` leaves `_Item` unchanged.
  virtual bool TryGetItem(const std::string& _Key, _ITEM_TYPE_*& _Item) const {
    int32_t index = 0;
    if (!Search(_Key, index))
      return false;
    _Item = this->Items(index);
    return true;
  }

  TjxDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TjxDuplicates _Duplicates) { FDuplicates = _Duplicates; }

protected:
  TjxDuplicates FDuplicates;
};

/// A sorted list that frees the items it releases (Clear, destruction) while it owns them.
template <class _ITEM_TYPE_> class _JX_SORTED_OBJECT_LIST_TEMPLATE_ : public _JX_SORTED_LIST_TEMPLATE_<_ITEM_TYPE_> {
public:
  _JX_SORTED_OBJECT_LIST_TEMPLATE_() : FOwnsObjects(true) {}
  ~_JX_SORTED_OBJECT_LIST_TEMPLATE_() override { this->ReleaseItems(); }

  /// Frees `_Item` when the list owns its objects.
  void FreeItem(_ITEM_TYPE_* _Item) override {
    if (FOwnsObjects)
      std::unique_ptr<_ITEM_TYPE_>{_Item}; // the list's ownership ends here
  }

  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool _OwnsObjects) { FOwnsObjects = _OwnsObjects; }

protected:
  bool FOwnsObjects;
};

/// The marker image shown beside one control, found by the control's name.
class TControlShapeLink {
public:
  TControlShapeLink(const std::string& _ControlName, QWidget* _Shape) : ControlName(_ControlName), Shape(_Shape) {}

  std::string ControlName;
  /// The marker image; it belongs to the form that holds the control, not to the link.
  QWidget* Shape;
};

/// The marker images of one input validator, one link per marked control, keyed by the control's
/// name without regard to the case of 'a'..'z'. Owns its links, never their images.
class TInputValidatorShapeList : public _JX_SORTED_OBJECT_LIST_TEMPLATE_<TControlShapeLink> {
public:
  std::string KeyOf(TControlShapeLink* _Item) const override;
  /// Compares the character values after folding 'a'..'z' to 'A'..'Z' (no other folding); a
  /// proper prefix sorts first.
  int32_t Compare(const std::string& _Key1, const std::string& _Key2) const override;
};
