// The search for line starts in a block of bytes: a plain loop, and 64 bytes at a time with SSE2
// or AVX2, the widest the CPU has chosen at run time.
//
// Comparing 64 bytes at once and taking the LFs from the block's bit mask costs far less per line
// than a memchr call per line, which costs more than reading the bytes.
#include "u_LineStartScan.h"

#include <bit>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr char LF = '\n';

size_t CollectBytewise(const char* _Bytes, size_t _From, size_t _Count, int64_t _Base, int64_t* _Starts,
                       const std::atomic<bool>& _Abort, bool& _Aborted) {
  size_t found = 0;
  for (size_t i = _From; i < _Count; ++i) {
    if (_Bytes[i] != LF)
      continue;
    _Starts[found++] = _Base + static_cast<int64_t>(i) + 1;
    if (_Abort.load(std::memory_order_relaxed)) {
      _Aborted = true;
      break;
    }
  }
  return found;
}

#if defined(__x86_64__)

// Writes the starts after the LFs flagged in `_Mask` (bit i: the byte at _At + i) to _Starts
// from _Found on, looking at the abort flag after each; false when it was set.
inline bool TakeMask(uint64_t _Mask, int64_t _At, int64_t* _Starts, size_t& _Found, const std::atomic<bool>& _Abort) {
  for (; _Mask != 0; _Mask &= _Mask - 1) {
    _Starts[_Found++] = _At + std::countr_zero(_Mask) + 1;
    if (_Abort.load(std::memory_order_relaxed))
      return false;
  }
  return true;
}

// Bit i of the result is set when byte i of the 64 at _Block is LF.
inline uint64_t LfMaskSse2(const char* _Block) {
  const __m128i lf = _mm_set1_epi8(LF);
  uint64_t mask = 0;
  for (int part = 0; part < 4; ++part) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_Block + 16 * part));
    mask |= uint64_t(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)))) << (16 * part);
  }
  return mask;
}

__attribute__((target("avx2"))) inline uint64_t LfMaskAvx2(const char* _Block) {
  const __m256i lf = _mm256_set1_epi8(LF);
  __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(_Block));
  __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(_Block + 32));
  return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, lf))) |
         uint64_t(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, lf)))) << 32;
}

// The two collectors differ only in the mask function; each is written out so that its mask
// function is inlined into a body compiled for the same instruction set.
size_t CollectSse2(const char* _Bytes, size_t _Count, int64_t _Base, int64_t* _Starts, const std::atomic<bool>& _Abort,
                   bool& _Aborted) {
  size_t found = 0;
  size_t i = 0;
  for (; i + 64 <= _Count; i += 64) {
    if (!TakeMask(LfMaskSse2(_Bytes + i), _Base + static_cast<int64_t>(i), _Starts, found, _Abort)) {
      _Aborted = true;
      return found;
    }
  }
  return found + CollectBytewise(_Bytes, i, _Count, _Base, _Starts + found, _Abort, _Aborted);
}

__attribute__((target("avx2"))) size_t CollectAvx2(const char* _Bytes, size_t _Count, int64_t _Base, int64_t* _Starts,
                                                   const std::atomic<bool>& _Abort, bool& _Aborted) {
  size_t found = 0;
  size_t i = 0;
  for (; i + 64 <= _Count; i += 64) {
    if (!TakeMask(LfMaskAvx2(_Bytes + i), _Base + static_cast<int64_t>(i), _Starts, found, _Abort)) {
      _Aborted = true;
      return found;
    }
  }
  return found + CollectBytewise(_Bytes, i, _Count, _Base, _Starts + found, _Abort, _Aborted);
}

#endif

} // namespace

size_t CollectLineStartsPlain(const char* _Bytes, size_t _Count, int64_t _Base, int64_t* _Starts,
                              const std::atomic<bool>& _Abort, bool& _Aborted) {
  return CollectBytewise(_Bytes, 0, _Count, _Base, _Starts, _Abort, _Aborted);
}

const std::vector<TLineStartCollector>& LineStartCollectors() {
#if defined(__x86_64__)
  __builtin_cpu_init(); // may run before the constructors that would otherwise do it
  static const std::vector<TLineStartCollector> collectors{
      {"plain", CollectLineStartsPlain, true},
      {"sse2", CollectSse2, true}, // part of every x86-64 CPU
      {"avx2", CollectAvx2, __builtin_cpu_supports("avx2") != 0},
  };
#else
  static const std::vector<TLineStartCollector> collectors{{"plain", CollectLineStartsPlain, true}};
#endif
  return collectors;
}

namespace {

TCollectLineStarts ChooseCollector() {
  TCollectLineStarts chosen = CollectLineStartsPlain;
  for (const TLineStartCollector& collector : LineStartCollectors())
    if (collector.Supported)
      chosen = collector.Collect; // listed from the narrowest to the widest
  return chosen;
}

} // namespace

const TCollectLineStarts CollectLineStarts = ChooseCollector();
