// A line set's blocks, each in the form that takes the fewest bytes for its members as they are
// appended.
#include "search/u_LineSet.h"

#include <algorithm>
#include <bit>

namespace {

// Each line is split into a block number (line / 65536) and a 16-bit offset within that block.
// Lookups by index search the blocks by Before and finish with Select; lookups by line search by
// Number and finish with Rank. Public methods take FLock once and then use the Held helpers, which
// expect it held. Appending touches just the last block, and FLast keeps the lines ascending,
// which the binary searches rely on. No block stays in the list without members.
constexpr int32_t WordBits = 16;
// 65536 / 16 = 4096 words. An array of 4096 offsets takes the same room, so this is also the
// longest array worth keeping.
constexpr size_t BitmapWords = static_cast<size_t>(TLineSet::BlockLines / WordBits);

} // namespace

int32_t TLineSet::TBlock::Select(int32_t _Index) const {
  switch (Form) {
  case TForm::Array:
    return Data[static_cast<size_t>(_Index)];
  case TForm::Runs:
    for (size_t i = 0; i < Data.size(); i += 2) {
      // The second word holds the count less one, so that a run over the whole block, 65536 lines,
      // still fits 16 bits. With the runs {10, 2, 20, 0}, index 3 passes the first run's three
      // members and gives 20.
      const int32_t length = Data[i + 1] + 1;
      if (_Index < length)
        return Data[i] + _Index;
      _Index -= length;
    }
    break;
  case TForm::Bitmap:
    for (size_t w = 0; w < BitmapWords; ++w) {
      uint32_t word = Data[w];
      const int32_t bits = std::popcount(word);
      if (_Index >= bits) {
        _Index -= bits;
        continue;
      }
      for (; _Index > 0; --_Index)
        word &= word - 1; // drops the lowest member
      // With index 1 left in word 2 and bits 2 and 4 set, bit 2 is dropped above and the result is
      // 2 * 16 + 4 = 36.
      return static_cast<int32_t>(w) * WordBits + std::countr_zero(word);
    }
    break;
  }
  return -1;
}

int32_t TLineSet::TBlock::Rank(int32_t _Offset) const {
  switch (Form) {
  case TForm::Array:
    return static_cast<int32_t>(std::lower_bound(Data.begin(), Data.end(), _Offset) - Data.begin());
  case TForm::Runs: {
    int32_t rank = 0;
    // The walk stops at the first run that starts at or after the offset, and a run the offset
    // cuts counts only its part before it: the run {10, 2} adds 2 for offset 12.
    for (size_t i = 0; i < Data.size() && Data[i] < _Offset; i += 2)
      rank += std::min<int32_t>(Data[i + 1] + 1, _Offset - Data[i]);
    return rank;
  }
  case TForm::Bitmap: {
    int32_t rank = 0;
    const size_t whole = static_cast<size_t>(_Offset / WordBits);
    for (size_t w = 0; w < whole; ++w)
      rank += std::popcount(static_cast<uint32_t>(Data[w]));
    // Offset 35 counts two whole words, then the low 3 bits of the third (offsets 32 to 34). With
    // no rest the next word is not read.
    if (const int32_t rest = _Offset % WordBits; rest > 0)
      rank += std::popcount(static_cast<uint32_t>(Data[whole]) & ((1u << rest) - 1));
    return rank;
  }
  }
  return 0;
}

// A block starts as runs and becomes an array once that is cheaper (runs only grow in number),
// and a bitmap once the array would take more than the bitmap's 8 KiB: its form is always the
// cheapest of the three, but for a block whose runs became dearer than an array that grew back.
void TLineSet::TBlock::Add(uint16_t _Offset) {
  ++Count;
  switch (Form) {
  case TForm::Runs:
    if (!Data.empty() && Data[Data.size() - 2] + Data.back() + 1 == _Offset)
      ++Data.back();
    else
      Data.insert(Data.end(), {_Offset, 0});
    // Two words a run are weighed against one word a member: 5 and 9 as runs take 4 words for 2
    // members, so they become an array. A lone run is kept although a single member would be
    // cheaper as an array, since it may still grow.
    if (Data.size() > 2 && (Data.size() > static_cast<size_t>(Count) || Data.size() > BitmapWords)) {
      std::vector<uint16_t> offsets;
      for (size_t i = 0; i < Data.size(); i += 2)
        for (int32_t offset = Data[i]; offset <= Data[i] + Data[i + 1]; ++offset)
          offsets.push_back(static_cast<uint16_t>(offset));
      Data = std::move(offsets);
      Form = TForm::Array;
    }
    break;
  case TForm::Array:
    Data.push_back(_Offset);
    break;
  case TForm::Bitmap:
    Data[_Offset / WordBits] = static_cast<uint16_t>(Data[_Offset / WordBits] | (1u << (_Offset % WordBits)));
    break;
  }
  // This stands after the switch so that an array just made from runs is tested too; a block with
  // too many runs passes through the array form to the bitmap in one call.
  if (Form == TForm::Array && Data.size() > BitmapWords) {
    std::vector<uint16_t> bitmap(BitmapWords, 0);
    for (const uint16_t offset : Data)
      bitmap[offset / WordBits] = static_cast<uint16_t>(bitmap[offset / WordBits] | (1u << (offset % WordBits)));
    Data = std::move(bitmap);
    Form = TForm::Bitmap;
  }
}

// A run that grows keeps its form: an Add would convert only on a run's start.
void TLineSet::TBlock::AddFollowing(uint16_t _Last, int32_t _Count) {
  if (Form == TForm::Runs) {
    // The last run ends at `_Last`, so lengthening it is enough; Count has to follow by hand
    // because Add is bypassed.
    Data.back() = static_cast<uint16_t>(Data.back() + _Count);
    Count += _Count;
    return;
  }
  // An array may turn into a bitmap partway, so each offset goes through Add.
  for (int32_t i = 1; i <= _Count; ++i)
    Add(static_cast<uint16_t>(_Last + i));
}

void TLineSet::Append(int32_t _Line) {
  const TjxMutex::THold hold(FLock);
  AppendHeld(_Line);
}

// A filter's lines come mostly in runs of neighbours: each run is added to its block at once.
void TLineSet::Append(const std::vector<int32_t>& _Lines) {
  const TjxMutex::THold hold(FLock);
  for (size_t i = 0; i < _Lines.size();) {
    size_t end = i + 1;
    // A run is cut at a block's first line because AddFollowing writes to one block: 65534, 65535,
    // 65536 gives a run of two, then a new one. The INT32_MAX test keeps the + 1 from overflowing.
    while (end < _Lines.size() && _Lines[end - 1] < INT32_MAX && _Lines[end] == _Lines[end - 1] + 1 &&
           _Lines[end] % BlockLines != 0)
      ++end;
    // A run that begins at or before FLast goes line by line instead, so that only its new lines
    // are taken: with FLast 7, the run 6 to 9 adds 8 and 9.
    if (_Lines[i] > FLast && end - i > 1) {
      AppendHeld(_Lines[i]);
      FBlocks.back().AddFollowing(static_cast<uint16_t>(_Lines[i] % BlockLines), static_cast<int32_t>(end - i - 1));
      FLast = _Lines[end - 1];
    } else
      for (size_t j = i; j < end; ++j)
        AppendHeld(_Lines[j]);
    i = end;
  }
}

void TLineSet::AppendHeld(int32_t _Line) {
  if (_Line <= FLast)
    return;
  FLast = _Line;
  const int32_t number = _Line / BlockLines;
  if (FBlocks.empty() || FBlocks.back().Number != number) {
    // Taken before the push, since CountHeld reads the last block.
    const int64_t before = CountHeld();
    if (!FBlocks.empty())
      FBlocks.back().Data.shrink_to_fit();
    FBlocks.push_back({number, before, 0, TForm::Runs, {}});
  }
  FBlocks.back().Add(static_cast<uint16_t>(_Line % BlockLines));
}

void TLineSet::Truncate(int32_t _Line) {
  const TjxMutex::THold hold(FLock);
  if (_Line > FLast)
    return;
  const int32_t number = _Line / BlockLines;
  while (!FBlocks.empty() && FBlocks.back().Number > number)
    FBlocks.pop_back();
  if (!FBlocks.empty() && FBlocks.back().Number == number) {
    TBlock& block = FBlocks.back();
    std::vector<uint16_t> kept;
    // The kept offsets are copied out before the block is cleared, then added anew, which chooses
    // the form afresh for the smaller block.
    for (int32_t i = 0, count = block.Rank(_Line % BlockLines); i < count; ++i)
      kept.push_back(static_cast<uint16_t>(block.Select(i)));
    block.Data.clear();
    block.Form = TForm::Runs;
    block.Count = 0;
    for (const uint16_t offset : kept)
      block.Add(offset);
    // An empty block must go, or the Select below would be asked for member -1.
    if (block.Count == 0)
      FBlocks.pop_back();
  }
  FLast = FBlocks.empty() ? -1 : FBlocks.back().Number * BlockLines + FBlocks.back().Select(FBlocks.back().Count - 1);
}

int64_t TLineSet::CountHeld() const { return FBlocks.empty() ? 0 : FBlocks.back().Before + FBlocks.back().Count; }

int64_t TLineSet::Count() const {
  const TjxMutex::THold hold(FLock);
  return CountHeld();
}

const TLineSet::TBlock& TLineSet::BlockOfIndex(int64_t _Index) const {
  // With Before values 0, 3 and 10, index 3 finds the third block, and the one before it holds the
  // member. The first Before is 0, so a valid index never yields begin().
  const auto after = std::upper_bound(FBlocks.begin(), FBlocks.end(), _Index,
                                      [](int64_t _Value, const TBlock& _Block) { return _Value < _Block.Before; });
  return *(after - 1);
}

int32_t TLineSet::Line(int64_t _Index) const {
  const TjxMutex::THold hold(FLock);
  if (_Index < 0 || _Index >= CountHeld())
    return -1;
  const TBlock& block = BlockOfIndex(_Index);
  return block.Number * BlockLines + block.Select(static_cast<int32_t>(_Index - block.Before));
}

std::vector<int32_t> TLineSet::Lines(int64_t _From, int64_t _Count) const {
  const TjxMutex::THold hold(FLock);
  std::vector<int32_t> lines;
  // Only the start is clamped: Lines(-2, 5) gives members 0 to 2.
  for (int64_t i = std::max<int64_t>(_From, 0); i < std::min(CountHeld(), _From + _Count); ++i) {
    const TBlock& block = BlockOfIndex(i);
    lines.push_back(block.Number * BlockLines + block.Select(static_cast<int32_t>(i - block.Before)));
  }
  return lines;
}

int64_t TLineSet::LowerBoundHeld(int32_t _Line) const {
  const int32_t number = _Line / BlockLines;
  const auto block = std::lower_bound(FBlocks.begin(), FBlocks.end(), number,
                                      [](const TBlock& _Block, int32_t _Number) { return _Block.Number < _Number; });
  if (block == FBlocks.end())
    return CountHeld();
  if (block->Number > number)
    return block->Before;
  return block->Before + block->Rank(_Line % BlockLines);
}

int64_t TLineSet::LowerBound(int32_t _Line) const {
  const TjxMutex::THold hold(FLock);
  return LowerBoundHeld(std::max(_Line, 0));
}

int64_t TLineSet::IndexOf(int32_t _Line) const {
  const TjxMutex::THold hold(FLock);
  // Past this test some member is at or after `_Line`, so the index found below is valid for
  // BlockOfIndex. An empty set has FLast -1 and stops here.
  if (_Line < 0 || _Line > FLast)
    return -1;
  const int64_t index = LowerBoundHeld(_Line);
  const TBlock& block = BlockOfIndex(index);
  return block.Number * BlockLines + block.Select(static_cast<int32_t>(index - block.Before)) == _Line ? index : -1;
}

int64_t TLineSet::MemoryBytes() const {
  const TjxMutex::THold hold(FLock);
  int64_t bytes = static_cast<int64_t>(sizeof(TLineSet) + FBlocks.capacity() * sizeof(TBlock));
  for (const TBlock& block : FBlocks)
    bytes += static_cast<int64_t>(block.Data.capacity() * sizeof(uint16_t));
  return bytes;
}
