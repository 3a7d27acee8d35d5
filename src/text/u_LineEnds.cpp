// Line ends in bytes and in a file: the unit-wise look that UTF-16 needs, which for bytes is a
// plain find; and the count of LF bytes a search numbers its matches' lines by.
#include "text/u_LineEnds.h"

#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "u_jxFile.h"

namespace {

// A span this short holds a line or two, which memchr steps over faster than a count of every
// byte; a longer one is counted 16 bytes at a time (SSE2 is in every x86-64), else a word at a
// time.
constexpr int64_t ShortSpanBytes = 512;

#if defined(__SSE2__)
// Each byte lane counts the LFs at its place, 255 rounds at most, then the lanes are summed.
int64_t CountVectors(const char* _Bytes, int64_t _Count, int64_t& _At) {
  constexpr int64_t VectorBytes = 16;
  constexpr int32_t MaxRounds = 255;
  const __m128i lf = _mm_set1_epi8(LF), zero = _mm_setzero_si128();
  int64_t count = 0;
  while (_At + VectorBytes <= _Count) {
    __m128i lanes = zero;
    for (int32_t round = 0; round < MaxRounds && _At + VectorBytes <= _Count; ++round, _At += VectorBytes)
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(_Bytes + _At)), lf));
    const __m128i sums = _mm_sad_epu8(lanes, zero);
    count += _mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums));
  }
  return count;
}
#else
int64_t CountVectors(const char*, int64_t, int64_t&) { return 0; }
#endif

} // namespace

size_t FindLineEnd(std::string_view _Bytes, TCodeUnit _Unit) {
  if (_Unit == TCodeUnit::Byte)
    return _Bytes.find(LF);
  for (size_t i = 0; i + 2 <= _Bytes.size(); i += 2)
    if (IsLineEnd(_Bytes.data() + i, _Unit))
      return i;
  return std::string_view::npos;
}

int64_t CountLineFeeds(const char* _Bytes, int64_t _Count) {
  int64_t count = 0;
  if (_Count < ShortSpanBytes) {
    const char* const end = _Bytes + std::max<int64_t>(_Count, 0);
    for (const char* at = _Bytes;
         (at = static_cast<const char*>(std::memchr(at, LF, static_cast<size_t>(end - at)))) != nullptr; ++at)
      ++count;
    return count;
  }
  int64_t i = 0;
  count += CountVectors(_Bytes, _Count, i);
  // A byte is LF where it is 0 after the XOR: its high bit is then the only one left unset.
  constexpr uint64_t ones = 0x0101010101010101ULL, lows = 0x7F7F7F7F7F7F7F7FULL;
  for (; i + 8 <= _Count; i += 8) {
    uint64_t word = 0;
    std::memcpy(&word, _Bytes + i, sizeof(word));
    word ^= ones * static_cast<uint8_t>(LF);
    const uint64_t zeros = ~(((word & lows) + lows) | word | lows) >> 7;
    count += static_cast<int64_t>((zeros * ones) >> 56);
  }
  for (; i < _Count; ++i)
    count += _Bytes[i] == LF ? 1 : 0;
  return count;
}

size_t LineTextBytes(std::string_view _Bytes, TCodeUnit _Unit) {
  const size_t lf = FindLineEnd(_Bytes, _Unit);
  if (lf == std::string_view::npos)
    return _Bytes.size();
  const auto width = static_cast<size_t>(CodeUnitBytes(_Unit));
  return lf >= width && IsAsciiUnit(_Bytes.data() + lf - width, _Unit, CR) ? lf - width : lf;
}

bool IsLfBefore(TjxFile& _Text, int64_t _Offset, TCodeUnit _Unit) {
  const int64_t width = CodeUnitBytes(_Unit);
  if (_Offset < width || _Offset % width != 0)
    return false;
  char unit[2] = {};
  _Text.SetPosition(_Offset - width);
  return _Text.Read(unit, static_cast<int32_t>(width)) == width && IsLineEnd(unit, _Unit);
}
