// Colour rules: each pattern compiled as the find bar compiles it for UTF-8 text, asked for its
// first match only; the log levels' rules; the contrast of colours by WCAG's relative luminance.
#include "document/u_ColourRules.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "rtl/Exceptions.h"
#include "u_jxTranslator.h"

namespace {

// Linear light of one sRGB channel.
double Linear(uint8_t _Channel) {
  const double c = _Channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(TRgb _Colour) {
  return 0.2126 * Linear(_Colour.Red) + 0.7152 * Linear(_Colour.Green) + 0.0722 * Linear(_Colour.Blue);
}

TRgb Mix(TRgb _From, TRgb _To, double _Share) {
  auto channel = [_Share](uint8_t _A, uint8_t _B) {
    return static_cast<uint8_t>(std::lround(_A + (_B - _A) * _Share));
  };
  return {channel(_From.Red, _To.Red), channel(_From.Green, _To.Green), channel(_From.Blue, _To.Blue)};
}

constexpr TRgb White{255, 255, 255};
constexpr TRgb Black{0, 0, 0};

// A level's colour in its two variants, for a light base and for a dark one, and its words: each
// a pattern of its own, whose word the search looks for before the expression runs.
struct TLevel {
  const char* Name;
  std::vector<const char*> Words; // in capitals
  const char* KeyValues;          // the values of a level key, an alternation
  TRgb OnLight;
  TRgb OnDark;
};

// Both variants read at 4.5:1 or more on white and on a near-black base (#1E1E1E) alike.
const TLevel Levels[] = {
    {"Errors",
     {"ERROR", "FATAL", "CRIT(?:ICAL)?"},
     "error|fatal|crit(?:ical)?",
     {0xC6, 0x28, 0x28},
     {0xFF, 0x6B, 0x6B}},
    {"Warnings", {"WARN(?:ING)?"}, "warn(?:ing)?", {0x94, 0x5F, 0x00}, {0xFF, 0xB3, 0x00}},
    {"Debug and trace", {"DEBUG", "TRACE"}, "debug|trace", {0x6B, 0x6B, 0x6B}, {0x9E, 0x9E, 0x9E}},
};

} // namespace

struct TColourRules::TCompiled {
  std::shared_ptr<const TPattern> Pattern; // null: the rule matches nothing
  std::string Refusal;
  // Made on the first match and never shared: each copy of the rules searches with its own.
  mutable std::unique_ptr<TPattern::TScratch> Scratch;
};

std::string ColourRuleRefusal(const TFindRequest& _Request) {
  if (_Request.Pattern.empty())
    return _("The pattern is empty");
  const TEncodedRequest encoded(_Request, TTextEncoding::Utf8);
  return encoded.Kind() == TEncodedRequest::TKind::Refused ? encoded.Message() : std::string();
}

TColourRules::TColourRules() = default;

TColourRules::TColourRules(std::vector<TColourRule> _Rules) : FRules(std::move(_Rules)) { Compile(); }

TColourRules::TColourRules(const TColourRules& _Other) : FRules(_Other.FRules) {
  for (const TCompiled& compiled : _Other.FCompiled)
    FCompiled.push_back({compiled.Pattern, compiled.Refusal, nullptr});
}

TColourRules& TColourRules::operator=(const TColourRules& _Other) {
  if (this != &_Other)
    *this = TColourRules(_Other);
  return *this;
}

TColourRules::TColourRules(TColourRules&&) noexcept = default;
TColourRules& TColourRules::operator=(TColourRules&&) noexcept = default;
TColourRules::~TColourRules() = default;

void TColourRules::Compile() {
  FCompiled.clear();
  FCompiled.reserve(FRules.size());
  for (const TColourRule& rule : FRules) {
    TCompiled& compiled = FCompiled.emplace_back();
    compiled.Refusal = ColourRuleRefusal(rule.Pattern);
    if (!compiled.Refusal.empty())
      continue;
    compiled.Pattern = TEncodedRequest(rule.Pattern, TTextEncoding::Utf8).Pattern();
  }
}

const TColourRule* TColourRules::Match(std::string_view _LineText) const {
  TLineRun run;
  run.Text = _LineText.data();
  run.Length = static_cast<int64_t>(_LineText.size());
  std::vector<TFileMatch>& matches = FMatches;
  matches.clear();
  for (size_t i = 0; i < FRules.size(); ++i) {
    const TCompiled& compiled = FCompiled[i];
    if (!FRules[i].Enabled || !compiled.Pattern)
      continue;
    if (!compiled.Scratch)
      compiled.Scratch = std::make_unique<TPattern::TScratch>(*compiled.Pattern);
    try {
      compiled.Pattern->FindInRun(run, TMatchMode::FirstPerLine, *compiled.Scratch, matches, 1);
    } catch (const rtl::Exception&) {
      continue; // the search gave up on this line: no colour is better than no paint
    }
    if (!matches.empty())
      return &FRules[i];
  }
  return nullptr;
}

std::string TColourRules::Refusal(int64_t _Index) const {
  return _Index >= 0 && _Index < Count() ? FCompiled[static_cast<size_t>(_Index)].Refusal : std::string();
}

double ContrastRatio(TRgb _First, TRgb _Second) {
  const double first = RelativeLuminance(_First);
  const double second = RelativeLuminance(_Second);
  return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

bool IsDarkBase(TRgb _Base) { return ContrastRatio(_Base, White) > ContrastRatio(_Base, Black); }

TRgb ReadableOn(TRgb _Colour, TRgb _Base) {
  if (ContrastRatio(_Colour, _Base) >= ReadableContrast)
    return _Colour;
  const TRgb target = IsDarkBase(_Base) ? White : Black;
  // The contrast grows as the colour goes towards the target; white and black read on any base
  // they are chosen for (at least 4.58:1 at the turning point), so the search ends in a colour that reads.
  double low = 0, high = 1;
  for (int step = 0; step < 16; ++step) {
    const double middle = (low + high) / 2;
    (ContrastRatio(Mix(_Colour, target, middle), _Base) >= ReadableContrast ? high : low) = middle;
  }
  return Mix(_Colour, target, high);
}

std::vector<TColourRule> LevelColourRules(TRgb _Base) {
  const bool dark = IsDarkBase(_Base);
  std::vector<TColourRule> rules;
  for (const TLevel& level : Levels) {
    const TRgb colour = ReadableOn(dark ? level.OnDark : level.OnLight, _Base);
    auto add = [&](const std::string& _Pattern, bool _MatchCase) {
      rules.push_back({_(level.Name), {_Pattern, true, _MatchCase}, colour, std::nullopt, false, true});
    };
    for (const char* word : level.Words)
      add(std::string("\\b") + word + "\\b", true);
    // A key's value may stand in quotes ("level":"warn"), and the key and its value be written in any case.
    add(std::string("\\blevel\"?\\s*[:=]\\s*\"?(?:") + level.KeyValues + ")\\b", false);
  }
  return rules;
}

TColourRules ShownColourRules(const TColourRules& _Rules, bool _LevelColours, TRgb _Base, TRgb _Text) {
  std::vector<TColourRule> shown = _Rules.Rules();
  for (TColourRule& rule : shown) {
    if (rule.Foreground && !rule.Background)
      rule.Foreground = ReadableOn(*rule.Foreground, _Base);
    else if (!rule.Foreground && rule.Background)
      rule.Foreground =
          ContrastRatio(_Text, *rule.Background) >= ReadableContrast
              ? _Text
              : (ContrastRatio(Black, *rule.Background) >= ContrastRatio(White, *rule.Background) ? Black : White);
  }
  if (_LevelColours)
    for (TColourRule& rule : LevelColourRules(_Base))
      shown.push_back(std::move(rule));
  return TColourRules(std::move(shown));
}
