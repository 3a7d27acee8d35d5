// The string list: a vector of strings with their objects and the CR LF text form.
#include "rtl/StringList.h"

#include "rtl/Exceptions.h"
#include "rtl/Format.h"

namespace rtl {

// Keeps strings and their object pointers together in one vector, so an index names a matching
// pair. Access by index passes through Item, whose bounds check raises EListError. Text and
// SetText turn the list into one string and back; reading accepts CR LF, LF or CR, whatever
// FLineBreak holds. The pointers are stored and copied, never freed here.
int TStringList::Add(const std::string& _S, void* _Object) {
  FItems.push_back(TItem{_S, _Object});
  return Count() - 1;
}

void TStringList::Clear() { FItems.clear(); }

const TStringList::TItem& TStringList::Item(int _Index) const {
  if (_Index < 0 || _Index >= Count())
    throw EListError(Format("List index out of bounds (%d)", {_Index}));
  return FItems[static_cast<size_t>(_Index)];
}

TStringList::TItem& TStringList::Item(int _Index) {
  return const_cast<TItem&>(static_cast<const TStringList*>(this)->Item(_Index));
}

const std::string& TStringList::Strings(int _Index) const { return Item(_Index).Text; }
void TStringList::SetStrings(int _Index, const std::string& _S) { Item(_Index).Text = _S; }
void* TStringList::Objects(int _Index) const { return Item(_Index).Object; }
void TStringList::SetObjects(int _Index, void* _Object) { Item(_Index).Object = _Object; }

std::string TStringList::Text() const {
  size_t size = 0;
  for (const TItem& item : FItems)
    size += item.Text.size() + FLineBreak.size();
  std::string result;
  result.reserve(size);
  for (const TItem& item : FItems) {
    result += item.Text;
    result += FLineBreak;
  }
  return result;
}

void TStringList::SetText(const std::string& _Value) {
  FItems.clear();
  size_t start = 0;
  size_t i = 0;
  while (i < _Value.size()) {
    char c = _Value[i];
    if (c != '\r' && c != '\n') {
      ++i;
      continue;
    }
    // A CR LF pair is one break: "a\r\n\nb" adds "a" at the CR and skips 2, adds "" at the lone
    // LF, and leaves "b" for the code after the loop.
    Add(_Value.substr(start, i - start));
    i += (c == '\r' && i + 1 < _Value.size() && _Value[i + 1] == '\n') ? 2 : 1;
    start = i;
  }
  if (start < _Value.size())
    Add(_Value.substr(start));
}

void TStringList::Assign(const TStringList& _Source) {
  if (&_Source != this)
    FItems = _Source.FItems;
}

} // namespace rtl
