// The in-memory line index: delta-encoded blocks in segments that never move.
#include "index/u_PackedInt64List.h"

#include <algorithm>

#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "u_jxTranslator.h"

namespace {

// A 64-bit distance takes at most ten 7-bit groups.
constexpr int64_t MostDeltaBytes = 10;

// There is no end pointer: the caller must step only to an entry that was written. Groups come
// lowest first, so the bytes AC 02 give 44 + (2 << 7) = 300.
const uint8_t* DecodeDelta(const uint8_t* _At, int64_t& _Delta) {
  uint64_t value = 0;
  for (int shift = 0;; shift += 7) {
    const uint8_t byte = *_At++;
    value |= static_cast<uint64_t>(byte & 0x7f) << shift;
    if ((byte & 0x80) == 0)
      break;
  }
  _Delta = static_cast<int64_t>(value);
  return _At;
}

// The cast keeps the low eight bits, and the set top bit says another group follows. 300 becomes
// AC 02; a distance of 0 still takes one byte, so a repeated value stays an entry of its own.
uint8_t* EncodeDelta(uint8_t* _At, uint64_t _Delta) {
  while (_Delta >= 0x80) {
    *_At++ = static_cast<uint8_t>(_Delta | 0x80);
    _Delta >>= 7;
  }
  *_At++ = static_cast<uint8_t>(_Delta);
  return _At;
}

} // namespace

int64_t TPackedInt64List::Add(int64_t _Value) {
  if (FCount >= MaxCount)
    throw rtl::Exception(rtl::Format(_("The list cannot hold more than %d entries"), {MaxCount}));
  if (FCount > 0 && _Value < FLast)
    throw rtl::Exception(rtl::Format(_("The list holds ascending values: %d cannot follow %d"), {_Value, FLast}));
  if (FCount % BlockEntries == 0) {
    // A block's bytes stay in one segment, so a read decodes without looking for the next one.
    Reserve(BlockEntries * MostDeltaBytes);
    // Built after Reserve, which may have opened a new segment and reset the offset. The value
    // itself takes no segment bytes.
    FBlocks.push_back({_Value, static_cast<uint32_t>(FSegments.size() - 1), static_cast<uint32_t>(FSegmentUsed)});
  } else {
    uint8_t* at = FSegments.back().get() + FSegmentUsed;
    FSegmentUsed = EncodeDelta(at, static_cast<uint64_t>(_Value - FLast)) - FSegments.back().get();
  }
  FLast = _Value;
  return FCount++;
}

void TPackedInt64List::AddRange(const int64_t* _Values, int64_t _Count) {
  // Add's checks and block start for the first of a block; the rest of it in a plain loop.
  for (int64_t i = 0; i < _Count;) {
    Add(_Values[i++]);
    // With 1000 values for an empty list, Add takes one and the run is min(999, 127) = 127; the
    // next Add then opens block 1.
    const int64_t run = std::min({_Count - i, BlockEntries - FCount % BlockEntries, MaxCount - FCount});
    // A block just filled yields 128 above, not 0, so it needs its own test: its successor has no
    // bytes reserved yet.
    if (FCount % BlockEntries == 0 || run <= 0)
      continue;
    uint8_t* const segment = FSegments.back().get();
    uint8_t* at = segment + FSegmentUsed;
    int64_t last = FLast;
    for (int64_t k = 0; k < run; ++k) {
      const int64_t value = _Values[i + k];
      if (value < last) {
        // The fields catch up with the local copies first, so the entries before the bad value are
        // kept and Add compares it with the right last one.
        FSegmentUsed = at - segment;
        FCount += k;
        FLast = last;
        Add(value); // raises
      }
      at = EncodeDelta(at, static_cast<uint64_t>(value - last));
      last = value;
    }
    FSegmentUsed = at - segment;
    FCount += run;
    FLast = last;
    i += run;
  }
}

// Claims nothing: the encoders advance FSegmentUsed. The tail of a segment too full for a block
// stays unused.
uint8_t* TPackedInt64List::Reserve(int64_t _Bytes) {
  if (SegmentBytes - FSegmentUsed < _Bytes) {
    FSegments.push_back(std::make_unique<uint8_t[]>(static_cast<size_t>(SegmentBytes)));
    FSegmentUsed = 0;
  }
  return FSegments.back().get() + FSegmentUsed;
}

int64_t TPackedInt64List::Items(int64_t _Idx) {
  if (_Idx < 0 || _Idx >= FCount)
    throw rtl::Exception(rtl::Format(_("List index out of bounds (%d) (Count=%d)"), {_Idx, FCount}));
  // -1 / BlockEntries is 0, so without the first test an unset cursor would pass for block 0.
  const bool sameBlock = FReadIndex >= 0 && FReadIndex / BlockEntries == _Idx / BlockEntries;
  // Deltas only lead forward, so a step back restarts at the block's first value: Items(130)
  // starts at entry 128 and decodes two.
  if (!sameBlock || FReadIndex > _Idx) {
    const TBlock& block = FBlocks[static_cast<size_t>(_Idx / BlockEntries)];
    FReadIndex = _Idx / BlockEntries * BlockEntries;
    FReadValue = block.First;
    FReadAt = FSegments[block.Segment].get() + block.Offset;
  }
  while (FReadIndex < _Idx) {
    int64_t delta = 0;
    FReadAt = DecodeDelta(FReadAt, delta);
    FReadValue += delta;
    ++FReadIndex;
  }
  return FReadValue;
}

void TPackedInt64List::ReadEntries(int64_t _First, int64_t _Count, int64_t* _Out) {
  // Each read after the first is the next entry: one step each.
  for (int64_t i = 0; i < _Count; ++i)
    _Out[i] = Items(_First + i);
}

void TPackedInt64List::Clear() {
  FBlocks.clear();
  FBlocks.shrink_to_fit();
  FSegments.clear();
  FSegments.shrink_to_fit();
  FSegmentUsed = SegmentBytes;
  FCount = 0;
  FLast = 0;
  // The cursor pointed into a freed segment; -1 makes the next read reload it from the block
  // table.
  FReadIndex = -1;
  FReadAt = nullptr;
}

int64_t TPackedInt64List::MemoryBytes() const {
  return static_cast<int64_t>(FSegments.size()) * SegmentBytes +
         static_cast<int64_t>(FBlocks.capacity() * sizeof(TBlock) + FSegments.capacity() * sizeof(void*));
}
