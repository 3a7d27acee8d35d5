// Times the filter as a tab will run it: the file's index made (or reopened) first, untimed, or
// made anew while the filter runs; then one pass with every condition, to the last line shown;
// and the memory it took. Or find all, which maps its matches to lines the same way, of one
// pattern.
#include <sys/resource.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "index/u_IndexerThread.h"
#include "index/u_TextFileIndexer.h"
#include "search/u_EncodedRequest.h"
#include "search/u_FindAll.h"
#include "search/u_LineFilter.h"

namespace {

using TClock = std::chrono::steady_clock;

// Returns the exit code, so that main can end with `return Usage()`.
int Usage() {
  std::cerr << "usage: filter_bench FILE [--include P]... [--exclude P]... [--regex] [--icase] [--workers N]\n"
               "                    [--unchecked | --during-scan]\n"
               "       filter_bench FILE --find-all P [--regex] [--icase] [--workers N] [--unchecked | --during-scan]\n"
               "  the lines of FILE (UTF-8) that hold any include (every line without one) and no exclude,\n"
               "  literals or with --regex PCRE2 expressions; prints lines=<lines shown> seconds=S\n"
               "  rss_kib=<peak> indexed_rss_kib=<peak before the filter> set_bytes=<the set's memory>;\n"
               "  with --find-all, find all's list of the lines that hold P (no set_bytes). It starts once\n"
               "  every line is indexed, as a tab does, while an index reused is compared with the text at\n"
               "  idle priority; with --unchecked that comparison is left out, so that the process is the\n"
               "  opening and the filter alone; with --during-scan the index is made anew while the\n"
               "  filter runs (its time then includes the wait for it)\n";
  return 2;
}

// The process's high-water mark, in KiB on Linux. Since it cannot fall, a filter that needs less
// than indexing did leaves rss_kib equal to indexed_rss_kib; just the growth beyond the earlier
// peak shows.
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
    // Stops at the first refused pattern. The message is printed here, so main just returns 1.
    if (request.Kind() == TEncodedRequest::TKind::Refused) {
      std::cerr << "filter_bench: " << text << ": " << request.Message() << "\n";
      return false;
    }
    // The pattern may be null without the request being refused; main reads that in find all as
    // text that is never found.
    _Compiled.push_back(request.Pattern());
  }
  return true;
}

} // namespace

int main(int _Argc, char** _Argv) {
  if (_Argc < 2)
    return Usage();
  // The find-all pattern is kept in a list too, so that Compile serves all three. The option loop
  // lets it hold one entry at most.
  std::vector<std::string> includes, excludes, findAll;
  // These switches apply to the whole run wherever they stand on the command line, since the
  // patterns are compiled after the loop.
  bool regex = false, matchCase = true, duringScan = false;
  TLineFilterSettings settings;
  for (int i = 2; i < _Argc; ++i) {
    const std::string option = _Argv[i];
    // An option that takes a value matches only when another argument follows; as the last
    // argument it falls through to Usage. ++i consumes the value, so in "--include --regex" the
    // second word is the text to look for and not a switch.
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
    else if (option == "--during-scan")
      duringScan = true;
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
    // Find all takes one pattern and no conditions, so mixing it with --include or --exclude is
    // wrong usage.
    if (!findAll.empty() && !(includes.empty() && excludes.empty()))
      return Usage();
    if (!Compile(includes, regex, matchCase, conditions.Includes) ||
        !Compile(excludes, regex, matchCase, conditions.Excludes) ||
        !Compile(findAll, regex, matchCase, findAllPattern))
      return 1;
    // Must come before the indexer is made, so that it finds no saved index to reuse.
    if (duringScan)
      std::remove(TTextFileIndexer::IndexFilenameOf(_Argv[1]).c_str());
    // Declared before the thread that works on it, so that it also outlives the thread when an
    // exception unwinds this block.
    TTextFileIndexer indexer(_Argv[1]);
    rtl::TThreadPtr<TIndexerThread> thread = rtl::MakeThread<TIndexerThread>(indexer);
    // Waits for the indexing thread and throws its exception again here, so that a failure on that
    // thread reaches the catch at the end of main.
    const auto waitForIndex = [&] {
      thread->WaitFor();
      if (thread->FatalException())
        std::rethrow_exception(thread->FatalException());
    };
    // As a tab: the filter starts once every line is indexed, while a reused index is still
    // being compared with the text.
    while (!duringScan && !indexer.Done() && !thread->Finished())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The wait above also ends when the thread has finished without the index being done, so
    // failed indexing does not hang here; its exception surfaces in waitForIndex. With
    // --during-scan there was no wait, and this is the peak of a scan that may have barely begun.
    const long indexedRss = PeakRssKib();
    // Started before the search object is made, so that its construction counts as part of the
    // run.
    const TClock::time_point start = TClock::now();
    // Waits for the run and prints its figures, which `_Figures` gives once it ended; false when it
    // did not finish.
    const auto finish = [&](TSearchRun& _Run, const std::function<std::pair<int64_t, std::string>()>& _Figures) {
      // WaitFor returns false while the run goes on, so the empty loop simply asks again until it
      // has ended.
      while (!_Run.WaitFor(1000)) {
      }
      // Read before _Figures is called, so that gathering the count and the set's memory is not
      // timed.
      const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
      // A run can end without finishing. Its figures are then not asked for, and the exit code
      // becomes 1.
      if (_Run.State() != TSearchRun::TState::Finished) {
        std::cerr << "filter_bench: the run did not finish: " << _Run.Error() << "\n";
        return false;
      }
      const auto [lines, more] = _Figures();
      std::printf("lines=%lld seconds=%.3f rss_kib=%ld indexed_rss_kib=%ld%s\n", static_cast<long long>(lines), seconds,
                  PeakRssKib(), indexedRss, more.c_str());
      return true;
    };
    bool finished = false;
    if (!findAll.empty()) {
      if (!findAllPattern.front()) {
        std::cerr << "filter_bench: " << findAll.front() << " is never found\n";
        return 1;
      }
      TFindAllSettings findAllSettings;
      // Hands on the search settings, so --workers holds for find all as for the filter.
      findAllSettings.Search = settings.Search;
      TFindAll search(_Argv[1], findAllPattern.front(), LineIndexSourceOf(indexer), findAllSettings);
      // The empty string stands in for set_bytes, which only the filter reports.
      finished = finish(search.Run(), [&] { return std::make_pair(search.Count(), std::string()); });
    } else {
      TLineFilter filter(_Argv[1], conditions, LineIndexSourceOf(indexer), settings);
      finished = finish(filter.Run(), [&] {
        return std::make_pair(filter.Count(), " set_bytes=" + std::to_string(filter.Lines()->MemoryBytes()));
      });
    }
    // Comes after the figures are printed, so the rest of an index comparison is not in the
    // seconds. An indexing error still ends the program with 1, even though a result line is
    // already out.
    waitForIndex();
    // The thread uses the indexer, so it goes before the indexer is closed.
    thread.reset();
    indexer.Close();
    return finished ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "filter_bench: " << e.what() << "\n";
  }
  return 1;
}
