// Format: printf-like formatting in the run-time's syntax, as the system's message templates use
// it: "%" [index ":"] ["-"] [width] ["." precision] type, with the types d u x s f e g n and "%%".
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "rtl/FormatSettings.h"

namespace rtl {

/// One argument of Format: an integer (32- or 64-bit), a float, a string or a character.
class TVarRec {
public:
  enum class Kind { Int32, Int64, UInt64, Float, String, Char };

  TVarRec(int _Value) : FKind(Kind::Int32), FInt(_Value) {}
  TVarRec(unsigned _Value) : FKind(Kind::Int64), FInt(_Value) {}
  TVarRec(long _Value) : FKind(Kind::Int64), FInt(_Value) {}
  TVarRec(long long _Value) : FKind(Kind::Int64), FInt(_Value) {}
  TVarRec(unsigned long _Value) : FKind(Kind::UInt64), FUInt(_Value) {}
  TVarRec(unsigned long long _Value) : FKind(Kind::UInt64), FUInt(_Value) {}
  TVarRec(double _Value) : FKind(Kind::Float), FFloat(_Value) {}
  TVarRec(long double _Value) : FKind(Kind::Float), FFloat(_Value) {}
  TVarRec(char _Value) : FKind(Kind::Char), FString(1, _Value) {}
  TVarRec(const char* _Value) : FKind(Kind::String), FString(_Value ? _Value : "") {}
  TVarRec(std::string_view _Value) : FKind(Kind::String), FString(_Value) {}
  TVarRec(const std::string& _Value) : FKind(Kind::String), FString(_Value) {}

  Kind VarKind() const { return FKind; }
  int64_t AsInt() const { return FInt; }
  uint64_t AsUInt() const { return FUInt; }
  long double AsFloat() const { return FFloat; }
  const std::string& AsString() const { return FString; }

private:
  Kind FKind;
  union {
    int64_t FInt;
    uint64_t FUInt;
    long double FFloat = 0;
  };
  std::string FString;
};

/// Fills `_Format` with `_Args`. "%%" is a percent sign; "%1:s" takes argument 1, and the next
/// placeholder without an index takes the argument after it. A placeholder whose argument is
/// missing or of the wrong kind raises EConvertError; text inserted by %s is never re-read.
/// A width or precision, written or taken from an argument by "*", above 1,000,000 raises
/// EConvertError too; a negative one from "*" counts as no digits written ("%.*s" as "%.s").
std::string Format(std::string_view _Format, std::initializer_list<TVarRec> _Args);
std::string Format(std::string_view _Format, std::initializer_list<TVarRec> _Args, const TFormatSettings& _Settings);

} // namespace rtl
