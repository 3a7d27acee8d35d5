// PCRE2 behind the regex matcher: compiled for 8-bit code units, JIT-compiled when the platform
// allows, searched through the JIT's entry when it is there.
#include "search/u_RegexMatcher.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <algorithm>
#include <new>
#include <string>

namespace {

// The JIT's stack grows to this for patterns that need more than the default 32 KiB.
constexpr size_t JitStackBytes = size_t(1) << 20;

std::string ErrorText(int _Code) {
  PCRE2_UCHAR text[256];
  const int length = pcre2_get_error_message(_Code, text, sizeof text);
  return length < 0 ? "regular expression error " + std::to_string(_Code)
                    : std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
}

} // namespace

TRegexMatcher::TScratch::TScratch(const TRegexMatcher& _Matcher) {
  FData = pcre2_match_data_create_from_pattern(_Matcher.FCode, nullptr);
  FContext = pcre2_match_context_create(nullptr);
  if (_Matcher.FJit)
    FStack = pcre2_jit_stack_create(32 << 10, JitStackBytes, nullptr);
  if (FData == nullptr || FContext == nullptr || (_Matcher.FJit && FStack == nullptr)) {
    Release();
    throw std::bad_alloc();
  }
  if (FStack != nullptr)
    pcre2_jit_stack_assign(FContext, nullptr, FStack);
}

TRegexMatcher::TScratch::~TScratch() { Release(); }

void TRegexMatcher::TScratch::Release() {
  pcre2_jit_stack_free(FStack);
  pcre2_match_context_free(FContext);
  pcre2_match_data_free(FData);
  FStack = nullptr;
  FContext = nullptr;
  FData = nullptr;
}

TRegexMatcher::TRegexMatcher(const std::string& _Pattern, bool _IgnoreCase, bool _Utf8, const unsigned char* _Tables)
    : FUtf8(_Utf8) {
  // ALT_CIRCUMFLEX: ^ matches after an LF that ends a block of lines too, at the empty line
  // the block's end stands for.
  uint32_t options = PCRE2_MULTILINE | PCRE2_ALT_CIRCUMFLEX;
  if (_IgnoreCase)
    options |= PCRE2_CASELESS;
  // Bytes that are not UTF-8 in a UTF-mode match are undefined behaviour for the JIT, and UCP
  // reads bytes as Latin-1 code points, which Windows-1252's are not: a verb at the pattern's
  // start must not switch a bytes matcher to either.
  if (_Utf8)
    options |= PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
  else
    options |= PCRE2_NEVER_UTF | PCRE2_NEVER_UCP;
  pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
  if (context == nullptr)
    throw std::bad_alloc();
  pcre2_set_newline(context, PCRE2_NEWLINE_LF);
  if (_Tables != nullptr && !_Utf8)
    pcre2_set_character_tables(context, _Tables);
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  FCode = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(_Pattern.data()), _Pattern.size(), options, &error, &errorOffset,
                        context);
  pcre2_compile_context_free(context);
  if (FCode == nullptr)
    throw ERegexError(ErrorText(error), static_cast<int64_t>(errorOffset),
                      error == PCRE2_ERROR_UTF_IS_DISABLED   ? TRegexRefusal::UtfVerb
                      : error == PCRE2_ERROR_UCP_IS_DISABLED ? TRegexRefusal::UcpVerb
                                                             : TRegexRefusal::Syntax);
  FJit = pcre2_jit_compile(FCode, PCRE2_JIT_COMPLETE) == 0;
}

TRegexMatcher::~TRegexMatcher() { pcre2_code_free(FCode); }

bool TRegexMatcher::Find(const char* _Subject, int64_t _Length, int64_t _Start, bool _NotBol, bool _NotEol,
                         TScratch& _Scratch, int64_t& _MatchStart, int64_t& _MatchEnd) const {
  const uint32_t options = (_NotBol ? PCRE2_NOTBOL : 0) | (_NotEol ? PCRE2_NOTEOL : 0);
  const auto subject = reinterpret_cast<PCRE2_SPTR>(_Subject);
  const auto length = static_cast<PCRE2_SIZE>(_Length);
  const auto start = static_cast<PCRE2_SIZE>(_Start);
  const int result = FJit ? pcre2_jit_match(FCode, subject, length, start, options, _Scratch.FData, _Scratch.FContext)
                          : pcre2_match(FCode, subject, length, start, options, _Scratch.FData, _Scratch.FContext);
  if (result == PCRE2_ERROR_NOMATCH)
    return false;
  if (result < 0)
    throw rtl::Exception(ErrorText(result));
  const PCRE2_SIZE* edges = pcre2_get_ovector_pointer(_Scratch.FData);
  _MatchStart = static_cast<int64_t>(edges[0]);
  // \K can put the start after the end; the match is then taken as empty at its start.
  _MatchEnd = std::max(_MatchStart, static_cast<int64_t>(edges[1]));
  return true;
}
