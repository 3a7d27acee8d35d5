// Index files written by hand for tests: the line starts of a text and their bytes on disk
// (pages of 1024 little-endian entries, zeros after the last one, then the count).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vandrel_test {

/// Offset 0 and the offset after every LF of `_Text`.
inline std::vector<int64_t> LineStarts(const std::string& _Text) {
  std::vector<int64_t> starts{0};
  for (size_t i = 0; i < _Text.size(); ++i)
    if (_Text[i] == '\n')
      starts.push_back(static_cast<int64_t>(i) + 1);
  return starts;
}

/// `_Count` lines of 16 bytes each: the line's 1-based number in 15 digits and LF, so that
/// line n starts at 16 * (n - 1).
inline std::string SixteenByteLines(int _Count) {
  std::string text;
  for (int i = 1; i <= _Count; ++i) {
    const std::string number = std::to_string(i);
    text += std::string(15 - number.size(), '0') + number + "\n";
  }
  return text;
}

inline std::string Int64Bytes(int64_t _Value) {
  std::string bytes;
  for (int b = 0; b < 8; ++b)
    bytes += static_cast<char>(static_cast<uint64_t>(_Value) >> (8 * b));
  return bytes;
}

/// An index file of `_Offsets`: whole pages, zeros after the last entry, then the count unless
/// `_Trailer` is false (as a killed process leaves it).
inline std::string IndexBytes(const std::vector<int64_t>& _Offsets, bool _Trailer = true) {
  std::string bytes;
  for (int64_t v : _Offsets)
    bytes += Int64Bytes(v);
  bytes.resize((bytes.size() + 8191) / 8192 * 8192, '\0');
  return _Trailer ? bytes + Int64Bytes(static_cast<int64_t>(_Offsets.size())) : bytes;
}

} // namespace vandrel_test
