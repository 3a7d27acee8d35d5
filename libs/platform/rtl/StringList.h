// A list of 8-bit strings, each with an optional untyped object pointer beside it, as the grid's
// column headers and the copy commands collect their lines.
#pragma once

#include <string>
#include <vector>

namespace rtl {

class TStringList {
public:
  TStringList() = default;

  /// Appends `S` (with `Object` beside it); returns the index of the new string.
  int Add(const std::string& S, void* Object = nullptr);
  /// Removes every string; Count becomes 0.
  void Clear();
  /// The number of strings.
  int Count() const { return static_cast<int>(FItems.size()); }

  /// The string at `Index`; an index outside 0..Count-1 raises EListError.
  const std::string& Strings(int Index) const;
  void SetStrings(int Index, const std::string& S);
  /// The object stored beside the string at `Index` (nullptr when none); bad index: EListError.
  void* Objects(int Index) const;
  void SetObjects(int Index, void* Object);

  /// Every string followed by LineBreak, the last one included; empty list: "".
  std::string Text() const;
  /// Replaces the list by the lines of `Value`, split at CR LF, LF or a lone CR; a break at the
  /// very end adds no empty line.
  void SetText(const std::string& Value);

  /// Copies the strings and objects of `Source`.
  void Assign(const TStringList& Source);

  /// The separator written by Text; CR LF unless set.
  const std::string& LineBreak() const { return FLineBreak; }
  void SetLineBreak(const std::string& Value) { FLineBreak = Value; }

private:
  struct TItem {
    std::string Text;
    void* Object = nullptr;
  };
  const TItem& Item(int Index) const;
  TItem& Item(int Index);

  std::vector<TItem> FItems;
  std::string FLineBreak = "\r\n";
};

} // namespace rtl
