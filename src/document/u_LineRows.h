// Where the file's lines sit in the main window's grid: the heading rows first, then one row per
// line, the index's line 0 first, headed by line number 1.
#pragma once

#include <cstdint>

/// The 1-based line number grid row `_Row` shows below `_FixedRows` heading rows: the first row
/// after them shows line 1, a heading row 0 or less. 64-bit, so that no row's number overflows.
/// A data row (counted from the first row after the headings, as a cell handler gets it, and so
/// the index's 0-based line number) is a row under no headings: LineNumberOfRow(`_DataRow`, 0).
int64_t LineNumberOfRow(int32_t _Row, int32_t _FixedRows);
/// The grid row that shows line `_LineNumber`, the inverse of LineNumberOfRow: line 1 is row
/// `_FixedRows`, line 0 the last heading row (-1 without any). A number whose row lies outside
/// int32_t gives the nearer end, INT32_MIN or INT32_MAX.
int32_t RowOfLineNumber(int64_t _LineNumber, int32_t _FixedRows);
/// The row count that shows `_LineCount` lines below `_FixedRows` heading rows: from 0 (for a
/// negative sum) to INT32_MAX, the most rows a grid has.
int32_t RowCountOfLines(int64_t _LineCount, int32_t _FixedRows);
/// The most lines a grid shows of a file of `_FileSize` bytes: every byte an LF and a line
/// after the last, so `_FileSize` + 1, at most INT32_MAX (a grid's most rows) and at least 1.
int64_t MostLinesOfSize(int64_t _FileSize);
