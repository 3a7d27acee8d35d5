// The lines the user marked in a document, the steps between them and their text for the settings.
#include "document/u_Marks.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace {

std::string_view Trimmed(std::string_view _Text) {
  const size_t start = _Text.find_first_not_of(" \t");
  if (start == std::string_view::npos)
    return {};
  return _Text.substr(start, _Text.find_last_not_of(" \t") - start + 1);
}

// A 1-based line number of the text form, as the 0-based line it names; none for anything else
// (a sign, a fraction, a number beyond the lines a grid has).
std::optional<int32_t> LineOfNumber(std::string_view _Text) {
  _Text = Trimmed(_Text);
  uint64_t number = 0;
  const auto [end, error] = std::from_chars(_Text.data(), _Text.data() + _Text.size(), number);
  if (_Text.empty() || error != std::errc() || end != _Text.data() + _Text.size() || number < 1 || number > INT32_MAX)
    return std::nullopt;
  return static_cast<int32_t>(number - 1);
}

using TLineRange = std::pair<int32_t, int32_t>; // first and last line, both marked

// "N" or "N-M", M not before N; none for anything else.
std::optional<TLineRange> RangeOfPart(std::string_view _Part) {
  const size_t dash = _Part.find('-');
  const std::optional<int32_t> first = LineOfNumber(_Part.substr(0, dash));
  if (dash == std::string_view::npos || !first)
    return first ? std::optional<TLineRange>({*first, *first}) : std::nullopt;
  const std::optional<int32_t> last = LineOfNumber(_Part.substr(dash + 1));
  if (!last || *last < *first)
    return std::nullopt;
  return TLineRange{*first, *last};
}

} // namespace

TMarks::TMarks(std::vector<int32_t> _Lines) : FLines(std::move(_Lines)) {
  std::erase_if(FLines, [](int32_t _Line) { return _Line < 0; });
  std::sort(FLines.begin(), FLines.end());
  FLines.erase(std::unique(FLines.begin(), FLines.end()), FLines.end());
}

bool TMarks::Toggle(int32_t _Line) {
  if (_Line < 0)
    return false;
  const auto at = std::lower_bound(FLines.begin(), FLines.end(), _Line);
  if (at != FLines.end() && *at == _Line) {
    FLines.erase(at);
    return false;
  }
  FLines.insert(at, _Line);
  return true;
}

bool TMarks::Marked(int32_t _Line) const { return std::binary_search(FLines.begin(), FLines.end(), _Line); }

std::optional<int32_t> TMarks::Next(int32_t _Line) const {
  if (FLines.empty())
    return std::nullopt;
  const auto after = std::upper_bound(FLines.begin(), FLines.end(), _Line);
  return after != FLines.end() ? *after : FLines.front();
}

std::optional<int32_t> TMarks::Previous(int32_t _Line) const {
  if (FLines.empty())
    return std::nullopt;
  const auto at = std::lower_bound(FLines.begin(), FLines.end(), _Line);
  return at != FLines.begin() ? *(at - 1) : FLines.back();
}

void TMarks::Trim(int64_t _LineCount) {
  FLines.erase(std::lower_bound(FLines.begin(), FLines.end(), std::clamp<int64_t>(_LineCount, 0, INT32_MAX)),
               FLines.end());
}

std::string TMarks::ToText() const {
  std::string text;
  for (size_t i = 0; i < FLines.size();) {
    size_t last = i;
    while (last + 1 < FLines.size() && FLines[last + 1] == FLines[last] + 1)
      ++last;
    if (!text.empty())
      text += ',';
    text += std::to_string(int64_t(FLines[i]) + 1);
    if (last > i)
      text.append("-").append(std::to_string(int64_t(FLines[last]) + 1));
    i = last + 1;
  }
  return text;
}

TMarks TMarks::FromText(std::string_view _Text, int64_t _Max) {
  // The ranges first: one range can name more lines than are kept, and the first ones kept
  // need not be written first.
  std::vector<TLineRange> ranges;
  for (size_t start = 0; start <= _Text.size();) {
    const size_t comma = std::min(_Text.find(',', start), _Text.size());
    if (const std::optional<TLineRange> range = RangeOfPart(_Text.substr(start, comma - start)))
      ranges.push_back(*range);
    start = comma + 1;
  }
  std::sort(ranges.begin(), ranges.end());
  TMarks marks;
  for (const auto& [first, last] : ranges) {
    if (marks.Count() >= _Max)
      break;
    const int64_t from = marks.FLines.empty() ? first : std::max<int64_t>(first, int64_t(marks.FLines.back()) + 1);
    for (int64_t line = from; line <= last && marks.Count() < _Max; ++line)
      marks.FLines.push_back(static_cast<int32_t>(line));
  }
  return marks;
}

std::string MarkedNumberText(std::string_view _Number, bool _Marked) {
  std::string text;
  if (_Marked)
    text = MarkSign;
  text += _Number;
  return text;
}
