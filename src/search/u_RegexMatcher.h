// The regex matcher: a compiled regular expression (PCRE2, JIT-compiled where the platform has it)
// and its search in memory; the compile's error for the find bar. It does not cut lines itself:
// the pattern hands it lines, or blocks of lines and checks what it finds (see u_Pattern).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "rtl/Exceptions.h"

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;
struct pcre2_real_match_context_8;
struct pcre2_real_jit_stack_8;

/// Why a pattern was refused: its syntax, or a (*UTF) or (*UCP) at its start in a matcher for
/// bytes, whose text is no UTF-8 (the caller names the text's encoding in its own message).
enum class TRegexRefusal : uint8_t { Syntax, UtfVerb, UcpVerb };

/// A pattern PCRE2 refuses: its message, and the offset in the pattern where it stopped.
class ERegexError : public rtl::Exception {
public:
  ERegexError(const std::string& _Message, int64_t _Offset, TRegexRefusal _Refusal = TRegexRefusal::Syntax)
      : rtl::Exception(_Message), FOffset(_Offset), FRefusal(_Refusal) {}
  int64_t Offset() const { return FOffset; }
  TRegexRefusal Refusal() const { return FRefusal; }

private:
  int64_t FOffset;
  TRegexRefusal FRefusal;
};

/// The PCRE2 syntax: ^ and $ match at line starts and ends (multiline), . matches anything but
/// LF, the line end is LF. Immutable after construction: one matcher serves any number of
/// threads, each with a TScratch of its own.
class TRegexMatcher {
public:
  /// What one thread needs to run searches: the match data and the JIT's stack.
  class TScratch {
  public:
    explicit TScratch(const TRegexMatcher& _Matcher);
    ~TScratch();
    TScratch(const TScratch&) = delete;
    TScratch& operator=(const TScratch&) = delete;

  private:
    friend class TRegexMatcher;
    void Release();
    pcre2_real_match_data_8* FData = nullptr;
    pcre2_real_match_context_8* FContext = nullptr;
    pcre2_real_jit_stack_8* FStack = nullptr;
  };

  /// Compiles `_Pattern`; `_IgnoreCase` folds case (with `_Utf8`, by Unicode's simple case
  /// folding of the pattern's characters; without, A-Z and a-z only, or by `_Tables`). With `_Utf8` the pattern
  /// and the text are UTF-8 and . matches one character; a text's bytes that are not well-formed
  /// UTF-8 never match a character but do not stop the search. Without, both are bytes, and a
  /// (*UTF) or (*UCP) that would read them as UTF-8 or as Unicode is refused (its Refusal says
  /// which). `_Tables`, for bytes: PCRE2 character tables (which must outlive the matcher) whose
  /// case tables fold the bytes of the text's encoding. Raises ERegexError with PCRE2's message
  /// and offset.
  TRegexMatcher(const std::string& _Pattern, bool _IgnoreCase, bool _Utf8, const unsigned char* _Tables = nullptr);
  ~TRegexMatcher();
  TRegexMatcher(const TRegexMatcher&) = delete;
  TRegexMatcher& operator=(const TRegexMatcher&) = delete;

  /// The first match that starts in `_Subject[_Start, _Length]` (an empty one at `_Length`
  /// too): true and its edges, or false. `_NotBol`: the subject's start is no line start (^
  /// does not match there); `_NotEol`: its end is no line end. Raises rtl::Exception with PCRE2's
  /// message when the search gives up (its match limit, for a pattern that backtracks without end).
  bool Find(const char* _Subject, int64_t _Length, int64_t _Start, bool _NotBol, bool _NotEol, TScratch& _Scratch,
            int64_t& _MatchStart, int64_t& _MatchEnd) const;
  bool Utf8() const { return FUtf8; }
  /// True when the search runs JIT-compiled code.
  bool Jit() const { return FJit; }

private:
  pcre2_real_code_8* FCode = nullptr;
  bool FUtf8;
  bool FJit = false;
};
