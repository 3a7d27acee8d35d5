// The literal matcher: two of its bytes, the rarest in ordinary text, are compared 16 or 32 at a
// time with SSE2 or AVX2 (chosen at run time, a plain loop elsewhere), and where both sit at their
// offsets the whole string is compared. Two rare bytes at once leave few false candidates where
// one leaves a candidate every few dozen bytes of text.
#include "search/u_LiteralMatcher.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Finds a fixed byte string, or a string of units that each have several spellings of equal width.
// Each constructor ends in ChooseProbes, which settles the two probe offsets and the bytes
// accepted there, and falls back to the plain kernel when a probe accepts more than two bytes.
// Find then dispatches on the kernel; the AVX2 loop leaves its tail to SSE2 and that one to the
// plain loop, so every route returns the lowest match. A probe hit is only a candidate until
// MatchesAt confirms it.
std::array<unsigned char, 256> AsciiFold(bool _IgnoreCase) {
  std::array<unsigned char, 256> fold{};
  for (int byte = 0; byte < 256; ++byte)
    fold[static_cast<size_t>(byte)] =
        static_cast<unsigned char>(_IgnoreCase && byte >= 'A' && byte <= 'Z' ? byte + ('a' - 'A') : byte);
  return fold;
}

// Asks for the widest first; where the build is not for x86-64, Supported leaves only Plain.
TLiteralKernel WidestKernel() {
  return TLiteralMatcher::Supported(TLiteralKernel::Avx2)   ? TLiteralKernel::Avx2
         : TLiteralMatcher::Supported(TLiteralKernel::Sse2) ? TLiteralKernel::Sse2
                                                            : TLiteralKernel::Plain;
}

// How often a byte turns up in logs and prose, roughly: a higher figure is more common. Only the
// order matters: it picks the probe bytes.
int Commonness(unsigned char _Byte) {
  // The place in this list sets the figure: 'e' gives 36 and 'z' 36 - 25 = 11, which is below the
  // 14 of a capital.
  static constexpr std::string_view LettersByFrequency = "etaoinsrhldcumfpgwybvkxjqz";
  if (_Byte == ' ')
    return 40;
  if (_Byte >= 'a' && _Byte <= 'z')
    return 36 - static_cast<int>(LettersByFrequency.find(static_cast<char>(_Byte)));
  if (_Byte >= '0' && _Byte <= '9')
    return 20;
  if (_Byte >= 'A' && _Byte <= 'Z')
    return 14;
  if (std::string_view(".,:;-/_=()[]\"'\t").find(static_cast<char>(_Byte)) != std::string_view::npos)
    return 16;
  if (_Byte >= 0x80)
    return 6;
  return _Byte >= 0x20 ? 8 : 1;
}

} // namespace

TLiteralMatcher::TLiteralMatcher(std::string _Bytes, bool _IgnoreCase)
    : TLiteralMatcher(std::move(_Bytes), _IgnoreCase, WidestKernel()) {}

TLiteralMatcher::TLiteralMatcher(std::string _Bytes, bool _IgnoreCase, TLiteralKernel _Kernel)
    : TLiteralMatcher(std::move(_Bytes), AsciiFold(_IgnoreCase), _Kernel) {}

TLiteralMatcher::TLiteralMatcher(std::string _Bytes, const std::array<unsigned char, 256>& _Fold)
    : TLiteralMatcher(std::move(_Bytes), _Fold, WidestKernel()) {}

TLiteralMatcher::TLiteralMatcher(std::string _Bytes, const std::array<unsigned char, 256>& _Fold,
                                 TLiteralKernel _Kernel)
    : FBytes(std::move(_Bytes)), FKernel(_Kernel), FFold(_Fold) {
  // The flag is derived from the table: a fold that changes no byte leaves it false, and MatchesAt
  // can then use memcmp.
  FIgnoreCase = false;
  for (int byte = 0; byte < 256; ++byte)
    FIgnoreCase = FIgnoreCase || FFold[static_cast<size_t>(byte)] != byte;
  FFolded = FBytes;
  for (char& c : FFolded)
    c = static_cast<char>(FFold[static_cast<unsigned char>(c)]);
  // For each position, every byte that folds to the same value as the literal's: 'K' and 'k' for a
  // "k" under the ASCII fold. The literal's own byte is always among them, so no list is empty,
  // which ChooseProbes needs for front() and back().
  std::vector<std::vector<unsigned char>> cases(FBytes.size());
  for (size_t i = 0; i < FBytes.size(); ++i)
    for (int byte = 0; byte < 256; ++byte)
      if (FFold[static_cast<size_t>(byte)] == static_cast<unsigned char>(FFolded[i]))
        cases[i].push_back(static_cast<unsigned char>(byte));
  ChooseProbes(cases);
}

TLiteralMatcher::TLiteralMatcher(const std::vector<std::string>& _Units, int64_t _UnitBytes)
    : TLiteralMatcher(_Units, _UnitBytes, WidestKernel()) {}

// A unit is its spellings laid end to end, each `_UnitBytes` long. FIgnoreCase is set so that
// MatchesAt does not settle for comparing FBytes.
TLiteralMatcher::TLiteralMatcher(const std::vector<std::string>& _Units, int64_t _UnitBytes, TLiteralKernel _Kernel)
    : FIgnoreCase(true), FKernel(_Kernel), FUnits(_Units), FUnitBytes(_UnitBytes) {
  const auto width = static_cast<size_t>(_UnitBytes);
  std::vector<std::vector<unsigned char>> cases;
  for (const std::string& unit : FUnits) {
    // FBytes takes the first spelling of each unit, which gives the literal its length; the other
    // spellings are compared from FUnits.
    FBytes.append(unit, 0, width);
    for (size_t k = 0; k < width; ++k) {
      std::vector<unsigned char>& bytes = cases.emplace_back();
      // Collects the k-th byte of each spelling without duplicates: "abcd" with width 2 gives {a,
      // c} and {b, d}. The probes may therefore let "ad" through, and MatchesAt rejects it.
      for (size_t at = k; at < unit.size(); at += width)
        if (std::find(bytes.begin(), bytes.end(), static_cast<unsigned char>(unit[at])) == bytes.end())
          bytes.push_back(static_cast<unsigned char>(unit[at]));
      std::sort(bytes.begin(), bytes.end());
    }
  }
  ChooseProbes(cases);
}

void TLiteralMatcher::ChooseProbes(const std::vector<std::vector<unsigned char>>& _Cases) {
  const auto n = static_cast<int64_t>(FBytes.size());
  if (n == 0)
    return;
  // All bytes accepted at a position cause candidates, so their figures add up: 'e' alone costs
  // 36, 'e' with 'E' 50.
  auto cost = [&](int64_t _At) {
    int sum = 0;
    for (unsigned char byte : _Cases[static_cast<size_t>(_At)])
      sum += Commonness(byte);
    return sum;
  };
  // The rarest byte, then the rarest other one; ties keep the earlier offset, and with the last
  // byte as the first choice among equals the two probes lie far apart.
  int64_t first = n - 1;
  for (int64_t i = n - 1; i >= 0; --i)
    if (cost(i) < cost(first))
      first = i;
  int64_t second = first;
  // `second == first` means none is chosen yet. In "error", matched exactly, the first probe is
  // the last 'r' and the second the earliest one, so the offsets are 1 and 4. A literal of one
  // byte keeps both probes at 0.
  for (int64_t i = 0; i < n; ++i)
    if (i != first && (second == first || cost(i) < cost(second)))
      second = i;
  FProbeOffset[0] = std::min(first, second);
  FProbeOffset[1] = std::max(first, second);
  for (int k = 0; k < 2; ++k) {
    const std::vector<unsigned char>& probe = _Cases[static_cast<size_t>(FProbeOffset[k])];
    FProbesFit = FProbesFit && probe.size() <= 2;
    // A single accepted byte fills both places, so the vector loops can always compare with two.
    FProbe[k] = {probe.front(), probe.back()};
  }
  // Holds every byte the first probe accepts, also beyond the two in FProbe; the plain loop
  // depends on it.
  for (unsigned char byte : _Cases[static_cast<size_t>(FProbeOffset[0])])
    FProbeTakes[byte] = true;
  // The vector kernels compare with two bytes a probe and would miss matches that need a third.
  if (!FProbesFit)
    FKernel = TLiteralKernel::Plain;
}

bool TLiteralMatcher::Supported(TLiteralKernel _Kernel) {
#if defined(__x86_64__)
  // SSE2 belongs to every x86-64 processor, so only AVX2 has to be asked for.
  if (_Kernel == TLiteralKernel::Avx2)
    return __builtin_cpu_supports("avx2");
  return true;
#else
  return _Kernel == TLiteralKernel::Plain;
#endif
}

std::vector<std::pair<TLiteralKernel, std::string_view>> TLiteralMatcher::Kernels() {
#if defined(__x86_64__)
  // These are the kernels built in, not those the processor can run: check Supported before
  // choosing AVX2 from the list.
  return {{TLiteralKernel::Plain, "plain"}, {TLiteralKernel::Sse2, "sse2"}, {TLiteralKernel::Avx2, "avx2"}};
#else
  return {{TLiteralKernel::Plain, "plain"}};
#endif
}

// Reads the literal's whole length from `_At` with no bounds check; the callers pass only starts
// that fit.
bool TLiteralMatcher::MatchesAt(const char* _At) const {
  if (!FIgnoreCase)
    return std::memcmp(_At, FBytes.data(), FBytes.size()) == 0;
  if (!FUnits.empty()) {
    const auto width = static_cast<size_t>(FUnitBytes);
    for (size_t i = 0; i < FUnits.size(); ++i) {
      const std::string& unit = FUnits[i];
      size_t at = 0;
      // Steps through the unit's spellings; reaching its end means none matched at this place.
      while (at < unit.size() && std::memcmp(_At + i * width, unit.data() + at, width) != 0)
        at += width;
      if (at == unit.size())
        return false;
    }
    return true;
  }
  for (size_t i = 0; i < FFolded.size(); ++i)
    if (FFold[static_cast<unsigned char>(_At[i])] != static_cast<unsigned char>(FFolded[i]))
      return false;
  return true;
}

int64_t TLiteralMatcher::Find(const char* _Text, int64_t _Length, int64_t _From) const {
  // An empty literal is never found. The result counts from `_Text`, not from `_From`.
  if (FBytes.empty() || _From < 0 || _Length - _From < Length())
    return -1;
  switch (FKernel) {
  case TLiteralKernel::Avx2:
    return FindAvx2(_Text, _Length, _From);
  case TLiteralKernel::Sse2:
    return FindSse2(_Text, _Length, _From);
  default:
    return FindPlain(_Text, _Length, _From);
  }
}

// memchr for the first probe where it has one case: it is fast everywhere; a loop otherwise.
int64_t TLiteralMatcher::FindPlain(const char* _Text, int64_t _Length, int64_t _From) const {
  const int64_t offset = FProbeOffset[0];
  const int64_t last = _Length - Length(); // the last start that fits
  const unsigned char a = FProbe[0][0], b = FProbe[0][1];
  for (int64_t start = _From; start <= last; ++start) {
    const char* probe = _Text + start + offset;
    // The accepted bytes are distinct and sorted, so equal ends mean there is just one.
    if (a == b) {
      // The span covers the probe byte of each start still allowed, and no byte past the text.
      const void* found = std::memchr(probe, a, static_cast<size_t>(last - start + 1));
      if (found == nullptr)
        return -1;
      // Moves from the probe hit back to the literal's start: from start 0 with offset 1, a hit at
      // byte 7 gives start 6.
      start += static_cast<const char*>(found) - probe;
    } else if (!FProbeTakes[static_cast<unsigned char>(*probe)]) {
      continue;
    }
    if (MatchesAt(_Text + start))
      return start;
  }
  return -1;
}

#if defined(__x86_64__)

int64_t TLiteralMatcher::FindSse2(const char* _Text, int64_t _Length, int64_t _From) const {
  const __m128i a0 = _mm_set1_epi8(static_cast<char>(FProbe[0][0]));
  const __m128i b0 = _mm_set1_epi8(static_cast<char>(FProbe[0][1]));
  const __m128i a1 = _mm_set1_epi8(static_cast<char>(FProbe[1][0]));
  const __m128i b1 = _mm_set1_epi8(static_cast<char>(FProbe[1][1]));
  int64_t start = _From;
  // Every candidate of a block of 16 starts fits wholly before the end.
  for (; start + 16 + Length() - 1 <= _Length; start += 16) {
    // Each load is shifted by its probe's offset, so lane k of both belongs to the candidate start
    // + k, and the AND below keeps candidates where both probes hit.
    const auto p0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_Text + start + FProbeOffset[0]));
    const auto p1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_Text + start + FProbeOffset[1]));
    const __m128i hit0 = _mm_or_si128(_mm_cmpeq_epi8(p0, a0), _mm_cmpeq_epi8(p0, b0));
    const __m128i hit1 = _mm_or_si128(_mm_cmpeq_epi8(p1, a1), _mm_cmpeq_epi8(p1, b1));
    // The lowest set bit is taken first, so candidates are tried in ascending order: mask 0b100100
    // tries start + 2, then start + 5.
    for (auto mask = static_cast<uint32_t>(_mm_movemask_epi8(_mm_and_si128(hit0, hit1))); mask != 0; mask &= mask - 1) {
      const int64_t candidate = start + std::countr_zero(mask);
      if (MatchesAt(_Text + candidate))
        return candidate;
    }
  }
  // Fewer than 16 starts are left here, perhaps none, in which case FindPlain returns -1.
  return FindPlain(_Text, _Length, start);
}

// The attribute allows AVX2 instructions in this function alone, so the rest of the program still
// runs on processors without them. It must be reached only where Supported says so.
__attribute__((target("avx2"))) int64_t TLiteralMatcher::FindAvx2(const char* _Text, int64_t _Length,
                                                                  int64_t _From) const {
  const __m256i a0 = _mm256_set1_epi8(static_cast<char>(FProbe[0][0]));
  const __m256i b0 = _mm256_set1_epi8(static_cast<char>(FProbe[0][1]));
  const __m256i a1 = _mm256_set1_epi8(static_cast<char>(FProbe[1][0]));
  const __m256i b1 = _mm256_set1_epi8(static_cast<char>(FProbe[1][1]));
  int64_t start = _From;
  for (; start + 32 + Length() - 1 <= _Length; start += 32) {
    const auto p0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(_Text + start + FProbeOffset[0]));
    const auto p1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(_Text + start + FProbeOffset[1]));
    const __m256i hit0 = _mm256_or_si256(_mm256_cmpeq_epi8(p0, a0), _mm256_cmpeq_epi8(p0, b0));
    const __m256i hit1 = _mm256_or_si256(_mm256_cmpeq_epi8(p1, a1), _mm256_cmpeq_epi8(p1, b1));
    for (auto mask = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_and_si256(hit0, hit1))); mask != 0;
         mask &= mask - 1) {
      const int64_t candidate = start + std::countr_zero(mask);
      if (MatchesAt(_Text + candidate))
        return candidate;
    }
  }
  // Fewer than 32 starts remain, so the SSE2 loop takes at most one more block.
  return FindSse2(_Text, _Length, start);
}

#else

// Defined here too so that the switch in Find needs no platform test; a kernel asked for by name
// still gives the right result.
int64_t TLiteralMatcher::FindSse2(const char* _Text, int64_t _Length, int64_t _From) const {
  return FindPlain(_Text, _Length, _From);
}

int64_t TLiteralMatcher::FindAvx2(const char* _Text, int64_t _Length, int64_t _From) const {
  return FindPlain(_Text, _Length, _From);
}

#endif
