// The lines the user marked in a document, to come back to: a sorted set of the index's 0-based
// line numbers, the steps from one mark to the next, and the short text the settings keep them in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Few marks in practice, so a sorted vector: Lines() costs nothing, a step is a binary search,
/// and a toggle moves at most the marks after it.
class TMarks {
public:
  TMarks() = default;
  /// The lines of `_Lines` in any order: negative ones dropped, a repeated one kept once.
  explicit TMarks(std::vector<int32_t> _Lines);

  /// Marks `_Line`, or takes its mark away; true when it is marked now. A negative line is no
  /// line: nothing changes and it gives false.
  bool Toggle(int32_t _Line);
  bool Marked(int32_t _Line) const;
  /// The first mark after `_Line`, else (wrapping round) the first of all, `_Line` itself when it
  /// is the only one; none without marks.
  std::optional<int32_t> Next(int32_t _Line) const;
  /// The last mark before `_Line`, else (wrapping round) the last of all; none without marks.
  std::optional<int32_t> Previous(int32_t _Line) const;
  int64_t Count() const { return static_cast<int64_t>(FLines.size()); }
  /// Ascending.
  const std::vector<int32_t>& Lines() const { return FLines; }
  void Clear() { FLines.clear(); }
  /// For a file cut to `_LineCount` lines: the marks from line `_LineCount` on go (all of them
  /// for 0 or less).
  void Trim(int64_t _LineCount);

  /// The marks as 1-based line numbers, as the user sees them, ascending; a run of two or more
  /// lines in a row as its first and last joined by '-': "12,40-45,100". "" without marks.
  std::string ToText() const;
  /// The marks ToText wrote, read as far as they make sense, and at most `_Max` of them (the
  /// first ones; a range in the text can name two billion lines): a part that is no number or range of numbers from 1
  /// to INT32_MAX, or a range that ends before it starts, is skipped; spaces around the parts and the numbers, parts
  /// out of order, overlapping ranges and empty parts are taken. Never raises.
  static TMarks FromText(std::string_view _Text, int64_t _Max);

  bool operator==(const TMarks&) const = default;

private:
  std::vector<int32_t> FLines; // ascending, each once, none negative
};

/// How the number column shows a line that is marked: MarkSign before the line's number as the
/// column shows it (`_Number`), so that the number keeps its place at the column's right edge;
/// an unmarked line shows `_Number` alone. The column needs the room of the marked form of its
/// widest number.
std::string MarkedNumberText(std::string_view _Number, bool _Marked);
/// U+25CF BLACK CIRCLE and a space, in UTF-8.
inline constexpr std::string_view MarkSign = "\xE2\x97\x8F ";
