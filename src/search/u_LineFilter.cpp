// The filter's conditions as one run pattern, so that the file is read once whatever their
// number: the includes are searched over each run of lines the search hands a worker, and the
// excludes over the lines they matched.
#include "search/u_LineFilter.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <functional>
#include <thread>
#include <utility>

#include "search/u_FindAll.h"
#include "u_jxMutex.h"

namespace {

// A line an include matched is tested alone by the excludes while such lines lie this far apart
// on average; closer, the excludes search the whole run once (a search's start costs about as
// much as a scan of this many bytes).
constexpr int64_t SparseLineBytes = 2048;

// Where the line of `_At` starts and ends in `_Run` (offsets into its text).
int64_t LineStart(const TLineRun& _Run, int64_t _At) {
  const void* lf = _At > 0 ? memrchr(_Run.Text, '\n', static_cast<size_t>(_At)) : nullptr;
  return lf == nullptr ? 0 : static_cast<const char*>(lf) - _Run.Text + 1;
}
int64_t LineEnd(const TLineRun& _Run, int64_t _At) {
  const void* lf = std::memchr(_Run.Text + _At, '\n', static_cast<size_t>(_Run.Length - _At));
  return lf == nullptr ? _Run.Length : static_cast<const char*>(lf) - _Run.Text;
}

class TConditionPattern : public IjxRunPattern {
public:
  explicit TConditionPattern(const TLineConditions& _Conditions) : FConditions(_Conditions) {}

  std::unique_ptr<TScratch> NewScratch() const override {
    auto scratch = std::make_unique<TConditionScratch>();
    for (const auto* patterns : {&FConditions.Includes, &FConditions.Excludes})
      for (const auto& pattern : *patterns)
        scratch->Patterns.push_back(pattern ? std::make_unique<TPattern::TScratch>(*pattern) : nullptr);
    return scratch;
  }

  // Every match given is the first of a line that shows (at the line's end without includes).
  void FindInRun(const TLineRun& _Run, TMatchMode, TScratch& _Scratch, std::vector<TFileMatch>& _Matches,
                 int64_t _MaxMatches) const override {
    auto& scratch = static_cast<TConditionScratch&>(_Scratch);
    std::vector<TFileMatch>& shown = scratch.Shown;
    shown.clear();
    if (FConditions.Includes.empty())
      EveryLine(_Run, shown);
    else
      FindAny(_Run, FConditions.Includes, scratch, 0, shown);
    if (!FConditions.Excludes.empty() && !shown.empty())
      DropExcluded(_Run, scratch, shown);
    const size_t count = _MaxMatches > 0 ? std::min(shown.size(), static_cast<size_t>(_MaxMatches)) : shown.size();
    _Matches.insert(_Matches.end(), shown.begin(), shown.begin() + static_cast<ptrdiff_t>(count));
  }

  int64_t OverlapBytes() const override {
    int64_t overlap = 0;
    for (const auto* patterns : {&FConditions.Includes, &FConditions.Excludes})
      for (const auto& pattern : *patterns)
        if (pattern)
          overlap = std::max(overlap, pattern->OverlapBytes());
    return overlap;
  }

private:
  struct TConditionScratch : TScratch {
    std::vector<std::unique_ptr<TPattern::TScratch>> Patterns; // the includes', then the excludes'
    std::vector<TFileMatch> Shown, Found, Excluded;
  };

  // A match in each line that starts in [From, Limit), at its end (its LF, before a cut): in UTF-16
  // LE the bytes from an LF byte to the next are a line's but for the first, the high byte of the
  // LF unit before, and the LF byte is the line's.
  static void EveryLine(const TLineRun& _Run, std::vector<TFileMatch>& _Lines) {
    int64_t at = LineStart(_Run, _Run.From);
    if (at < _Run.From)
      at = LineEnd(_Run, _Run.From) + 1;
    for (int64_t end = 0; at <= _Run.Length && at < _Run.Limit; at = end + 1) {
      end = LineEnd(_Run, at);
      _Lines.push_back({_Run.Offset + std::min(end, _Run.Limit - 1), 0, true});
    }
  }

  // The first match in each line of any of `_Patterns` (whose scratches start at `_FirstScratch`),
  // ascending.
  static void FindAny(const TLineRun& _Run, const std::vector<std::shared_ptr<const TPattern>>& _Patterns,
                      TConditionScratch& _Scratch, size_t _FirstScratch, std::vector<TFileMatch>& _Found) {
    const size_t before = _Found.size();
    for (size_t i = 0; i < _Patterns.size(); ++i)
      if (_Patterns[i])
        _Patterns[i]->FindInRun(_Run, TMatchMode::FirstPerLine, *_Scratch.Patterns[_FirstScratch + i], _Found);
    if (_Patterns.size() < 2)
      return;
    const auto first = _Found.begin() + static_cast<ptrdiff_t>(before);
    std::sort(first, _Found.end(), [](const TFileMatch& _A, const TFileMatch& _B) { return _A.Offset < _B.Offset; });
    // Of the matches of one line only the first stays: a later one with no LF between is in it.
    auto kept = first;
    for (auto it = first; it != _Found.end(); ++it)
      if (it == first || std::memchr(_Run.Text + (kept - 1)->Offset - _Run.Offset, '\n',
                                     static_cast<size_t>(it->Offset - (kept - 1)->Offset)) != nullptr)
        *kept++ = *it;
    _Found.erase(kept, _Found.end());
  }

  bool LineExcluded(const TLineRun& _Run, TConditionScratch& _Scratch, int64_t _At) const {
    const int64_t start = LineStart(_Run, _At), end = LineEnd(_Run, _At);
    TLineRun line;
    line.Text = _Run.Text + start;
    line.Length = end - start;
    line.Offset = _Run.Offset + start;
    line.StartsInLine = _Run.StartsInLine && start == 0;
    line.Context = line.StartsInLine ? _Run.Context : 0;
    line.EndsInLine = _Run.EndsInLine && end == _Run.Length;
    line.Limit = _Run.Limit == INT64_MAX ? INT64_MAX : _Run.Limit - start;
    const size_t includes = FConditions.Includes.size();
    for (size_t i = 0; i < FConditions.Excludes.size(); ++i) {
      if (!FConditions.Excludes[i])
        continue;
      _Scratch.Excluded.clear();
      FConditions.Excludes[i]->FindInRun(line, TMatchMode::FirstPerLine, *_Scratch.Patterns[includes + i],
                                         _Scratch.Excluded, 1);
      if (!_Scratch.Excluded.empty())
        return true;
    }
    return false;
  }

  void DropExcluded(const TLineRun& _Run, TConditionScratch& _Scratch, std::vector<TFileMatch>& _Shown) const {
    if (static_cast<int64_t>(_Shown.size()) * SparseLineBytes < _Run.Length) {
      std::erase_if(_Shown,
                    [&](const TFileMatch& _Line) { return LineExcluded(_Run, _Scratch, _Line.Offset - _Run.Offset); });
      return;
    }
    std::vector<TFileMatch>& excluded = _Scratch.Found;
    excluded.clear();
    TLineRun whole = _Run;
    whole.From = 0; // an exclude's match before From still excludes its line
    FindAny(whole, FConditions.Excludes, _Scratch, FConditions.Includes.size(), excluded);
    auto next = excluded.begin();
    std::erase_if(_Shown, [&](const TFileMatch& _Line) {
      const int64_t start = LineStart(_Run, _Line.Offset - _Run.Offset),
                    end = LineEnd(_Run, _Line.Offset - _Run.Offset);
      while (next != excluded.end() && next->Offset - _Run.Offset < start)
        ++next;
      return next != excluded.end() && next->Offset - _Run.Offset <= end;
    });
  }

  const TLineConditions& FConditions;
};

// The search counts its matches' lines by their LF bytes; a UTF-16 line ends at an LF unit
// instead. Conditions without a pattern do not say which: their lines come from the index.
bool LinesEndAtLfBytes(const TLineConditions& _Conditions) {
  bool any = false;
  for (const auto* patterns : {&_Conditions.Includes, &_Conditions.Excludes})
    for (const auto& pattern : *patterns)
      if (pattern) {
        if (pattern->UnitBytes() != 1)
          return false;
        any = true;
      }
  return any;
}

// Adds the lines a search hands out on a thread of its own: where most lines show, adding them
// to the set took the run's thread as long as taking them from the search, and the two now go on
// at once. At most a few slices wait, so that a slow set holds the search back.
class TLineAppender {
public:
  explicit TLineAppender(std::function<void(const std::vector<int32_t>&)> _Add) : FAdd(std::move(_Add)) {
    FThread = std::jthread([this] { Run(); });
  }
  /// Ends the thread; what was queued and not added is dropped.
  ~TLineAppender() {
    {
      const TjxMutex::THold hold(FMutex);
      FStopped = true;
    }
    FChanged.notify_all();
  }
  TLineAppender(const TLineAppender&) = delete;
  TLineAppender& operator=(const TLineAppender&) = delete;

  /// Queues lines to add; raises what an add raised before.
  void Push(std::vector<int32_t> _Lines) VANDREL_EXCLUDES(FMutex) {
    {
      TjxMutex::THold hold(FMutex);
      while (FQueue.size() >= MaxQueued && !FError)
        hold.Wait(FChanged);
      if (FError)
        std::rethrow_exception(FError);
      FQueue.push_back(std::move(_Lines));
    }
    FChanged.notify_all();
  }
  /// Waits until every line queued is added; raises what an add raised.
  void Finish() VANDREL_EXCLUDES(FMutex) {
    TjxMutex::THold hold(FMutex);
    while ((!FQueue.empty() || FAdding) && !FError)
      hold.Wait(FChanged);
    if (FError)
      std::rethrow_exception(FError);
  }

private:
  static constexpr size_t MaxQueued = 16;

  void Run() VANDREL_EXCLUDES(FMutex) {
    for (;;) {
      std::vector<int32_t> lines;
      {
        TjxMutex::THold hold(FMutex);
        while (FQueue.empty() && !FStopped)
          hold.Wait(FChanged);
        if (FStopped)
          return;
        lines = std::move(FQueue.front());
        FQueue.pop_front();
        FAdding = true;
      }
      FChanged.notify_all();
      std::exception_ptr error;
      try {
        FAdd(lines);
      } catch (...) {
        error = std::current_exception();
      }
      {
        const TjxMutex::THold hold(FMutex);
        FAdding = false;
        if (error)
          FError = error;
      }
      FChanged.notify_all();
    }
  }

  const std::function<void(const std::vector<int32_t>&)> FAdd;
  TjxMutex FMutex;
  std::condition_variable FChanged;
  std::deque<std::vector<int32_t>> FQueue VANDREL_GUARDED_BY(FMutex);
  bool FAdding VANDREL_GUARDED_BY(FMutex) = false;
  bool FStopped VANDREL_GUARDED_BY(FMutex) = false;
  std::exception_ptr FError VANDREL_GUARDED_BY(FMutex);
  // Last, so that the thread is joined before anything it uses goes.
  std::jthread FThread;
};

} // namespace

TLineFilter::TLineFilter(std::string _Filename, TLineConditions _Conditions, TLineIndexSource _Index,
                         const TLineFilterSettings& _Settings)
    : TLineFilter(std::move(_Filename), std::move(_Conditions), std::move(_Index),
                  TLineFilterResume{std::make_shared<TLineSet>(), 0}, _Settings) {}

TLineFilter::TLineFilter(std::string _Filename, TLineConditions _Conditions, TLineIndexSource _Index,
                         TLineFilterResume _Resume, const TLineFilterSettings& _Settings)
    : FFilename(std::move(_Filename)), FConditions(std::move(_Conditions)), FIndex(std::move(_Index)),
      FSettings(_Settings), FLines(_Resume.Lines ? std::move(_Resume.Lines) : std::make_shared<TLineSet>()),
      FFromLine(std::max(_Resume.FromLine, 0)), FRun([this](TSearchRun& _Run) { Search(_Run); }) {}

TLineFilter::~TLineFilter() = default;

void TLineFilter::Search(TSearchRun& _Run) {
  int64_t from = 0;
  int32_t fromLine = 0;
  if (FFromLine > 0) {
    const int32_t count = FIndex.LineCount();
    if (count > 0) {
      fromLine = std::min(FFromLine, count - 1);
      from = FIndex.LineOffset(fromLine);
    }
  }
  FLines->Truncate(FFromLine);
  const TConditionPattern pattern(FConditions);
  TFileSearch search(FFilename, pattern, TMatchMode::FirstPerLine, _Run.AbortFlag(), FSettings.Search, from,
                     LinesEndAtLfBytes(FConditions) ? fromLine : -1);
  // The search counts the bytes of the chunks it reads, from the one `from` is in.
  FSize.store(search.Size() - std::min(from - from % FSettings.Search.ChunkBytes, search.Size()),
              std::memory_order_relaxed);
  TLineAppender appender([&](const std::vector<int32_t>& _Lines) {
    FLines->Append(_Lines);
    // In UTF-16 LE the last LF's high byte is a piece of its own: it is no line.
    if (!_Lines.empty() && FIndex.LineOffset(_Lines.back()) >= search.Size())
      FLines->Truncate(_Lines.back());
  });
  try {
    SearchMatchLines(search, _Run, FIndex, {FSettings.MaxWaiting, FSettings.IndexPollMs}, FBytesDone, FWaiting,
                     [&](const std::vector<int32_t>& _Lines) {
                       if (!_Lines.empty())
                         appender.Push(_Lines);
                       return true;
                     });
  } catch (...) {
    // The lines found before an index that stopped, or an abort, stay shown; the run's own
    // reason is the one told.
    try {
      appender.Finish();
    } catch (...) {
    }
    throw;
  }
  appender.Finish();
  // The last line searched may grow: a filter that resumes this one searches it again.
  int32_t last = FFromLine;
  if (search.Size() > 0) {
    const int32_t count = FIndex.LineCount();
    if (LineOfOffset(FIndex.LineOffset, count, FIndex.Done(), search.Size() - 1, last) != TLineLookup::Found)
      last = std::max(count - 1, 0);
  }
  FResumeLine.store(std::max(last, FFromLine), std::memory_order_release);
}
