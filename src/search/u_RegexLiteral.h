// What a pattern learns from a regular expression's text before a search runs it: a string every
// match must hold (the prefilter: lines without it are never handed to the regex matcher), and
// whether the expression may look past the edges of a line (it is then run on one line at a time).
#pragma once

#include <string>

struct TRegexTraits {
  /// Bytes every match holds, or empty when none was found. With ignore case they hold in
  /// either case of A-Z and a-z and no other letter (they have no non-ASCII bytes then, and in
  /// UTF-8 no k and no s either: K and ſ fold to them).
  std::string RequiredLiteral;
  /// The expression looks around its match (lookahead, lookbehind, conditions), anchors to the
  /// subject's edges (\A, \z, \Z, \G), starts a match with \K or uses a verb such as (*SKIP):
  /// what it matches in a block of lines may differ from what it matches in one line.
  bool LooksPastLine = false;
};

/// Reads the PCRE2 syntax conservatively: a required string comes from the top-level sequence of
/// a pattern without alternation at the top, inline options or \Q quoting, from the runs of
/// plain and escaped characters between classes, groups and escapes of character types; a
/// character a quantifier may make absent ends a run before it, and one that may repeat ends it
/// after it. The longest run wins. Whatever it cannot read gives no string, never a wrong one.
/// `_Utf8`: a non-ASCII character is its whole UTF-8 sequence, which a quantifier takes as one.
TRegexTraits RegexTraits(const std::string& _Pattern, bool _IgnoreCase, bool _Utf8);
