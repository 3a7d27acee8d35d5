// The literal matcher: a fixed string of bytes in memory, exactly or ignoring case (A-Z, or by a
// table): a vector compare of two of its bytes picks the candidates, a compare of the whole string
// checks them. A pattern runs it over blocks of lines; it knows nothing of lines or files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// The instruction sets a search can be run with; Plain runs everywhere.
enum class TLiteralKernel : uint8_t { Plain, Sse2, Avx2 };

/// Finds a fixed string of bytes. Immutable after construction: one matcher serves any number
/// of threads.
class TLiteralMatcher {
public:
  /// A matcher for `_Bytes`; with `_IgnoreCase`, A-Z and a-z match either case (other bytes,
  /// those above 127 too, match only themselves). The search runs with `_Kernel`, or, with
  /// none, with the widest instruction set the CPU has.
  explicit TLiteralMatcher(std::string _Bytes, bool _IgnoreCase = false);
  TLiteralMatcher(std::string _Bytes, bool _IgnoreCase, TLiteralKernel _Kernel);
  /// A matcher that ignores case by `_Fold`: a text byte matches a byte of the string when both
  /// fold to the same byte (an 8-bit encoding's folding, see u_CaseFolding).
  TLiteralMatcher(std::string _Bytes, const std::array<unsigned char, 256>& _Fold);
  TLiteralMatcher(std::string _Bytes, const std::array<unsigned char, 256>& _Fold, TLiteralKernel _Kernel);
  /// A matcher for a string of code units of `_UnitBytes` bytes each where every unit may take
  /// any of a few values (the same character in its other cases): `_Units[i]` holds the i-th
  /// unit's values as they lie in the text, `_UnitBytes` bytes each, its own first; Bytes() is
  /// the string of those first values. The matcher knows nothing of where units start: the
  /// caller checks a match's offset.
  TLiteralMatcher(const std::vector<std::string>& _Units, int64_t _UnitBytes);
  TLiteralMatcher(const std::vector<std::string>& _Units, int64_t _UnitBytes, TLiteralKernel _Kernel);

  /// The offset of the first occurrence in `_Text[_From, _Length)` that lies wholly in it, or
  /// -1: none, or an empty string (it is never found).
  int64_t Find(const char* _Text, int64_t _Length, int64_t _From) const;

  const std::string& Bytes() const { return FBytes; }
  int64_t Length() const { return static_cast<int64_t>(FBytes.size()); }
  bool IgnoreCase() const { return FIgnoreCase; }

  /// False when the CPU lacks `_Kernel`'s instructions: a matcher must not use it then.
  static bool Supported(TLiteralKernel _Kernel);
  /// The kernels built into the program ("plain", and on x86-64 "sse2" and "avx2").
  static std::vector<std::pair<TLiteralKernel, std::string_view>> Kernels();

private:
  int64_t FindPlain(const char* _Text, int64_t _Length, int64_t _From) const;
  int64_t FindSse2(const char* _Text, int64_t _Length, int64_t _From) const;
  int64_t FindAvx2(const char* _Text, int64_t _Length, int64_t _From) const;
  bool MatchesAt(const char* _At) const;
  // `_Cases[i]`: the bytes the string's byte i matches.
  void ChooseProbes(const std::vector<std::vector<unsigned char>>& _Cases);

  std::string FBytes;
  bool FIgnoreCase;
  TLiteralKernel FKernel;
  // The vector compare looks for two bytes of the string, the rarest ones in ordinary text, at
  // their offsets in it: each in the cases it may have (the same byte twice when it has one).
  // A byte with more than two cases is found by the plain loop alone.
  int64_t FProbeOffset[2] = {0, 0};
  std::array<unsigned char, 2> FProbe[2] = {};
  bool FProbesFit = true;
  // The bytes the first probe's byte matches, for the plain loop.
  std::array<bool, 256> FProbeTakes{};
  // Each byte's folded form, and the string folded, for a compare that ignores case.
  std::array<unsigned char, 256> FFold{};
  std::string FFolded;
  // For a string of units with variants: each unit's values, FUnitBytes bytes each.
  std::vector<std::string> FUnits;
  int64_t FUnitBytes = 1;
};
