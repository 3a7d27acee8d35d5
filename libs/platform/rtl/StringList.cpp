// The string list: a vector of strings with their objects and the CR LF text form.
#include "rtl/StringList.h"

#include "rtl/Exceptions.h"
#include "rtl/Format.h"

namespace rtl {

int TStringList::Add(const std::string& S, void* Object) {
  FItems.push_back(TItem{S, Object});
  return Count() - 1;
}

void TStringList::Clear() { FItems.clear(); }

const TStringList::TItem& TStringList::Item(int Index) const {
  if (Index < 0 || Index >= Count())
    throw EListError(Format("List index out of bounds (%d)", {Index}));
  return FItems[static_cast<size_t>(Index)];
}

TStringList::TItem& TStringList::Item(int Index) {
  return const_cast<TItem&>(static_cast<const TStringList*>(this)->Item(Index));
}

const std::string& TStringList::Strings(int Index) const { return Item(Index).Text; }
void TStringList::SetStrings(int Index, const std::string& S) { Item(Index).Text = S; }
void* TStringList::Objects(int Index) const { return Item(Index).Object; }
void TStringList::SetObjects(int Index, void* Object) { Item(Index).Object = Object; }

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

void TStringList::SetText(const std::string& Value) {
  FItems.clear();
  size_t start = 0;
  size_t i = 0;
  while (i < Value.size()) {
    char c = Value[i];
    if (c != '\r' && c != '\n') {
      ++i;
      continue;
    }
    Add(Value.substr(start, i - start));
    i += (c == '\r' && i + 1 < Value.size() && Value[i + 1] == '\n') ? 2 : 1;
    start = i;
  }
  if (start < Value.size())
    Add(Value.substr(start));
}

void TStringList::Assign(const TStringList& Source) {
  if (&Source != this)
    FItems = Source.FItems;
}

} // namespace rtl
