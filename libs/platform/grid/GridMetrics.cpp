// Axis geometry over a sparse map of extents, and the scroll mapping.
#include "grid/GridMetrics.h"

#include <algorithm>
#include <climits>
#include <iterator>

namespace gui {

void TGridAxis::SetCount(int Value) {
  FCount = std::max(0, Value);
  FExtents.erase(FExtents.lower_bound(FCount), FExtents.end());
}

void TGridAxis::SetDefaultExtent(int Value) {
  FDefaultExtent = Value;
  FExtents.clear();
}

int TGridAxis::Extent(int Index) const {
  auto it = FExtents.find(Index);
  return it == FExtents.end() ? FDefaultExtent : it->second;
}

void TGridAxis::SetExtent(int Index, int Value) {
  if (Index < 0 || Index >= FCount)
    return;
  if (Value == FDefaultExtent)
    FExtents.erase(Index);
  else
    FExtents[Index] = Value;
}

int64_t TGridAxis::Span(int From, int To) const {
  From = std::max(From, 0);
  if (To <= From)
    return 0;
  int64_t defaultStep = StepOf(FDefaultExtent);
  int64_t sum = int64_t(To - From) * defaultStep;
  for (auto it = FExtents.lower_bound(From); it != FExtents.end() && it->first < To; ++it)
    sum += StepOf(it->second) - defaultStep;
  return sum;
}

int TGridAxis::CellAt(int From, int64_t Offset) const {
  From = std::max(From, 0);
  if (Offset < 0 || From >= FCount)
    return std::min(From, FCount);
  int64_t defaultStep = StepOf(FDefaultExtent);
  int64_t done = 0;
  int cell = From;
  auto it = FExtents.lower_bound(From);
  for (;;) {
    int runEnd = it == FExtents.end() ? FCount : std::min(it->first, FCount);
    if (defaultStep > 0) {
      int64_t runSpan = int64_t(runEnd - cell) * defaultStep;
      if (Offset < done + runSpan)
        return cell + static_cast<int>((Offset - done) / defaultStep);
      done += runSpan;
    }
    if (runEnd >= FCount)
      return FCount;
    int64_t step = StepOf(it->second);
    if (Offset < done + step)
      return it->first;
    done += step;
    cell = it->first + 1;
    ++it;
  }
}

int TGridAxis::NextShown(int Index) const {
  Index = std::max(Index, 0);
  bool defaultShown = FDefaultExtent > 0;
  for (auto it = FExtents.lower_bound(Index); Index < FCount; ++it) {
    int runEnd = it == FExtents.end() ? FCount : it->first;
    if (defaultShown && Index < runEnd)
      return Index;
    if (it == FExtents.end())
      return FCount;
    if (it->second > 0)
      return it->first;
    Index = it->first + 1;
  }
  return FCount;
}

int TGridAxis::FirstFitting(int Last, int64_t Room) const {
  int64_t defaultStep = StepOf(FDefaultExtent);
  int64_t used = 0;
  int best = Last + 1;
  int cell = Last;
  auto it = FExtents.upper_bound(Last);
  while (cell >= FFixedCount) {
    // The cells from the next override below `cell` (exclusive) up to `cell` take the default.
    int override = -1;
    if (it != FExtents.begin() && std::prev(it)->first >= FFixedCount)
      override = std::prev(it)->first;
    int runStart = std::max(override + 1, FFixedCount);
    if (defaultStep > 0 && runStart <= cell) {
      int64_t run = int64_t(cell - runStart) + 1;
      int64_t fits = Room >= used ? (Room - used) / defaultStep : 0;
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
    if (used + step > Room)
      return best;
    used += step;
    best = override;
    cell = override - 1;
  }
  return best;
}

int TGridAxis::PrevShown(int Index, int Low) const {
  bool defaultShown = FDefaultExtent > 0;
  auto it = FExtents.upper_bound(Index);
  while (Index >= Low) {
    int override = it == FExtents.begin() ? -1 : std::prev(it)->first;
    if (override < Index) {
      // Index down to override + 1 take the default.
      if (defaultShown)
        return Index;
      Index = override;
      continue;
    }
    --it;
    if (it->second > 0)
      return Index;
    --Index;
  }
  return Low - 1;
}

int TGridAxis::MaxFirst(int Last, int ClientExtent) const {
  if (Last < FFixedCount)
    return Last;
  int64_t room = int64_t(ClientExtent) + FLineWidth - FixedBoundary();
  // Hidden cells take no room, so the first fitting cell may be hidden; the top-left is the
  // shown cell after it, which fits as well.
  int first = FirstFitting(Last, room);
  int shown = first <= Last ? NextShown(first) : FCount;
  if (shown <= Last)
    return shown;
  if (Extent(Last) > 0)
    return Last;
  // Only hidden cells fit: the shown cell before them answers, as a cell too large to fit does.
  int before = PrevShown(Last - 1, FFixedCount);
  return before >= FFixedCount ? before : Last;
}

int TGridAxis::LastFullVisible(int First, int ClientExtent) const {
  int64_t room = int64_t(ClientExtent) + FLineWidth - FixedBoundary();
  if (room < 0)
    return First - 1;
  return std::min(CellAt(First, room), FCount) - 1;
}

int TScrollMap::Maximum() const {
  int64_t span = Last - First;
  if (span <= 0)
    return 0;
  return static_cast<int>(std::min<int64_t>(span, INT_MAX));
}

int TScrollMap::ToScroll(int64_t Index) const {
  Index = std::clamp(Index, First, std::max(First, Last));
  int maximum = Maximum();
  using Wide = unsigned __int128;
  auto span = static_cast<Wide>(std::max<int64_t>(0, Last - First));
  if (span <= static_cast<Wide>(maximum))
    return static_cast<int>(Index - First);
  Wide scaled = (static_cast<Wide>(Index - First) * static_cast<Wide>(maximum) + span / 2) / span;
  return static_cast<int>(scaled);
}

int64_t TScrollMap::FromScroll(int Value) const {
  int maximum = Maximum();
  Value = std::clamp(Value, 0, maximum);
  using Wide = unsigned __int128;
  auto span = static_cast<Wide>(std::max<int64_t>(0, Last - First));
  if (span <= static_cast<Wide>(maximum))
    return First + Value;
  Wide scaled = (static_cast<Wide>(Value) * span + static_cast<Wide>(maximum) / 2) / static_cast<Wide>(maximum);
  return First + static_cast<int64_t>(scaled);
}

} // namespace gui
