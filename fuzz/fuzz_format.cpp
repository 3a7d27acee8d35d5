// Fuzzes rtl::Format with a format string and arguments of every kind decoded from the input:
// no crash, no exception but EConvertError (the one kind Format documents), and output of
// bounded length: widths and precisions, written or taken by '*', stop at 1,000,000, so each
// placeholder adds at most that much padding to what its argument prints. A format without
// placeholders comes back as written, "%%" as "%"; "%s" inserts its argument unread.
//
// Input: byte 0 holds the argument count (bits 0-2, at most six) and whether the separators are
// chosen (bit 3; then two bytes: decimal and thousands separator); then per argument a kind byte
// and its bytes (ArgFrom); the rest, cut to MaxFormatBytes, is the format.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"

using vandrel_fuzz::Check;
using vandrel_fuzz::TFuzzInput;

namespace {

constexpr size_t MaxArgs = 6;
// Longer formats only repeat placeholders; each may ask for a megabyte of padding, so the cut
// keeps one call within tens of megabytes.
constexpr size_t MaxFormatBytes = 256;
constexpr size_t MaxNumber = 1'000'000;
// What one placeholder may print beyond its width and its string argument: digits of a 64-bit
// number with a sign or of a float with its separators, in the run-time's buffer of 512 bytes.
constexpr size_t ConversionSlack = 1024;

// Kinds: the integer kinds, a double from its bit pattern (NaN, infinities and denormals too), a
// long double scaled beyond double's range, a string, a character, and integers just around the
// width limit and small ones, which '*' wants.
rtl::TVarRec ArgFrom(TFuzzInput& _In) {
  switch (_In.Byte() % 10) {
  case 0:
    return rtl::TVarRec(_In.Value<int32_t>());
  case 1:
    return rtl::TVarRec(static_cast<long long>(_In.Value<int64_t>()));
  case 2:
    return rtl::TVarRec(static_cast<unsigned long long>(_In.Value<uint64_t>()));
  case 3:
    return rtl::TVarRec(_In.Value<double>());
  case 4: {
    const auto value = static_cast<long double>(_In.Value<double>());
    return rtl::TVarRec(std::ldexp(value, static_cast<int8_t>(_In.Byte()) * 64));
  }
  case 5:
    return rtl::TVarRec(_In.Text(_In.Byte()));
  case 6:
    return rtl::TVarRec(static_cast<char>(_In.Byte()));
  case 7:
    return rtl::TVarRec(static_cast<int>(MaxNumber) + static_cast<int8_t>(_In.Byte()));
  case 8:
    return rtl::TVarRec(static_cast<unsigned>(_In.Value<uint32_t>()));
  default:
    return rtl::TVarRec(static_cast<int>(static_cast<int8_t>(_In.Byte())));
  }
}

std::string Formatted(const std::string& _Format, const std::vector<rtl::TVarRec>& _Args,
                      const rtl::TFormatSettings& _Settings) {
  const std::vector<rtl::TVarRec>& a = _Args;
  switch (a.size()) {
  case 0:
    return rtl::Format(_Format, {}, _Settings);
  case 1:
    return rtl::Format(_Format, {a[0]}, _Settings);
  case 2:
    return rtl::Format(_Format, {a[0], a[1]}, _Settings);
  case 3:
    return rtl::Format(_Format, {a[0], a[1], a[2]}, _Settings);
  case 4:
    return rtl::Format(_Format, {a[0], a[1], a[2], a[3]}, _Settings);
  case 5:
    return rtl::Format(_Format, {a[0], a[1], a[2], a[3], a[4]}, _Settings);
  default:
    return rtl::Format(_Format, {a[0], a[1], a[2], a[3], a[4], a[5]}, _Settings);
  }
}

// The output of a format without placeholders: "%%" is one percent sign, the rest as written.
std::optional<std::string> LiteralOutput(const std::string& _Format) {
  std::string out;
  for (size_t i = 0; i < _Format.size(); ++i) {
    if (_Format[i] == '%' && (i + 1 == _Format.size() || _Format[++i] != '%'))
      return std::nullopt;
    out += _Format[i];
  }
  return out;
}

size_t LongestString(const std::vector<rtl::TVarRec>& _Args) {
  size_t longest = 0;
  for (const rtl::TVarRec& arg : _Args)
    longest = std::max(longest, arg.AsString().size());
  return longest;
}

void CheckOutput(const std::string& _Format, const std::vector<rtl::TVarRec>& _Args, const std::string& _Out) {
  const auto percents = static_cast<size_t>(std::count(_Format.begin(), _Format.end(), '%'));
  Check(_Out.size() <= _Format.size() + percents * (MaxNumber + LongestString(_Args) + ConversionSlack));
  if (const std::optional<std::string> literal = LiteralOutput(_Format))
    Check(_Out == *literal);
  if (_Format == "%s" && !_Args.empty() && _Args[0].VarKind() == rtl::TVarRec::Kind::String)
    Check(_Out == _Args[0].AsString());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _Data, size_t _Size) {
  TFuzzInput in(_Data, _Size);
  const uint8_t header = in.Byte();
  rtl::TFormatSettings settings;
  if (header & 0x08) {
    settings.DecimalSeparator = static_cast<char>(in.Byte());
    settings.ThousandSeparator = static_cast<char>(in.Byte());
  }
  std::vector<rtl::TVarRec> args;
  for (size_t k = 0; k < std::min<size_t>(header & 0x07, MaxArgs); ++k)
    args.push_back(ArgFrom(in));
  std::string format = in.Rest();
  format.resize(std::min(format.size(), MaxFormatBytes));
  std::string out;
  try {
    out = Formatted(format, args, settings);
  } catch (const rtl::EConvertError&) {
    return 0;
  } catch (...) {
    std::abort();
  }
  CheckOutput(format, args, out);
  return 0;
}
