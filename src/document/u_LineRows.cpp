// Where the file's lines sit in the main window's grid: the conversions between grid rows and
// line numbers, in 64 bits and clamped where a row has to fit the grid's int32_t.
#include "document/u_LineRows.h"

#include <algorithm>

namespace {

// Farther from 0 than any row plus any heading count: a number clamped to it stays on the same
// side of the grid's rows as the number itself, and no sum with an int32_t overflows.
constexpr int64_t Far = int64_t(1) << 33;

int32_t ClampedRow(int64_t _Number, int64_t _Offset, int64_t _Lowest) {
  const int64_t row = std::clamp(_Number, -Far, Far) + _Offset;
  return static_cast<int32_t>(std::clamp<int64_t>(row, _Lowest, INT32_MAX));
}

} // namespace

int64_t LineNumberOfRow(int32_t _Row, int32_t _FixedRows) { return int64_t(_Row) - _FixedRows + 1; }

int32_t RowOfLineNumber(int64_t _LineNumber, int32_t _FixedRows) {
  return ClampedRow(_LineNumber, int64_t(_FixedRows) - 1, INT32_MIN);
}

int32_t RowCountOfLines(int64_t _LineCount, int32_t _FixedRows) { return ClampedRow(_LineCount, _FixedRows, 0); }

int64_t MostLinesOfSize(int64_t _FileSize) { return std::clamp<int64_t>(_FileSize, 0, INT32_MAX - 1) + 1; }
