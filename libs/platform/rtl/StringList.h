// A list of 8-bit strings, each with an optional untyped object pointer beside it, as the grid's
// column headers and the copy commands collect their lines.
#pragma once

#include <string>
#include <vector>

namespace rtl {

class TStringList {
public:
  TStringList() = default;

  /// Appends `_S` (with `_Object` beside it); returns the index of the new string.
  int Add(const std::string& _S, void* _Object = nullptr);
  /// Removes every string; Count becomes 0.
  void Clear();
  /// The number of strings.
  int Count() const { return static_cast<int>(FItems.size()); }

  /// The string at `_Index`; an index outside 0..Count-1 raises EListError.
  const std::string& Strings(int _Index) const;
  void SetStrings(int _Index, const std::string& _S);
  /// The object stored beside the string at `_Index` (nullptr when none); bad index: EListError.
  void* Objects(int _Index) const;
  void SetObjects(int _Index, void* _Object);

  /// Every string followed by LineBreak, the last one included; empty list: "".
  std::string Text() const;
  /// Replaces the list by the lines of `_Value`, split at CR LF, LF or a lone CR; a break at the
  /// very end adds no empty line.
  void SetText(const std::string& _Value);

  /// Copies the strings and objects of `_Source`.
  void Assign(const TStringList& _Source);

  /// The separator written by Text; CR LF unless set.
  const std::string& LineBreak() const { return FLineBreak; }
  void SetLineBreak(const std::string& _Value) { FLineBreak = _Value; }

private:
  struct TItem {
    std::string Text;
    void* Object = nullptr;
  };
  const TItem& Item(int _Index) const;
  TItem& Item(int _Index);

  std::vector<TItem> FItems;
  std::string FLineBreak = "\r\n";
};

} // namespace rtl
