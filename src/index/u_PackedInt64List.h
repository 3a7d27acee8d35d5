// The line index held in memory, for a session in which no index file can be kept: the line
// starts delta-encoded, a byte or two a line for the lines of a log instead of the file's eight.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "index/u_Int64List.h"

/// Ascending values in blocks of BlockEntries: a block keeps its first value whole and every
/// later one as its distance from the one before, in 7-bit groups (LEB128). The bytes live in
/// segments of SegmentBytes that never move, so the list grows without copying what it holds.
/// Items decodes within one block; a read of the entry after the one read last costs one step.
class TPackedInt64List : public IjxInt64List {
public:
  static constexpr int64_t BlockEntries = 128;
  static constexpr int64_t SegmentBytes = int64_t(1) << 20;
  /// As a list file: 32-bit indexes.
  static constexpr int64_t MaxCount = INT32_MAX;

  TPackedInt64List() = default;

  /// Raises Exception for a value below the last one (the distances are not negative) and when
  /// the list holds MaxCount entries; Count is unchanged then.
  int64_t Add(int64_t _Value) override;
  void AddRange(const int64_t* _Values, int64_t _Count) override;
  int64_t Items(int64_t _Idx) override;
  int64_t Count() const override { return FCount; }
  void ReadEntries(int64_t _First, int64_t _Count, int64_t* _Out) override;
  bool ReadOnly() const override { return false; }
  void Clear() override;
  /// Nothing to write: the list goes with the session.
  void Close() override {}
  /// Nothing outside memory to give back.
  void Discard() noexcept override {}
  /// The bytes the list holds on the heap: its segments and its block table.
  int64_t MemoryBytes() const override;

private:
  struct TBlock {
    int64_t First;
    uint32_t Segment;
    uint32_t Offset;
  };
  uint8_t* Reserve(int64_t _Bytes);

  std::vector<TBlock> FBlocks;
  std::vector<std::unique_ptr<uint8_t[]>> FSegments;
  int64_t FSegmentUsed = SegmentBytes; // the last segment's bytes in use; full: none yet
  int64_t FCount = 0;
  int64_t FLast = 0;
  // Where the last read ended: entry FReadIndex has FReadValue, its next delta starts at FReadAt.
  int64_t FReadIndex = -1;
  int64_t FReadValue = 0;
  const uint8_t* FReadAt = nullptr;
};
