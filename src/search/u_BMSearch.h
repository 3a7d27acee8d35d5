// A matcher of the search test window: Boyer-Moore-Horspool for a fixed byte string in a source
// of 8-bit characters read one character at a time through ICharacterSource; TStringBuffer
// serves a string. It knows nothing of lines or files.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

/// A read-only run of 8-bit characters with 1-based positions. Held by std::shared_ptr.
class ICharacterSource {
public:
  static constexpr std::string_view Guid = "{8B4A019A-99CA-4E86-864D-D1E9E6020648}";

  virtual ~ICharacterSource() = default;

  /// The character at `_Position`, which must lie in 1 .. GetLength().
  virtual char GetChar(int64_t _Position) const = 0;
  /// Up to `_Count` characters from `_Start` on, cut at the end. A `_Start` below 1 counts as 1
  /// (`_Count` is not reduced for it); a `_Start` past the end, a `_Count` of 0 or less or an empty
  /// source give "".
  virtual std::string Substring(int64_t _Start, int32_t _Count) const = 0;
  /// The number of characters; 0 for an empty source.
  virtual int64_t GetLength() const = 0;
};

/// Serves a string held in memory; the text never changes after construction.
class TStringBuffer : public ICharacterSource {
public:
  explicit TStringBuffer(std::string _Text);

  char GetChar(int64_t _Position) const override;
  std::string Substring(int64_t _Start, int32_t _Count) const override;
  int64_t GetLength() const override;

private:
  const std::string FText;
};

/// Finds the leftmost occurrence of one pattern, compared byte for byte (case and values
/// 128..255 included). Immutable after construction: one instance serves any number of searches.
class TBMSearch {
public:
  explicit TBMSearch(const std::string& _Pattern);

  /// Looks for the pattern at 0-based offset `_Position` or later. True: `_Position` is set to the
  /// 0-based offset of the leftmost such occurrence (occurrences may overlap earlier ones).
  /// False, with `_Position` unchanged: the pattern is empty (the source is not read), or fewer
  /// characters than the pattern's remain from `_Position` on. A negative `_Position` counts as 0.
  /// Reads the source through GetLength and GetChar only, and only at positions 1 .. GetLength.
  bool Search(std::shared_ptr<ICharacterSource> _Source, int64_t& _Position) const;

private:
  // Shift for the character under the alignment's last position, by its unsigned value.
  std::array<int64_t, 256> FSkipTable{};
  int64_t FPatternLen;
  std::string FPattern;
};
