// A small reader of the PCRE2 syntax that follows an expression's branches, groups and
// alternations for the strings every match holds; it gives up (no strings) at anything it does
// not know, as a wrong string would make the search miss lines that match.
#include "search/u_RegexLiteral.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <tuple>

#include "text/u_LineEnds.h"

namespace {

using TStrings = std::vector<std::string>;

// Groups nested deeper give no strings (PCRE2 takes up to 250).
constexpr int MaxDepth = 64;
// A shortest string of this many bytes already finds few lines besides those that match.
constexpr size_t EnoughBytes = 4;

bool IsAsciiLetter(unsigned char _Byte) { return (_Byte >= 'a' && _Byte <= 'z') || (_Byte >= 'A' && _Byte <= 'Z'); }

bool IsAsciiAlnum(unsigned char _Byte) { return IsAsciiLetter(_Byte) || (_Byte >= '0' && _Byte <= '9'); }

// Sorted, without repeats; none when there are too many.
std::optional<TStrings> Normalized(TStrings _Strings) {
  std::sort(_Strings.begin(), _Strings.end());
  _Strings.erase(std::unique(_Strings.begin(), _Strings.end()), _Strings.end());
  if (_Strings.size() > MaxRequiredLiterals)
    return std::nullopt;
  return _Strings;
}

// Each of `_Heads` followed by each of `_Tails`; none when they would be too many.
std::optional<TStrings> Product(const TStrings& _Heads, const TStrings& _Tails) {
  if (_Heads.size() * _Tails.size() > MaxRequiredLiterals)
    return std::nullopt;
  TStrings product;
  for (const std::string& head : _Heads)
    for (const std::string& tail : _Tails)
      product.push_back(head + tail);
  return Normalized(std::move(product));
}

// A line that holds a string holds every string inside it: those that hold another of the set
// need no pass of their own.
TStrings WithoutHolders(TStrings _Strings) {
  std::sort(_Strings.begin(), _Strings.end(),
            [](const std::string& _A, const std::string& _B) { return _A.size() < _B.size(); });
  TStrings kept;
  for (const std::string& s : _Strings)
    if (std::none_of(kept.begin(), kept.end(),
                     [&](const std::string& _Held) { return s.find(_Held) != std::string::npos; }))
      kept.push_back(s);
  return kept;
}

// The longest string that each of `_Strings` holds (the first of those as long), which a line that
// holds one of them holds as well; empty when they share none or are too long to compare.
std::string CommonPart(const TStrings& _Strings) {
  constexpr size_t MaxComparedBytes = 64;
  const auto shortest =
      std::min_element(_Strings.begin(), _Strings.end(),
                       [](const std::string& _A, const std::string& _B) { return _A.size() < _B.size(); });
  if (shortest == _Strings.end() || shortest->size() > MaxComparedBytes)
    return {};
  for (size_t length = shortest->size(); length > 0; --length)
    for (size_t at = 0; at + length <= shortest->size(); ++at) {
      const std::string_view part = std::string_view(*shortest).substr(at, length);
      if (std::all_of(_Strings.begin(), _Strings.end(),
                      [&](const std::string& _String) { return _String.find(part) != std::string::npos; }))
        return std::string(part);
    }
  return {};
}

// Which set of required strings filters better: the longer shortest string up to EnoughBytes, then
// fewer strings (each is a pass over the text), then the longer shortest string. A set with an
// empty string filters nothing.
bool FiltersBetter(const TStrings& _Candidate, const TStrings& _Best) {
  auto key = [](const TStrings& _Set) {
    size_t shortest = SIZE_MAX;
    for (const std::string& s : _Set)
      shortest = std::min(shortest, s.size());
    return std::tuple(std::min(shortest, EnoughBytes), -static_cast<int64_t>(_Set.size()), shortest);
  };
  const bool usable = !_Candidate.empty() && std::none_of(_Candidate.begin(), _Candidate.end(),
                                                          [](const std::string& _S) { return _S.empty(); });
  return usable && (_Best.empty() || key(_Candidate) > key(_Best));
}

// `_Strings`, or the one string all of them hold when that filters better: one pass instead of
// several.
TStrings BetterWithCommonPart(TStrings _Strings) {
  if (_Strings.size() < 2)
    return _Strings;
  TStrings common{CommonPart(_Strings)};
  return FiltersBetter(common, _Strings) ? common : _Strings;
}

// What a part of the expression (an atom, a branch, an alternation) says of its matches.
struct TPiece {
  // Each match is one of these strings; none: not known, or too many.
  std::optional<TStrings> Exact;
  // Each match holds one of these; empty: none known.
  TStrings Required;
};

// The branches' strings together: a match of the alternation is a match of one of them.
TPiece Alternation(std::vector<TPiece> _Branches) {
  if (_Branches.size() == 1)
    return std::move(_Branches.front());
  TStrings exact, required;
  bool allExact = true, allRequired = true;
  for (const TPiece& branch : _Branches) {
    if (branch.Exact)
      exact.insert(exact.end(), branch.Exact->begin(), branch.Exact->end());
    allExact = allExact && branch.Exact;
    required.insert(required.end(), branch.Required.begin(), branch.Required.end());
    allRequired = allRequired && !branch.Required.empty();
  }
  TPiece piece;
  if (allExact)
    piece.Exact = Normalized(std::move(exact));
  if (allRequired)
    piece.Required = BetterWithCommonPart(Normalized(WithoutHolders(std::move(required))).value_or(TStrings()));
  return piece;
}

// One branch read atom by atom. The runs: the string of the single characters since the last atom
// that was none (Plain), and the strings across the last atom of several exact strings, from the
// Plain before it on (Across); each ends at an atom that is no known string.
class TBranch {
public:
  // An atom whose match is one of `_Strings` exactly.
  void Exact(const TStrings& _Strings) {
    if (FExact)
      FExact = Product(*FExact, _Strings);
    if (_Strings.size() == 1) {
      FPlain += _Strings.front();
      if (FAcross)
        for (std::string& s : *FAcross)
          s += _Strings.front();
      return;
    }
    EndRuns();
    FAcross = Product({FPlain}, _Strings);
    FPlain.clear();
  }

  // An atom that is no known string, whose matches hold one of `_Required` (when some).
  void Other(const TStrings& _Required = {}) {
    EndRuns();
    FPlain.clear();
    FAcross.reset();
    FExact.reset();
    Consider(_Required);
  }

  // The atom just read may repeat: what follows it is not what follows its first match.
  void Repeats() { Other(); }

  TPiece Piece() {
    EndRuns();
    if (FExact)
      Consider(*FExact);
    return {FExact, FBest};
  }

private:
  // Offers the runs as they stand.
  void EndRuns() {
    if (!FPlain.empty())
      Consider({FPlain});
    if (FAcross)
      Consider(*FAcross);
  }

  void Consider(const TStrings& _Strings) {
    TStrings strings = BetterWithCommonPart(WithoutHolders(_Strings));
    if (FiltersBetter(strings, FBest))
      FBest = std::move(strings);
  }

  std::string FPlain;
  std::optional<TStrings> FAcross;
  std::optional<TStrings> FExact = TStrings{""}; // the whole branch so far, while it is exact
  TStrings FBest;
};

class TLiteralReader {
public:
  TLiteralReader(std::string_view _Pattern, bool _IgnoreCase, bool _Utf8)
      : FPattern(_Pattern), FIgnoreCase(_IgnoreCase), FUtf8(_Utf8) {}

  // The strings of the whole expression, sorted; none when it gave up. \Q quotes whatever
  // follows, up to an \E, in a class too: the reader would take quoted text for syntax.
  TStrings Read() {
    if (FPattern.find("\\Q") != std::string_view::npos || FPattern.find("\\E") != std::string_view::npos)
      return {};
    std::optional<TPiece> piece = ReadAlternation(0);
    if (!piece || FAt != FPattern.size())
      return {};
    std::sort(piece->Required.begin(), piece->Required.end());
    return piece->Required;
  }

private:
  // Branches up to the group's ) (left for the caller) or the expression's end.
  std::optional<TPiece> ReadAlternation(int _Depth) {
    if (_Depth > MaxDepth)
      return std::nullopt;
    std::vector<TPiece> branches;
    for (;;) {
      std::optional<TPiece> branch = ReadBranch(_Depth);
      if (!branch)
        return std::nullopt;
      branches.push_back(std::move(*branch));
      if (FAt >= FPattern.size() || FPattern[FAt] != '|')
        return Alternation(std::move(branches));
      ++FAt;
    }
  }

  std::optional<TPiece> ReadBranch(int _Depth) {
    TBranch branch;
    while (FAt < FPattern.size() && FPattern[FAt] != '|' && FPattern[FAt] != ')') {
      std::optional<TPiece> atom = ReadAtom(_Depth);
      if (!atom)
        return std::nullopt;
      int minimum = 1;
      bool quantified = false;
      if (!ReadQuantifier(minimum, quantified))
        return std::nullopt;
      if (minimum == 0)
        branch.Other();
      else if (atom->Exact)
        branch.Exact(*atom->Exact);
      else
        branch.Other(atom->Required);
      if (quantified)
        branch.Repeats();
    }
    return branch.Piece();
  }

  // One atom; none: give up.
  std::optional<TPiece> ReadAtom(int _Depth) {
    const auto c = static_cast<unsigned char>(FPattern[FAt]);
    switch (c) {
    case '\\':
      return ReadEscape();
    case '[':
      if (!SkipClass())
        return std::nullopt;
      return TPiece();
    case '(':
      return ReadGroup(_Depth);
    case '*':
    case '+':
    case '?':
    case '{':
      return std::nullopt;
    case '.':
    case '^':
    case '$':
      ++FAt;
      return TPiece();
    default:
      return ReadCharacter();
    }
  }

  TPiece ReadCharacter() {
    size_t end = FAt + 1;
    if (FUtf8)
      while (end < FPattern.size() && (static_cast<unsigned char>(FPattern[end]) & 0xC0) == 0x80)
        ++end;
    const std::string_view character = FPattern.substr(FAt, end - FAt);
    FAt = end;
    const auto first = static_cast<unsigned char>(character[0]);
    // Under ignore case only what the ASCII fold covers: K (U+212A) matches k and ſ (U+017F) s
    // in UTF-8. An LF never lies inside a line.
    const bool foldable =
        !FIgnoreCase ||
        (first < 0x80 && !(FUtf8 && std::string_view("kKsS").find(static_cast<char>(first)) != std::string_view::npos));
    if (foldable && first != LF)
      return {TStrings{std::string(character)}, {}};
    return {};
  }

  // An escaped punctuation character is itself; escapes of character types, anchors and
  // assertions are atoms without a string; those that take arguments or refer back give up.
  std::optional<TPiece> ReadEscape() {
    if (FAt + 1 >= FPattern.size())
      return std::nullopt;
    const auto c = static_cast<unsigned char>(FPattern[FAt + 1]);
    FAt += 2;
    if (c < 0x80 && !IsAsciiAlnum(c)) {
      if (c != LF)
        return TPiece{TStrings{std::string(1, static_cast<char>(c))}, {}};
      return TPiece();
    }
    if (std::string_view("dDwWsShHvVRXNbBtnrfeaAzZG").find(static_cast<char>(c)) != std::string_view::npos &&
        !(c == 'N' && FAt < FPattern.size() && FPattern[FAt] == '{'))
      return TPiece();
    return std::nullopt;
  }

  // [...] with ] first, POSIX [:name:] classes and escapes inside. \c takes the next character,
  // a ] too; a [: that is no POSIX class is read by PCRE2 in ways not followed here.
  bool SkipClass() {
    size_t at = FAt + 1;
    if (at < FPattern.size() && FPattern[at] == '^')
      ++at;
    if (at < FPattern.size() && FPattern[at] == ']')
      ++at;
    while (at < FPattern.size()) {
      const char c = FPattern[at];
      const char next = at + 1 < FPattern.size() ? FPattern[at + 1] : '\0';
      if (c == '\\') {
        if (next == 'c')
          return false;
        at += 2;
      } else if (c == '[' && (next == ':' || next == '.' || next == '=')) {
        size_t end = at + 2;
        while (end < FPattern.size() &&
               (IsAsciiLetter(static_cast<unsigned char>(FPattern[end])) || FPattern[end] == '^'))
          ++end;
        if (end + 1 >= FPattern.size() || FPattern[end] != next || FPattern[end + 1] != ']')
          return false;
        at = end + 2;
      } else if (c == ']') {
        FAt = at + 1;
        return true;
      } else {
        ++at;
      }
    }
    return false;
  }

  std::optional<TPiece> ReadGroup(int _Depth) {
    if (!SkipGroupOpening())
      return std::nullopt;
    std::optional<TPiece> piece = ReadAlternation(_Depth + 1);
    if (!piece || FAt >= FPattern.size() || FPattern[FAt] != ')')
      return std::nullopt;
    ++FAt;
    return piece;
  }

  // Groups whose content matches as it reads: plain, non-capturing (?:, branch-reset (?|, atomic
  // (?> and named (?<name>, (?'name', (?P<name>. Other (? and (* groups change what the reader
  // knows: options, lookarounds, conditions, references, comments, verbs.
  bool SkipGroupOpening() {
    const std::string_view rest = FPattern.substr(FAt);
    if (rest.size() < 2 || (rest[1] != '?' && rest[1] != '*')) {
      FAt += 1;
      return true;
    }
    if (rest[1] == '*' || rest.size() < 3)
      return false;
    if (rest[2] == ':' || rest[2] == '|' || rest[2] == '>') {
      FAt += 3;
      return true;
    }
    size_t at = 0;
    char close = '>';
    if (rest.starts_with("(?P<"))
      at = 4;
    else if (rest.starts_with("(?<"))
      at = 3; // not (?<= or (?<!: a name starts with a letter or _
    else if (rest.starts_with("(?'"))
      at = 3, close = '\'';
    else
      return false;
    if (at >= rest.size() || !(IsAsciiLetter(static_cast<unsigned char>(rest[at])) || rest[at] == '_'))
      return false;
    while (at < rest.size() && (IsAsciiAlnum(static_cast<unsigned char>(rest[at])) || rest[at] == '_'))
      ++at;
    if (at >= rest.size() || rest[at] != close)
      return false;
    FAt += at + 1;
    return true;
  }

  // ? * + {n} {n,} {n,m}, then a lazy ? or possessive +. A { that is no quantifier gives up.
  bool ReadQuantifier(int& _Minimum, bool& _Quantified) {
    if (FAt >= FPattern.size())
      return true;
    const char c = FPattern[FAt];
    if (c == '?' || c == '*' || c == '+') {
      _Minimum = c == '+' ? 1 : 0;
      ++FAt;
    } else if (c == '{') {
      size_t at = FAt + 1;
      int minimum = 0;
      const size_t digits = at;
      while (at < FPattern.size() && FPattern[at] >= '0' && FPattern[at] <= '9' && minimum < 100000)
        minimum = minimum * 10 + (FPattern[at++] - '0');
      if (at == digits || at >= FPattern.size())
        return false;
      if (FPattern[at] == ',')
        for (++at; at < FPattern.size() && FPattern[at] >= '0' && FPattern[at] <= '9';)
          ++at;
      if (at >= FPattern.size() || FPattern[at] != '}')
        return false;
      FAt = at + 1;
      _Minimum = minimum == 0 ? 0 : 1;
    } else {
      return true;
    }
    _Quantified = true;
    if (FAt < FPattern.size() && (FPattern[FAt] == '?' || FPattern[FAt] == '+'))
      ++FAt;
    return true;
  }

  const std::string_view FPattern;
  const bool FIgnoreCase;
  const bool FUtf8;
  size_t FAt = 0;
};

// Atomic groups and possessive quantifiers too: in a block of lines one may take the line's end
// and what follows, and, never giving it back, miss the match the line alone has.
bool LooksPastLine(const std::string& _Pattern) {
  for (std::string_view construct :
       {"(?=", "(?!", "(?<=", "(?<!", "(?(", "(?>", "(*", "\\A", "\\z", "\\Z", "\\G", "\\K", "++", "*+", "?+", "}+"})
    if (_Pattern.find(construct) != std::string::npos)
      return true;
  return false;
}

} // namespace

TRegexTraits RegexTraits(const std::string& _Pattern, bool _IgnoreCase, bool _Utf8) {
  TRegexTraits traits;
  traits.LooksPastLine = LooksPastLine(_Pattern);
  traits.RequiredLiterals = TLiteralReader(_Pattern, _IgnoreCase, _Utf8).Read();
  return traits;
}
