// Axis geometry over a sparse map of extents, and the scroll mapping.
#include "grid/GridMetrics.h"

#include <algorithm>
#include <climits>
#include <iterator>

namespace gui {

void TGridAxis::SetCount(int _Value) {
  FCount = std::max(0, _Value);
  FExtents.erase(FExtents.lower_bound(FCount), FExtents.end());
}

void TGridAxis::SetDefaultExtent(int _Value) {
  FDefaultExtent = _Value;
  FExtents.clear();
}

int TGridAxis::Extent(int _Index) const {
  auto it = FExtents.find(_Index);
  return it == FExtents.end() ? FDefaultExtent : it->second;
}

void TGridAxis::SetExtent(int _Index, int _Value) {
  if (_Index < 0 || _Index >= FCount)
    return;
  if (_Value == FDefaultExtent)
    FExtents.erase(_Index);
  else
    FExtents[_Index] = _Value;
}

int64_t TGridAxis::Span(int _From, int _To) const {
  _From = std::max(_From, 0);
  if (_To <= _From)
    return 0;
  int64_t defaultStep = StepOf(FDefaultExtent);
  int64_t sum = int64_t(_To - _From) * defaultStep;
  for (auto it = FExtents.lower_bound(_From); it != FExtents.end() && it->first < _To; ++it)
    sum += StepOf(it->second) - defaultStep;
  return sum;
}

int TGridAxis::CellAt(int _From, int64_t _Offset) const {
  _From = std::max(_From, 0);
  if (_Offset < 0 || _From >= FCount)
    return std::min(_From, FCount);
  int64_t defaultStep = StepOf(FDefaultExtent);
  int64_t done = 0;
  int cell = _From;
  auto it = FExtents.lower_bound(_From);
  for (;;) {
    int runEnd = it == FExtents.end() ? FCount : std::min(it->first, FCount);
    if (defaultStep > 0) {
      int64_t runSpan = int64_t(runEnd - cell) * defaultStep;
      if (_Offset < done + runSpan)
        return cell + static_cast<int>((_Offset - done) / defaultStep);
      done += runSpan;
    }
    if (runEnd >= FCount)
      return FCount;
    int64_t step = StepOf(it->second);
    if (_Offset < done + step)
      return it->first;
    done += step;
    cell = it->first + 1;
    ++it;
  }
}

int64_t TGridAxis::ScrolledExtent(int _ClientExtent) const {
  return std::max<int64_t>(0, _ClientExtent - FixedBoundary());
}

int64_t TGridAxis::MaxScrollPixel(int _ClientExtent) const {
  return std::max<int64_t>(0, ScrolledStart(FCount) - ScrolledExtent(_ClientExtent));
}

TAxisPlace TGridAxis::PlaceAt(int64_t _Pixel, int _ClientExtent) const {
  const int64_t pixel = std::clamp<int64_t>(_Pixel, 0, MaxScrollPixel(_ClientExtent));
  const int first = std::clamp(CellAt(FFixedCount, pixel), FFixedCount, std::max(FFixedCount, FCount - 1));
  // A pixel past every shown cell (only hidden ones after it) leaves no offset to keep.
  const int64_t offset = std::clamp<int64_t>(pixel - ScrolledStart(first), 0, std::max(0, Extent(first)));
  return TAxisPlace{first, static_cast<int>(offset)};
}

int64_t TGridAxis::NearestShowing(int _Index, int64_t _Pixel, int _ClientExtent) const {
  const int64_t start = ScrolledStart(_Index);
  const int64_t alignedEnd = start + Step(_Index) - ScrolledExtent(_ClientExtent);
  return std::clamp(_Pixel, std::min(start, alignedEnd), std::max(start, alignedEnd));
}

int TGridAxis::NextShown(int _Index) const {
  _Index = std::max(_Index, 0);
  bool defaultShown = FDefaultExtent > 0;
  for (auto it = FExtents.lower_bound(_Index); _Index < FCount; ++it) {
    int runEnd = it == FExtents.end() ? FCount : it->first;
    if (defaultShown && _Index < runEnd)
      return _Index;
    if (it == FExtents.end())
      return FCount;
    if (it->second > 0)
      return it->first;
    _Index = it->first + 1;
  }
  return FCount;
}

int TGridAxis::FirstFitting(int _Last, int64_t _Room) const {
  int64_t defaultStep = StepOf(FDefaultExtent);
  int64_t used = 0;
  int best = _Last + 1;
  int cell = _Last;
  auto it = FExtents.upper_bound(_Last);
  while (cell >= FFixedCount) {
    // The cells from the next override below `cell` (exclusive) up to `cell` take the default.
    int override = -1;
    if (it != FExtents.begin() && std::prev(it)->first >= FFixedCount)
      override = std::prev(it)->first;
    int runStart = std::max(override + 1, FFixedCount);
    if (defaultStep > 0 && runStart <= cell) {
      int64_t run = int64_t(cell - runStart) + 1;
      int64_t fits = _Room >= used ? (_Room - used) / defaultStep : 0;
      if (fits < run)
        return fits > 0 ? cell - static_cast<int>(fits) + 1 : best;
      used += run * defaultStep;
    }
    if (runStart <= cell)
      best = runStart;
    if (override < 0)
      break;
    --it;
    int64_t step = StepOf(it->second);
    if (used + step > _Room)
      return best;
    used += step;
    best = override;
    cell = override - 1;
  }
  return best;
}

int TGridAxis::PrevShown(int _Index, int _Low) const {
  bool defaultShown = FDefaultExtent > 0;
  auto it = FExtents.upper_bound(_Index);
  while (_Index >= _Low) {
    int override = it == FExtents.begin() ? -1 : std::prev(it)->first;
    if (override < _Index) {
      // `_Index` down to override + 1 take the default.
      if (defaultShown)
        return _Index;
      _Index = override;
      continue;
    }
    --it;
    if (it->second > 0)
      return _Index;
    --_Index;
  }
  return _Low - 1;
}

int TGridAxis::MaxFirst(int _Last, int _ClientExtent) const {
  if (_Last < FFixedCount)
    return _Last;
  int64_t room = int64_t(_ClientExtent) + FLineWidth - FixedBoundary();
  // Hidden cells take no room, so the first fitting cell may be hidden; the top-left is the
  // shown cell after it, which fits as well.
  int first = FirstFitting(_Last, room);
  int shown = first <= _Last ? NextShown(first) : FCount;
  if (shown <= _Last)
    return shown;
  if (Extent(_Last) > 0)
    return _Last;
  // Only hidden cells fit: the shown cell before them answers, as a cell too large to fit does.
  int before = PrevShown(_Last - 1, FFixedCount);
  return before >= FFixedCount ? before : _Last;
}

int TGridAxis::LastFullVisible(int _First, int _ClientExtent) const {
  int64_t room = int64_t(_ClientExtent) + FLineWidth - FixedBoundary();
  if (room < 0)
    return _First - 1;
  return std::min(CellAt(_First, room), FCount) - 1;
}

int TScrollMap::Maximum() const {
  int64_t span = Last - First;
  if (span <= 0)
    return 0;
  return static_cast<int>(std::min<int64_t>(span, INT_MAX));
}

int TScrollMap::ToScroll(int64_t _Index) const {
  _Index = std::clamp(_Index, First, std::max(First, Last));
  int maximum = Maximum();
  using TWide = unsigned __int128;
  auto span = static_cast<TWide>(std::max<int64_t>(0, Last - First));
  if (span <= static_cast<TWide>(maximum))
    return static_cast<int>(_Index - First);
  TWide scaled = (static_cast<TWide>(_Index - First) * static_cast<TWide>(maximum) + span / 2) / span;
  return static_cast<int>(scaled);
}

int64_t TScrollMap::FromScroll(int _Value) const {
  int maximum = Maximum();
  _Value = std::clamp(_Value, 0, maximum);
  using TWide = unsigned __int128;
  auto span = static_cast<TWide>(std::max<int64_t>(0, Last - First));
  if (span <= static_cast<TWide>(maximum))
    return First + _Value;
  TWide scaled = (static_cast<TWide>(_Value) * span + static_cast<TWide>(maximum) / 2) / static_cast<TWide>(maximum);
  return First + static_cast<int64_t>(scaled);
}

} // namespace gui
