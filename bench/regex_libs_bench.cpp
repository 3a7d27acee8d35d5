// Compares the regular expression libraries the search could be built on, one thread each, over
// the same lines in memory: the library's own scan of a block of many lines (matches may not
// cross a line end), and a call per line, the cost a literal prefilter leaves to the matcher.
// Prints, per case and library, the matching lines it found and the seconds. Run by hand:
// build/bench/regex_libs_bench [MIB] (default 256).
#define PCRE2_CODE_UNIT_WIDTH 8
#include <hs/hs.h>
#include <pcre2.h>
#include <re2/re2.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

// Lines of 40 to 160 printable bytes; 1 in 100 holds NeedleWord, 1 in 200 ab<digits>cd.
std::string MakeLines(int64_t _Bytes) {
  std::mt19937_64 random(7);
  std::string text;
  text.reserve(static_cast<size_t>(_Bytes) + 200);
  for (int64_t line = 0; static_cast<int64_t>(text.size()) < _Bytes; ++line) {
    const size_t start = text.size();
    const int length = 40 + static_cast<int>(random() % 121);
    for (int i = 0; i + 1 < length; ++i)
      text += static_cast<char>(' ' + random() % 95);
    if (line % 100 == 37)
      text.replace(start + 10, 10, "NeedleWord");
    if (line % 200 == 71)
      text.replace(start + 20, 9, "ab" + std::to_string(10000 + line % 90000) + "cd");
    text += '\n';
  }
  return text;
}

// The number of lines of `_Text` holding a match, given the library's search for the first
// match at or after a position (false: none; it sets the match's start).
int64_t CountLines(const std::string& _Text, const std::function<bool(size_t, size_t&)>& _Find) {
  int64_t lines = 0;
  size_t position = 0, start = 0;
  while (position < _Text.size() && _Find(position, start)) {
    ++lines;
    const void* lf = std::memchr(_Text.data() + start, '\n', _Text.size() - start);
    position = lf ? static_cast<size_t>(static_cast<const char*>(lf) - _Text.data()) + 1 : _Text.size();
  }
  return lines;
}

// The same with a call for each line.
int64_t CountLinesPerLine(const std::string& _Text, const std::function<bool(size_t, size_t)>& _LineMatches) {
  int64_t lines = 0;
  for (size_t start = 0; start < _Text.size();) {
    const void* lf = std::memchr(_Text.data() + start, '\n', _Text.size() - start);
    const size_t end = lf ? static_cast<size_t>(static_cast<const char*>(lf) - _Text.data()) : _Text.size();
    lines += _LineMatches(start, end) ? 1 : 0;
    start = end + 1;
  }
  return lines;
}

void Report(const char* _Case, const char* _Library, const std::function<int64_t()>& _Run) {
  const TClock::time_point start = TClock::now();
  const int64_t lines = _Run();
  const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
  std::printf("%-22s %-20s lines=%-9lld seconds=%.3f\n", _Case, _Library, static_cast<long long>(lines), seconds);
}

void Re2Case(const std::string& _Text, const std::string& _Pattern, bool _IgnoreCase) {
  RE2::Options options;
  options.set_never_nl(true);
  options.set_case_sensitive(!_IgnoreCase);
  options.set_log_errors(false);
  RE2 re("(?m)" + _Pattern, options);
  const re2::StringPiece text(_Text);
  Report(_Pattern.c_str(), "re2 block", [&] {
    return CountLines(_Text, [&](size_t _From, size_t& _Start) {
      re2::StringPiece match;
      if (!re.Match(text, _From, text.size(), RE2::UNANCHORED, &match, 1))
        return false;
      _Start = static_cast<size_t>(match.data() - text.data());
      return true;
    });
  });
  Report(_Pattern.c_str(), "re2 per line", [&] {
    return CountLinesPerLine(
        _Text, [&](size_t _Start, size_t _End) { return re.Match(text, _Start, _End, RE2::UNANCHORED, nullptr, 0); });
  });
}

void PcreCase(const std::string& _Text, const std::string& _Pattern, bool _IgnoreCase) {
  int error = 0;
  PCRE2_SIZE errorOffset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(_Pattern.data()), _Pattern.size(),
                                   PCRE2_MULTILINE | (_IgnoreCase ? PCRE2_CASELESS : 0), &error, &errorOffset, nullptr);
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  pcre2_match_data* data = pcre2_match_data_create_from_pattern(code, nullptr);
  const auto subject = reinterpret_cast<PCRE2_SPTR>(_Text.data());
  // The block scan sees past a line end: a match holding an LF would need the line searched
  // alone; none of these patterns can hold one.
  Report(_Pattern.c_str(), "pcre2-jit block", [&] {
    return CountLines(_Text, [&](size_t _From, size_t& _Start) {
      if (pcre2_jit_match(code, subject, _Text.size(), _From, 0, data, nullptr) < 0)
        return false;
      _Start = pcre2_get_ovector_pointer(data)[0];
      return true;
    });
  });
  Report(_Pattern.c_str(), "pcre2-jit per line", [&] {
    return CountLinesPerLine(_Text, [&](size_t _Start, size_t _End) {
      return pcre2_jit_match(code, subject + _Start, _End - _Start, 0, 0, data, nullptr) >= 0;
    });
  });
  pcre2_match_data_free(data);
  pcre2_code_free(code);
}

struct THsLines {
  const std::string* Text;
  int64_t Lines = 0;
  size_t LineEnd = 0; // the lines before this one are counted
};

int HsOnMatch(unsigned, unsigned long long, unsigned long long _To, unsigned, void* _Context) {
  auto& lines = *static_cast<THsLines*>(_Context);
  if (_To <= lines.LineEnd && lines.Lines > 0)
    return 0;
  ++lines.Lines;
  const void* lf = std::memchr(lines.Text->data() + _To, '\n', lines.Text->size() - _To);
  lines.LineEnd = lf ? static_cast<size_t>(static_cast<const char*>(lf) - lines.Text->data()) : lines.Text->size();
  return 0;
}

void HyperscanCase(const std::string& _Text, const std::string& _Pattern, bool _IgnoreCase) {
  hs_database_t* database = nullptr;
  hs_compile_error_t* error = nullptr;
  const unsigned flags = HS_FLAG_MULTILINE | HS_FLAG_SOM_LEFTMOST | (_IgnoreCase ? HS_FLAG_CASELESS : 0);
  if (hs_compile(_Pattern.c_str(), flags, HS_MODE_BLOCK, nullptr, &database, &error) != HS_SUCCESS) {
    std::printf("%-22s hyperscan: %s\n", _Pattern.c_str(), error->message);
    hs_free_compile_error(error);
    return;
  }
  hs_scratch_t* scratch = nullptr;
  hs_alloc_scratch(database, &scratch);
  // Block mode takes at most 4 GiB a call; the text is one block.
  Report(_Pattern.c_str(), "hyperscan block", [&] {
    THsLines lines{&_Text};
    hs_scan(database, _Text.data(), static_cast<unsigned>(_Text.size()), 0, scratch, HsOnMatch, &lines);
    return lines.Lines;
  });
  Report(_Pattern.c_str(), "hyperscan per line", [&] {
    return CountLinesPerLine(_Text, [&](size_t _Start, size_t _End) {
      THsLines lines{&_Text};
      hs_scan(database, _Text.data() + _Start, static_cast<unsigned>(_End - _Start), 0, scratch, HsOnMatch, &lines);
      return lines.Lines > 0;
    });
  });
  hs_free_scratch(scratch);
  hs_free_database(database);
}

} // namespace

int main(int _Argc, char** _Argv) {
  const int64_t bytes = (_Argc > 1 ? std::atoll(_Argv[1]) : 256) << 20;
  const std::string text = MakeLines(bytes);
  std::printf("%lld MiB of lines of 40 to 160 bytes, one thread\n", static_cast<long long>(bytes >> 20));
  struct TCase {
    const char* Pattern;
    bool IgnoreCase;
  } cases[] = {{"ab[0-9]+cd", false}, {"ab[0-9]+cd", true},         {"NeedleWord", false},
               {"NeedleWord", true},  {"[0-9]{4}-[0-9]{2}", false}, {"e", false}};
  for (const TCase& c : cases) {
    std::printf("-- %s%s\n", c.Pattern, c.IgnoreCase ? " (ignoring case)" : "");
    Re2Case(text, c.Pattern, c.IgnoreCase);
    PcreCase(text, c.Pattern, c.IgnoreCase);
    HyperscanCase(text, c.Pattern, c.IgnoreCase);
  }
  return 0;
}
