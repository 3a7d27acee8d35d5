// Times the filter as a tab will run it: the file's index made (or reopened) first, untimed,
// then one pass with every condition, to the last line shown; and the memory it took. Or find
// all, which maps its matches to lines the same way, of one pattern.
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "index/u_IndexerThread.h"
#include "index/u_TextFileIndexer.h"
#include "search/u_EncodedRequest.h"
#include "search/u_FindAll.h"
#include "search/u_LineFilter.h"

namespace {

using TClock = std::chrono::steady_clock;

int Usage() {
  std::cerr << "usage: filter_bench FILE [--include P]... [--exclude P]... [--regex] [--icase] [--workers N]\n"
               "                    [--unchecked]\n"
               "       filter_bench FILE --find-all P [--regex] [--icase] [--workers N] [--unchecked]\n"
               "  the lines of FILE (UTF-8) that hold any include (every line without one) and no exclude,\n"
               "  literals or with --regex PCRE2 expressions; prints lines=<lines shown> seconds=S\n"
               "  rss_kib=<peak> indexed_rss_kib=<peak before the filter> set_bytes=<the set's memory>;\n"
               "  with --find-all, find all's list of the lines that hold P (no set_bytes); with --unchecked\n"
               "  an index reused is not compared with the text first (a tab does that meanwhile, at idle\n"
               "  priority), so that the process is the opening and the filter alone\n";
  return 2;
}

long PeakRssKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The requests made ready for UTF-8; false with the message of the first that cannot be searched.
bool Compile(const std::vector<std::string>& _Patterns, bool _Regex, bool _MatchCase,
             std::vector<std::shared_ptr<const TPattern>>& _Compiled) {
  for (const std::string& text : _Patterns) {
    const TEncodedRequest request({text, _Regex, _MatchCase}, TTextEncoding::Utf8);
    if (request.Kind() == TEncodedRequest::TKind::Refused) {
      std::cerr << "filter_bench: " << text << ": " << request.Message() << "\n";
      return false;
    }
    _Compiled.push_back(request.Pattern());
  }
  return true;
}

} // namespace

int main(int _Argc, char** _Argv) {
  if (_Argc < 2)
    return Usage();
  std::vector<std::string> includes, excludes, findAll;
  bool regex = false, matchCase = true;
  TLineFilterSettings settings;
  for (int i = 2; i < _Argc; ++i) {
    const std::string option = _Argv[i];
    if (option == "--include" && i + 1 < _Argc)
      includes.push_back(_Argv[++i]);
    else if (option == "--exclude" && i + 1 < _Argc)
      excludes.push_back(_Argv[++i]);
    else if (option == "--find-all" && i + 1 < _Argc && findAll.empty())
      findAll.push_back(_Argv[++i]);
    else if (option == "--regex")
      regex = true;
    else if (option == "--unchecked")
      TTextFileIndexer::SetCheckingReused(false);
    else if (option == "--icase")
      matchCase = false;
    else if (option == "--workers" && i + 1 < _Argc)
      settings.Search.Workers = std::atoi(_Argv[++i]);
    else
      return Usage();
  }
  try {
    TLineConditions conditions;
    std::vector<std::shared_ptr<const TPattern>> findAllPattern;
    if (!findAll.empty() && !(includes.empty() && excludes.empty()))
      return Usage();
    if (!Compile(includes, regex, matchCase, conditions.Includes) ||
        !Compile(excludes, regex, matchCase, conditions.Excludes) ||
        !Compile(findAll, regex, matchCase, findAllPattern))
      return 1;
    TTextFileIndexer indexer(_Argv[1]);
    {
      rtl::TThreadPtr<TIndexerThread> thread = rtl::MakeThread<TIndexerThread>(indexer);
      thread->WaitFor();
      if (thread->FatalException())
        std::rethrow_exception(thread->FatalException());
    }
    const long indexedRss = PeakRssKib();
    const TClock::time_point start = TClock::now();
    if (!findAll.empty()) {
      if (!findAllPattern.front()) {
        std::cerr << "filter_bench: " << findAll.front() << " is never found\n";
        return 1;
      }
      TFindAllSettings findAllSettings;
      findAllSettings.Search = settings.Search;
      TFindAll search(_Argv[1], findAllPattern.front(), LineIndexSourceOf(indexer), findAllSettings);
      while (!search.Run().WaitFor(1000)) {
      }
      const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
      if (search.Run().State() != TSearchRun::TState::Finished) {
        std::cerr << "filter_bench: find all did not finish: " << search.Run().Error() << "\n";
        return 1;
      }
      std::printf("lines=%lld seconds=%.3f rss_kib=%ld indexed_rss_kib=%ld\n", static_cast<long long>(search.Count()),
                  seconds, PeakRssKib(), indexedRss);
      indexer.Close();
      return 0;
    }
    TLineFilter filter(_Argv[1], conditions, LineIndexSourceOf(indexer), settings);
    while (!filter.Run().WaitFor(1000)) {
    }
    const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
    if (filter.Run().State() != TSearchRun::TState::Finished) {
      std::cerr << "filter_bench: the filter did not finish: " << filter.Run().Error() << "\n";
      return 1;
    }
    std::printf("lines=%lld seconds=%.3f rss_kib=%ld indexed_rss_kib=%ld set_bytes=%lld\n",
                static_cast<long long>(filter.Count()), seconds, PeakRssKib(), indexedRss,
                static_cast<long long>(filter.Lines()->MemoryBytes()));
    indexer.Close();
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "filter_bench: " << e.what() << "\n";
  }
  return 1;
}
