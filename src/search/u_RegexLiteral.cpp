// A small reader of the PCRE2 syntax that finds the runs of literal characters of the top-level
// sequence; it gives up (no string) at anything it does not know, as a wrong string would make
// the search miss lines that match.
#include "search/u_RegexLiteral.h"

#include <cstddef>
#include <optional>
#include <string_view>

#include "text/u_LineEnds.h"

namespace {

bool IsAsciiAlnum(unsigned char _Byte) {
  return (_Byte >= '0' && _Byte <= '9') || (_Byte >= 'a' && _Byte <= 'z') || (_Byte >= 'A' && _Byte <= 'Z');
}

// Reads the top-level sequence; Read gives the longest required run, or nothing when it gave up.
class TLiteralReader {
public:
  TLiteralReader(std::string_view _Pattern, bool _IgnoreCase, bool _Utf8)
      : FPattern(_Pattern), FIgnoreCase(_IgnoreCase), FUtf8(_Utf8) {}

  std::optional<std::string> Read() {
    while (FAt < FPattern.size()) {
      std::string atom;
      if (!ReadAtom(atom))
        return std::nullopt;
      int minimum = 1;
      bool quantified = false;
      if (!ReadQuantifier(minimum, quantified))
        return std::nullopt;
      if (minimum == 0) {
        EndRun();
        continue;
      }
      if (atom.empty())
        EndRun();
      else
        FRun += atom;
      if (quantified)
        EndRun();
    }
    EndRun();
    return FBest;
  }

private:
  void EndRun() {
    if (FRun.size() > FBest.size())
      FBest = FRun;
    FRun.clear();
  }

  // One atom: its bytes when it is a character the prefilter can look for, else empty. False:
  // give up.
  bool ReadAtom(std::string& _Literal) {
    const auto c = static_cast<unsigned char>(FPattern[FAt]);
    switch (c) {
    case '\\':
      return ReadEscape(_Literal);
    case '[':
      return SkipClass();
    case '(':
      return SkipGroup();
    case ')':
    case '|':
    case '*':
    case '+':
    case '?':
    case '{':
      return false;
    case '.':
    case '^':
    case '$':
      ++FAt;
      return true;
    default:
      return ReadCharacter(_Literal);
    }
  }

  bool ReadCharacter(std::string& _Literal) {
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
      _Literal = character;
    return true;
  }

  // An escaped punctuation character is itself; escapes of character types, anchors and
  // assertions are atoms without a literal; those that take arguments or quote give up.
  bool ReadEscape(std::string& _Literal) {
    if (FAt + 1 >= FPattern.size())
      return false;
    const auto c = static_cast<unsigned char>(FPattern[FAt + 1]);
    FAt += 2;
    if (c < 0x80 && !IsAsciiAlnum(c)) {
      if (c != LF)
        _Literal = std::string(1, static_cast<char>(c));
      return true;
    }
    return std::string_view("dDwWsShHvVRXNbBtnrfeaAzZG").find(static_cast<char>(c)) != std::string_view::npos &&
           !(c == 'N' && FAt < FPattern.size() && FPattern[FAt] == '{');
  }

  // [...] with ] first, POSIX [:name:] classes and escapes inside.
  bool SkipClass() {
    size_t at = FAt + 1;
    if (at < FPattern.size() && FPattern[at] == '^')
      ++at;
    if (at < FPattern.size() && FPattern[at] == ']')
      ++at;
    while (at < FPattern.size()) {
      if (FPattern[at] == '\\') {
        at += 2;
      } else if (FPattern.compare(at, 2, "[:") == 0) {
        const size_t close = FPattern.find(":]", at + 2);
        if (close == std::string_view::npos)
          return false;
        at = close + 2;
      } else if (FPattern[at] == ']') {
        FAt = at + 1;
        return true;
      } else {
        ++at;
      }
    }
    return false;
  }

  // A plain group is one atom without a literal; (? and (* groups change what the reader knows.
  bool SkipGroup() {
    if (FAt + 1 < FPattern.size() && (FPattern[FAt + 1] == '?' || FPattern[FAt + 1] == '*'))
      return false;
    int depth = 0;
    while (FAt < FPattern.size()) {
      const char c = FPattern[FAt];
      if (c == '\\') {
        FAt += 2;
      } else if (c == '[') {
        if (!SkipClass())
          return false;
      } else {
        ++FAt;
        depth += c == '(' ? 1 : c == ')' ? -1 : 0;
        if (depth == 0)
          return true;
      }
    }
    return false;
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
  std::string FRun;
  std::string FBest;
};

bool LooksPastLine(const std::string& _Pattern) {
  for (std::string_view construct : {"(?=", "(?!", "(?<=", "(?<!", "(?(", "(*", "\\A", "\\z", "\\Z", "\\G", "\\K"})
    if (_Pattern.find(construct) != std::string::npos)
      return true;
  return false;
}

} // namespace

TRegexTraits RegexTraits(const std::string& _Pattern, bool _IgnoreCase, bool _Utf8) {
  TRegexTraits traits;
  traits.LooksPastLine = LooksPastLine(_Pattern);
  traits.RequiredLiteral = TLiteralReader(_Pattern, _IgnoreCase, _Utf8).Read().value_or("");
  return traits;
}
