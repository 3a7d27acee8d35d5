// How the files named at the start are first shown: at a line, at a pattern's first match,
// following, in an encoding chosen by hand; the command line fills it, the window applies it to
// each file it opens from there. No Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "text/u_TextEncoding.h"

struct TOpenOptions {
  /// The line to show (1-based); 0 for none, where the line kept from the last run is shown.
  int64_t Line = 0;
  /// The last line instead, once the scan has it.
  bool AtEnd = false;
  /// The first match of Pattern from the start of the file; "" for none.
  std::string Pattern;
  bool Regex = false;
  bool IgnoreCase = false;
  /// Following the end from the start.
  bool Follow = false;
  /// The encoding to read the file in; none: the one kept for it, or found by itself.
  std::optional<TTextEncoding> Encoding;

  /// A place in the file is asked for: a line, the end, a pattern or following.
  bool AsksPlace() const { return Line > 0 || AtEnd || !Pattern.empty() || Follow; }
};

/// What a file opened with `_Asked` shows when `_Kept` is what the last run left of it: the
/// place asked for, else the one kept; the encoding asked for, else the one kept.
inline TOpenOptions WithKept(const TOpenOptions& _Asked, const TOpenOptions& _Kept) {
  TOpenOptions shown = _Asked.AsksPlace() ? _Asked : _Kept;
  shown.Encoding = _Asked.Encoding ? _Asked.Encoding : _Kept.Encoding;
  return shown;
}
