// The search for line starts in a block of bytes: a plain loop, and 64 bytes at a time with SSE2
// or AVX2, the widest the CPU has chosen at run time.
//
// Comparing 64 bytes at once and taking the LFs from the block's bit mask costs far less per line
// than a memchr call per line, which costs more than reading the bytes. UTF-16 takes a second
// compare (the zero byte of the unit) and keeps the pairs at even offsets; every collector is one
// template for the three code units, so the byte search compiles to what it was alone.
#include "index/u_LineStartScan.h"

#include <bit>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "text/u_LineEnds.h"

namespace {

// The index of the first byte from `_From` on that starts a code unit: units start at even offsets
// of the file.
template <TCodeUnit Unit> size_t FirstUnitFrom(size_t _From, int64_t _Base) {
  if constexpr (Unit == TCodeUnit::Byte)
    return _From;
  else
    return _From + static_cast<size_t>((_Base + static_cast<int64_t>(_From)) % 2);
}

template <TCodeUnit Unit>
size_t CollectBytewise(const char* _Bytes, size_t _From, size_t _Count, int64_t _Base, int64_t* _Starts,
                       const std::atomic<bool>& _Abort, bool& _Aborted) {
  constexpr size_t width = CodeUnitBytes(Unit);
  // Room for a whole unit, written so that for bytes the bound is _Count and the loop the one it
  // was before units.
  const size_t end = _Count < width ? 0 : _Count - (width - 1);
  size_t found = 0;
  for (size_t i = FirstUnitFrom<Unit>(_From, _Base); i < end; i += width) {
    if (!IsLineEnd(_Bytes + i, Unit))
      continue;
    _Starts[found++] = _Base + static_cast<int64_t>(i) + static_cast<int64_t>(width);
    if (_Abort.load(std::memory_order_relaxed)) {
      _Aborted = true;
      break;
    }
  }
  return found;
}

#if defined(__x86_64__)

// Writes the starts after the LFs flagged in `_Mask` (bit i: the unit at _At + i) to _Starts
// from _Found on, looking at the abort flag after each; false when it was set.
template <TCodeUnit Unit>
inline bool TakeMask(uint64_t _Mask, int64_t _At, int64_t* _Starts, size_t& _Found, const std::atomic<bool>& _Abort) {
  for (; _Mask != 0; _Mask &= _Mask - 1) {
    _Starts[_Found++] = _At + std::countr_zero(_Mask) + CodeUnitBytes(Unit);
    if (_Abort.load(std::memory_order_relaxed))
      return false;
  }
  return true;
}

// From the masks of LF and zero bytes of a block that starts at an even offset: bit i set when
// the unit at byte i (i even) is LF.
template <TCodeUnit Unit> inline uint64_t LfUnits(uint64_t _Lf, uint64_t _Zero) {
  constexpr uint64_t evenBytes = 0x5555555555555555;
  if constexpr (Unit == TCodeUnit::Utf16LE)
    return _Lf & (_Zero >> 1) & evenBytes;
  else
    return _Zero & (_Lf >> 1) & evenBytes;
}

// Bit i of the result is set when byte i of the 64 at _Block is `_Value`.
inline uint64_t EqualMaskSse2(const char* _Block, char _Value) {
  const __m128i value = _mm_set1_epi8(_Value);
  uint64_t mask = 0;
  for (int part = 0; part < 4; ++part) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_Block + 16 * part));
    mask |= uint64_t(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, value)))) << (16 * part);
  }
  return mask;
}

__attribute__((target("avx2"))) inline uint64_t EqualMaskAvx2(const char* _Block, char _Value) {
  const __m256i value = _mm256_set1_epi8(_Value);
  __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(_Block));
  __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(_Block + 32));
  return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, value))) |
         uint64_t(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, value)))) << 32;
}

// Bit i of the result is set when the unit at byte i of the 64 at _Block is LF.
template <TCodeUnit Unit> inline uint64_t LfMaskSse2(const char* _Block) {
  if constexpr (Unit == TCodeUnit::Byte)
    return EqualMaskSse2(_Block, LF);
  else
    return LfUnits<Unit>(EqualMaskSse2(_Block, LF), EqualMaskSse2(_Block, 0));
}

template <TCodeUnit Unit> __attribute__((target("avx2"))) inline uint64_t LfMaskAvx2(const char* _Block) {
  if constexpr (Unit == TCodeUnit::Byte)
    return EqualMaskAvx2(_Block, LF);
  else
    return LfUnits<Unit>(EqualMaskAvx2(_Block, LF), EqualMaskAvx2(_Block, 0));
}

// The two collectors differ only in the mask function; each is written out so that its mask
// function is inlined into a body compiled for the same instruction set. The 64-byte steps
// start on a unit, so that no unit lies across two of them.
template <TCodeUnit Unit>
size_t CollectSse2(const char* _Bytes, size_t _Count, int64_t _Base, int64_t* _Starts, const std::atomic<bool>& _Abort,
                   bool& _Aborted) {
  size_t found = 0;
  size_t i = FirstUnitFrom<Unit>(0, _Base);
  for (; i + 64 <= _Count; i += 64) {
    if (!TakeMask<Unit>(LfMaskSse2<Unit>(_Bytes + i), _Base + static_cast<int64_t>(i), _Starts, found, _Abort)) {
      _Aborted = true;
      return found;
    }
  }
  return found + CollectBytewise<Unit>(_Bytes, i, _Count, _Base, _Starts + found, _Abort, _Aborted);
}

template <TCodeUnit Unit>
__attribute__((target("avx2"))) size_t CollectAvx2(const char* _Bytes, size_t _Count, int64_t _Base, int64_t* _Starts,
                                                   const std::atomic<bool>& _Abort, bool& _Aborted) {
  size_t found = 0;
  size_t i = FirstUnitFrom<Unit>(0, _Base);
  for (; i + 64 <= _Count; i += 64) {
    if (!TakeMask<Unit>(LfMaskAvx2<Unit>(_Bytes + i), _Base + static_cast<int64_t>(i), _Starts, found, _Abort)) {
      _Aborted = true;
      return found;
    }
  }
  return found + CollectBytewise<Unit>(_Bytes, i, _Count, _Base, _Starts + found, _Abort, _Aborted);
}

#endif

template <TCodeUnit Unit>
size_t CollectPlain(const char* _Bytes, size_t _Count, int64_t _Base, int64_t* _Starts, const std::atomic<bool>& _Abort,
                    bool& _Aborted) {
  return CollectBytewise<Unit>(_Bytes, 0, _Count, _Base, _Starts, _Abort, _Aborted);
}

template <TCodeUnit Unit> std::vector<TLineStartCollector> CollectorsOf(TCollectLineStarts _Plain) {
#if defined(__x86_64__)
  __builtin_cpu_init(); // may run before the constructors that would otherwise do it
  return {
      {"plain", _Plain, true},
      {"sse2", CollectSse2<Unit>, true}, // part of every x86-64 CPU
      {"avx2", CollectAvx2<Unit>, __builtin_cpu_supports("avx2") != 0},
  };
#else
  return {{"plain", _Plain, true}};
#endif
}

TCollectLineStarts Widest(const std::vector<TLineStartCollector>& _Collectors) {
  TCollectLineStarts chosen = _Collectors.front().Collect;
  for (const TLineStartCollector& collector : _Collectors)
    if (collector.Supported)
      chosen = collector.Collect; // listed from the narrowest to the widest
  return chosen;
}

} // namespace

size_t CollectLineStartsPlain(const char* _Bytes, size_t _Count, int64_t _Base, int64_t* _Starts,
                              const std::atomic<bool>& _Abort, bool& _Aborted) {
  return CollectPlain<TCodeUnit::Byte>(_Bytes, _Count, _Base, _Starts, _Abort, _Aborted);
}

const std::vector<TLineStartCollector>& LineStartCollectors(TCodeUnit _Unit) {
  static const std::vector<TLineStartCollector> bytes = CollectorsOf<TCodeUnit::Byte>(CollectLineStartsPlain);
  static const std::vector<TLineStartCollector> utf16Le =
      CollectorsOf<TCodeUnit::Utf16LE>(CollectPlain<TCodeUnit::Utf16LE>);
  static const std::vector<TLineStartCollector> utf16Be =
      CollectorsOf<TCodeUnit::Utf16BE>(CollectPlain<TCodeUnit::Utf16BE>);
  switch (_Unit) {
  case TCodeUnit::Utf16LE:
    return utf16Le;
  case TCodeUnit::Utf16BE:
    return utf16Be;
  default:
    return bytes;
  }
}

const TCollectLineStarts CollectLineStarts = Widest(LineStartCollectors(TCodeUnit::Byte));

TCollectLineStarts LineStartCollectorFor(TCodeUnit _Unit) {
  if (_Unit == TCodeUnit::Byte)
    return CollectLineStarts;
  static const TCollectLineStarts utf16Le = Widest(LineStartCollectors(TCodeUnit::Utf16LE));
  static const TCollectLineStarts utf16Be = Widest(LineStartCollectors(TCodeUnit::Utf16BE));
  return _Unit == TCodeUnit::Utf16LE ? utf16Le : utf16Be;
}
