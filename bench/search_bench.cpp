// Times the file search as the find bar will run it: the whole file, every match, with the count
// of lines that hold one; or the time an abort takes to stop it.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "rtl/Exceptions.h"
#include "search/u_EncodedRequest.h"
#include "search/u_FileSearch.h"

namespace {

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point _Start) { return std::chrono::duration<double>(TClock::now() - _Start).count(); }

int Usage() {
  std::cerr << "usage: search_bench FILE PATTERN [--regex] [--icase] [--encoding NAME] [--workers N]\n"
               "                    [--abort-after MS]\n"
               "  every match of PATTERN (a literal, or with --regex a PCRE2 expression) in FILE;\n"
               "  with --encoding (UTF-8, Windows-1252, ISO-8859-1, ISO-8859-15, UTF-16 LE, UTF-16 BE)\n"
               "  the pattern (UTF-8) is made ready for a file in it as the find bar does;\n"
               "  prints matches=<every match> lines=<lines with a match> seconds=S, or with\n"
               "  --abort-after the search aborted after MS ms: abort_ms=<time to stop>\n";
  return 2;
}

// Drains one TFileSearch chunk by chunk until Next returns false, then prints the totals. With a
// non-negative _AbortMs a second thread sets the abort flag meanwhile, and the EAbort that then
// leaves the loop leads to the other report. Both endings return 0.
int Search(const std::string& _File, const TPattern& _Pattern, const TSearchSettings& _Settings, int _AbortMs) {
  std::atomic<bool> abort{false};
  // Taken before the search is constructed, so whatever the constructor does counts in the
  // seconds.
  const TClock::time_point start = TClock::now();
  TFileSearch search(_File, _Pattern, TMatchMode::EveryMatch, abort, _Settings);
  std::jthread aborter;
  TClock::time_point requested;
  if (_AbortMs >= 0)
    aborter = std::jthread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(_AbortMs));
      // Stamped before the flag is set, so that abort_ms covers the whole way from the request to
      // the exception arriving here.
      requested = TClock::now();
      abort = true;
    });
  int64_t matches = 0, lines = 0;
  std::vector<TFileMatch> chunk;
  try {
    while (search.Next(chunk)) {
      matches += static_cast<int64_t>(chunk.size());
      // Three matches in one line add 3 to matches but 1 to lines, since FirstInLine marks the
      // line's first match.
      for (const TFileMatch& match : chunk)
        lines += match.FirstInLine ? 1 : 0;
    }
  } catch (const rtl::EAbort&) {
    // The join comes first because the aborter writes requested; after it, this thread can read
    // the finished value.
    aborter.join();
    std::printf("abort_ms=%.3f bytes_done=%lld\n", SecondsSince(requested) * 1000,
                static_cast<long long>(search.BytesDone()));
    return 0;
  }
  const double seconds = SecondsSince(start);
  std::printf("matches=%lld lines=%lld seconds=%.3f%s\n", static_cast<long long>(matches),
              static_cast<long long>(lines), seconds, _AbortMs >= 0 ? " (ended before the abort)" : "");
  return 0;
}

} // namespace

int main(int _Argc, char** _Argv) {
  if (_Argc < 3)
    return Usage();
  TPatternOptions options;
  TSearchSettings settings;
  // A negative value means no abort; 0 is a real request, with no sleep before it.
  int abortMs = -1;
  std::string encodingName;
  for (int i = 3; i < _Argc; ++i) {
    const std::string option = _Argv[i];
    // An option that takes a value matches only when another argument follows, so a trailing
    // --workers ends in the usage text with exit code 2.
    if (option == "--regex")
      options.Regex = true;
    else if (option == "--icase")
      options.IgnoreCase = true;
    else if (option == "--workers" && i + 1 < _Argc)
      settings.Workers = std::atoi(_Argv[++i]);
    else if (option == "--encoding" && i + 1 < _Argc)
      encodingName = _Argv[++i];
    else if (option == "--abort-after" && i + 1 < _Argc)
      abortMs = std::atoi(_Argv[++i]);
    else
      return Usage();
  }
  try {
    if (!encodingName.empty()) {
      // The name must equal EncodingName's text exactly, case included.
      const auto encoding = std::find_if(TextEncodings.begin(), TextEncodings.end(),
                                         [&](TTextEncoding _E) { return EncodingName(_E) == encodingName; });
      if (encoding == TextEncodings.end())
        return Usage();
      // The request's third value is the opposite of IgnoreCase, so --icase passes false.
      const TEncodedRequest found({_Argv[2], options.Regex, !options.IgnoreCase}, *encoding);
      // Pattern() is dereferenced below only once the kind is Searchable; otherwise the message is
      // printed and the exit code is 1.
      if (found.Kind() != TEncodedRequest::TKind::Searchable) {
        std::cerr << "search_bench: " << found.Message() << "\n";
        return 1;
      }
      return Search(_Argv[1], *found.Pattern(), settings, abortMs);
    }
    const TPattern pattern(_Argv[2], options);
    return Search(_Argv[1], pattern, settings, abortMs);
  } catch (const ERegexError& e) {
    // Handled apart from other exceptions to add the offset; both handlers go on to return 1.
    std::cerr << "search_bench: " << e.what() << " at offset " << e.Offset() << "\n";
  } catch (const std::exception& e) {
    std::cerr << "search_bench: " << e.what() << "\n";
  }
  return 1;
}
