// Where a line ends in each code unit, the one rule the index scan, the checked read of a line,
// the search and the window share: an LF unit ends a line (the byte 0A, or in UTF-16 the unit
// 000A at an even offset, in the file's byte order); a CR unit right before it belongs to the line
// end; a lone CR is text; the last line of a file needs no LF. No Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "u_TextEncoding.h"

class TjxFile;

/// The ASCII characters of a line end, as a code unit holds them (see IsAsciiUnit). The search
/// looks for LF bytes in every encoding: a UTF-16 line is split at each 0A byte.
inline constexpr char LF = '\n';
inline constexpr char CR = '\r';

/// True when the code unit at `_Bytes` (CodeUnitBytes of them, all readable) ends a line.
constexpr bool IsLineEnd(const char* _Bytes, TCodeUnit _Unit) { return IsAsciiUnit(_Bytes, _Unit, LF); }

/// The offset of the first LF unit in `_Bytes`, which start on a code unit; npos when there is
/// none (a unit cut by the end of the bytes does not count).
size_t FindLineEnd(std::string_view _Bytes, TCodeUnit _Unit);

/// The number of LF bytes among the `_Count` (0 or more) bytes at `_Bytes`: the line ends a search
/// sees in any encoding.
int64_t CountLineFeeds(const char* _Bytes, int64_t _Count);

/// The length of the text of the line that `_Bytes` start (on a code unit): up to its first LF
/// unit, less a CR unit right before it; all of `_Bytes` when they hold no LF (a file's last line,
/// or a line read only in part), so that a CR ending them is text, as is a lone CR.
size_t LineTextBytes(std::string_view _Bytes, TCodeUnit _Unit);

/// True when an LF code unit of `_Unit` ends right before `_Offset` in `_Text`, so that a line
/// can start there. False for an offset not on a unit (odd in UTF-16), one before the first unit
/// ends, and when the unit does not arrive (a read error or an offset past the end).
bool IsLfBefore(TjxFile& _Text, int64_t _Offset, TCodeUnit _Unit = TCodeUnit::Byte);
