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

  TVarRec(int v) : m_kind(Kind::Int32), m_int(v) {}
  TVarRec(unsigned v) : m_kind(Kind::Int64), m_int(v) {}
  TVarRec(long v) : m_kind(Kind::Int64), m_int(v) {}
  TVarRec(long long v) : m_kind(Kind::Int64), m_int(v) {}
  TVarRec(unsigned long v) : m_kind(Kind::UInt64), m_uint(v) {}
  TVarRec(unsigned long long v) : m_kind(Kind::UInt64), m_uint(v) {}
  TVarRec(double v) : m_kind(Kind::Float), m_float(v) {}
  TVarRec(long double v) : m_kind(Kind::Float), m_float(v) {}
  TVarRec(char v) : m_kind(Kind::Char), m_string(1, v) {}
  TVarRec(const char* v) : m_kind(Kind::String), m_string(v ? v : "") {}
  TVarRec(std::string_view v) : m_kind(Kind::String), m_string(v) {}
  TVarRec(const std::string& v) : m_kind(Kind::String), m_string(v) {}

  Kind kind() const { return m_kind; }
  int64_t asInt() const { return m_int; }
  uint64_t asUInt() const { return m_uint; }
  long double asFloat() const { return m_float; }
  const std::string& asString() const { return m_string; }

private:
  Kind m_kind;
  union {
    int64_t m_int;
    uint64_t m_uint;
    long double m_float = 0;
  };
  std::string m_string;
};

/// Fills `format` with `args`. "%%" is a percent sign; "%1:s" takes argument 1, and the next
/// placeholder without an index takes the argument after it. A placeholder whose argument is
/// missing or of the wrong kind raises EConvertError; text inserted by %s is never re-read.
/// A width or precision, written or taken from an argument by "*", above 1,000,000 raises
/// EConvertError too; a negative one from "*" counts as no digits written ("%.*s" as "%.s").
std::string Format(std::string_view format, std::initializer_list<TVarRec> args);
std::string Format(std::string_view format, std::initializer_list<TVarRec> args,
                   const TFormatSettings& settings);

} // namespace rtl
