// The plain reference the search harnesses hold a literal's matches against: each line (split at
// every LF byte, as the file search splits them) scanned from its start, byte by byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/u_Pattern.h"

namespace vandrel_fuzz {

/// True when `_Pattern` stands at `_Text[_At]`, wholly inside it; with `_IgnoreCase` A-Z and a-z
/// match either case, as TLiteralMatcher folds them.
bool LiteralAt(std::string_view _Text, size_t _At, std::string_view _Pattern, bool _IgnoreCase);

/// The matches of `_Pattern` in the lines of `_Text`, whose first byte is at file offset
/// `_Offset`: the leftmost occurrence at a file offset that is a multiple of `_UnitBytes`, then
/// (EveryMatch) the next one after its end, a misaligned one skipped a byte at a time.
/// FirstInLine on the first of each line. None for an empty pattern.
std::vector<TFileMatch> ReferenceLiteralMatches(std::string_view _Text, int64_t _Offset, const std::string& _Pattern,
                                                bool _IgnoreCase, int64_t _UnitBytes, TMatchMode _Mode);

} // namespace vandrel_fuzz
