// The set of lines a filter shows: 0-based line numbers, ascending, appended by one thread while
// others read, kept compact when most lines belong to it (a bit a line) and when few do (two
// bytes a member). No Qt.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "u_jxMutex.h"

/// Lines are grouped in blocks of BlockLines, each kept as the cheapest, while it fills, of its
/// members' runs (first, count), a sorted array of their offsets in the block or a bitmap: at
/// most 8 KiB for a block, 4 bytes a run, 2 bytes a member. The blocks are found by their
/// counts, so that Line and LowerBound cost a binary search over the blocks and at most a
/// block's walk.
class TLineSet {
public:
  static constexpr int32_t BlockLines = int32_t(1) << 16;

  /// Adds `_Line` (0 .. INT32_MAX), which must be greater than every member; a line not greater
  /// than the last is ignored.
  void Append(int32_t _Line) VANDREL_EXCLUDES(FLock);
  /// Adds lines as Append does, under one hold of the lock.
  void Append(const std::vector<int32_t>& _Lines) VANDREL_EXCLUDES(FLock);
  /// Removes every member at or after `_Line`.
  void Truncate(int32_t _Line) VANDREL_EXCLUDES(FLock);

  int64_t Count() const VANDREL_EXCLUDES(FLock);
  /// Member `_Index` (0 .. Count() - 1) in ascending order; -1 outside.
  int32_t Line(int64_t _Index) const VANDREL_EXCLUDES(FLock);
  /// Members [_From, _From + _Count), fewer where the set ends.
  std::vector<int32_t> Lines(int64_t _From, int64_t _Count) const VANDREL_EXCLUDES(FLock);
  /// The index of `_Line` among the members; -1 when it is none.
  int64_t IndexOf(int32_t _Line) const VANDREL_EXCLUDES(FLock);
  /// The index of the first member at or after `_Line`; Count() when there is none.
  int64_t LowerBound(int32_t _Line) const VANDREL_EXCLUDES(FLock);
  /// The bytes the set takes, its blocks' room and bookkeeping.
  int64_t MemoryBytes() const VANDREL_EXCLUDES(FLock);

private:
  enum class TForm : uint8_t { Array, Bitmap, Runs };
  struct TBlock {
    int32_t Number = 0; // of the block: its lines are [Number * BlockLines, + BlockLines)
    int64_t Before = 0; // members in the blocks before
    int32_t Count = 0;
    TForm Form = TForm::Array;
    // Array: the offsets; Bitmap: BlockLines bits; Runs: first, count - 1 by pairs.
    std::vector<uint16_t> Data;

    int32_t Select(int32_t _Index) const;
    int32_t Rank(int32_t _Offset) const; // members before offset `_Offset`
    void Add(uint16_t _Offset);
    // The `_Count` offsets after `_Last`, the last member (all in the block), as that many Adds.
    void AddFollowing(uint16_t _Last, int32_t _Count);
  };

  void AppendHeld(int32_t _Line) VANDREL_REQUIRES(FLock);
  // The block that holds member `_Index` (one must).
  const TBlock& BlockOfIndex(int64_t _Index) const VANDREL_REQUIRES(FLock);
  int64_t LowerBoundHeld(int32_t _Line) const VANDREL_REQUIRES(FLock);
  int64_t CountHeld() const VANDREL_REQUIRES(FLock);

  mutable TjxMutex FLock;
  std::vector<TBlock> FBlocks VANDREL_GUARDED_BY(FLock);
  int32_t FLast VANDREL_GUARDED_BY(FLock) = -1;
};
