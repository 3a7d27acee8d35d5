// What a pattern learns from a regular expression's text before a search runs it: strings one of
// which every match must hold (the prefilter: lines with none of them are never handed to the
// regex matcher), and whether the expression may look past the edges of a line (it is then run on
// one line at a time).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

/// The most strings a prefilter looks for: each more is one more pass over the text.
inline constexpr size_t MaxRequiredLiterals = 8;

struct TRegexTraits {
  /// Strings one of which every match holds, at most MaxRequiredLiterals of them, sorted: one
  /// where the expression requires one ("ab[0-9]+cd" needs "ab"), several where an alternation's
  /// branches each require one ("shutdown|restart"); empty when none was found. With ignore case
  /// they hold in either case of A-Z and a-z and no other letter (they have no non-ASCII bytes
  /// then, and in UTF-8 no k and no s either: K and ſ fold to them).
  std::vector<std::string> RequiredLiterals;
  /// The expression looks around its match (lookahead, lookbehind, conditions), anchors to the
  /// subject's edges (\A, \z, \Z, \G), starts a match with \K, uses a verb such as (*SKIP), an
  /// atomic group or a possessive quantifier: what it matches in a block of lines may differ from
  /// what it matches in one line.
  bool LooksPastLine = false;
};

/// Reads the PCRE2 syntax conservatively: the strings come from runs of plain and escaped
/// characters between classes, escapes of character types and anchors, across plain,
/// non-capturing, named, atomic and branch-reset groups, and from alternations at the top or in
/// such a group, each of whose branches must require one. A group of a few exact strings joins
/// the run around it ("(?:disk|volume) full" holds "disk full" or "volume full"); a character or
/// group a quantifier may make absent ends a run before it, and one that may repeat ends it after
/// it. Of the sets found, the one with the longest shortest string wins (up to four bytes: a
/// longer one finds few lines more than four do), then the one of fewest strings; the part all
/// strings of a set hold counts as a set of one ("disk full|volume full": " full"). Inline options,
/// lookarounds, conditions, verbs, \Q quoting and backreferences give no strings: whatever it
/// cannot read gives none, never a wrong one. `_Utf8`: a non-ASCII character is its whole UTF-8
/// sequence, which a quantifier takes as one.
TRegexTraits RegexTraits(const std::string& _Pattern, bool _IgnoreCase, bool _Utf8);
