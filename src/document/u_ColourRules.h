// Colour rules: a line whose shown text matches a rule's pattern is painted in the rule's colours.
// The user's rules in their order, the log levels' own rules after them, the first rule that
// matches a line deciding, and the colours made readable on the palette's base. No Qt.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "search/u_EncodedRequest.h"

/// A colour as the screen takes it.
struct TRgb {
  uint8_t Red = 0;
  uint8_t Green = 0;
  uint8_t Blue = 0;
  bool operator==(const TRgb&) const = default;
};

/// One rule: what a line must hold and how a line that holds it is painted. A colour left out
/// is the palette's.
struct TColourRule {
  std::string Name;
  TFindRequest Pattern;
  std::optional<TRgb> Foreground;
  std::optional<TRgb> Background;
  bool Bold = false;
  bool Enabled = true;
  bool operator==(const TColourRule&) const = default;
};

/// The rules in their order, each pattern compiled once for UTF-8 text. Copies share the
/// compiled patterns. Match from one thread at a time (it keeps the regex search's scratch).
class TColourRules {
public:
  TColourRules();
  explicit TColourRules(std::vector<TColourRule> _Rules);
  TColourRules(const TColourRules& _Other);
  TColourRules& operator=(const TColourRules& _Other);
  TColourRules(TColourRules&&) noexcept;
  TColourRules& operator=(TColourRules&&) noexcept;
  ~TColourRules();

  const std::vector<TColourRule>& Rules() const { return FRules; }
  int64_t Count() const { return static_cast<int64_t>(FRules.size()); }

  /// The first enabled rule whose pattern matches somewhere in `_LineText` (a line as the window
  /// shows it: UTF-8, without its line end), or null. A rule whose pattern is refused or empty
  /// matches nothing, and so does one whose search gives up (a regex that backtracks without end).
  const TColourRule* Match(std::string_view _LineText) const;

  /// Why rule `_Index`'s pattern can match nothing: the find bar's message for a refused pattern
  /// ("... at offset N"), a note for an empty one; "" when it can match.
  std::string Refusal(int64_t _Index) const;

private:
  struct TCompiled;
  void Compile();

  std::vector<TColourRule> FRules;
  std::vector<TCompiled> FCompiled;
  mutable std::vector<TFileMatch> FMatches;
};

/// Why `_Request` cannot be a rule's pattern (the find bar's message, or a note for an empty
/// pattern); "" when it can.
std::string ColourRuleRefusal(const TFindRequest& _Request);

/// The contrast of two colours as WCAG 2 defines it: from 1 (the same) to 21 (black on white).
double ContrastRatio(TRgb _First, TRgb _Second);
/// Text reads on a background at this contrast or more (WCAG's AA for body text).
inline constexpr double ReadableContrast = 4.5;
/// A base (the view's background) darker than middle grey: the light variants of colours fit it.
bool IsDarkBase(TRgb _Base);
/// `_Colour` as it is when it reads on `_Base`; else mixed towards white (on a dark base) or black
/// (on a light one) just far enough to read, so that it keeps its hue as far as it can.
TRgb ReadableOn(TRgb _Colour, TRgb _Base);

/// The log levels' rules, most severe first, in the variant that reads on `_Base`: ERROR, FATAL,
/// CRIT and CRITICAL red, WARN and WARNING amber, DEBUG and TRACE grey; a level has a rule for
/// each of its words, all of the level's name and colour. A level counts as a whole word in
/// capitals, as logs write it ("ERROR", "[WARN]", "DEBUG:"), or in any case as the value of a
/// level key ("level=error", "\"level\":\"warn\"", "Level: Debug"): a lower-case "error" in a
/// message ("0 errors", "on error retry") colours nothing.
std::vector<TColourRule> LevelColourRules(TRgb _Base);

/// The rules a view paints with: `_Rules` in their order, then, with `_LevelColours`, the log
/// levels' for `_Base`. A foreground given without a background is made readable on `_Base`
/// (ReadableOn); a background given without a foreground gets `_Text` (the palette's text colour)
/// when that reads on it, else black or white, whichever reads better. A rule with both keeps them
/// as chosen.
TColourRules ShownColourRules(const TColourRules& _Rules, bool _LevelColours, TRgb _Base, TRgb _Text);
