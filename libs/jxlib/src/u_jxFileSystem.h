// File-system operations of the support library as class-level operations of a class without
// state: here, setting and clearing a file's read-only attribute.
#pragma once

#include <string>

class TFileSystem {
public:
  TFileSystem() = delete;

  /// Sets (`_Set` true) or clears the read-only attribute of `_Filename`; true when the attribute
  /// was written. On failure raises EOSError "Cannot make "<name>" read-only: <text>." (or
  /// "... writable: ...") when `_RaiseException` is true, else returns false.
  static bool ChangeReadonlyFlag(const std::string& _Filename, bool _Set, bool _RaiseException);
};
