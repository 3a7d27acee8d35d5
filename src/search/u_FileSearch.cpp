// A search runs chunk jobs on worker threads (each reads its chunk's lines and matches the pattern
// in them as they arrive) and takes their results in the order the chunks were given, which is the
// file's order for the whole-file pass and for Next, and the reverse for Previous.
#include "search/u_FileSearch.h"

#include <algorithm>
#include <functional>

#include "rtl/Exceptions.h"
#include "search/u_LineChunkReader.h"
#include "text/u_LineEnds.h"
#include "u_jxFile.h"
#include "work/u_OrderedWork.h"

namespace {

constexpr int64_t MaxDefaultCutBytes = int64_t(1) << 20;

// One pattern as a run pattern.
class TSinglePattern : public IjxRunPattern {
public:
  explicit TSinglePattern(const TPattern& _Pattern) : FPattern(_Pattern) {}
  std::unique_ptr<TScratch> NewScratch() const override { return std::make_unique<TPatternScratch>(FPattern); }
  void FindInRun(const TLineRun& _Run, TMatchMode _Mode, TScratch& _Scratch, std::vector<TFileMatch>& _Matches,
                 int64_t _MaxMatches) const override {
    FPattern.FindInRun(_Run, _Mode, static_cast<TPatternScratch&>(_Scratch).Scratch, _Matches, _MaxMatches);
  }
  int64_t OverlapBytes() const override { return FPattern.OverlapBytes(); }

private:
  struct TPatternScratch : TScratch {
    explicit TPatternScratch(const TPattern& _Pattern) : Scratch(_Pattern) {}
    TPattern::TScratch Scratch;
  };
  const TPattern& FPattern;
};

// The LF bytes of a region from where its count starts (the region's start, or From in From's
// chunk), run by run as the worker searches them: each match's Line is set to the count before
// it, relative to that start. The runs tile the region but for the LF byte after each.
class TRegionLineFeeds {
public:
  explicit TRegionLineFeeds(int64_t _From) : FFrom(_From) {}

  /// The next run of the region that reaches From, and its matches from `_First` on.
  void Count(const TLineRun& _Run, std::vector<TFileMatch>& _Matches, size_t _First) {
    if (FAt < 0)
      FAt = std::max(FFrom, _Run.Offset);
    else if (FAt < _Run.Offset) {
      FLineFeeds += _Run.Offset - FAt; // the LF that ended the run before
      FAt = _Run.Offset;
    }
    for (size_t i = _First; i < _Matches.size(); ++i) {
      CountTo(_Run, _Matches[i].Offset);
      _Matches[i].Line = FLineFeeds <= INT32_MAX ? static_cast<int32_t>(FLineFeeds) : -1;
    }
    CountTo(_Run, _Run.Offset + _Run.Length);
  }
  /// The count over the whole region, which ends at `_End`.
  int64_t Total(int64_t _End) const { return FAt >= 0 && FAt < _End ? FLineFeeds + (_End - FAt) : FLineFeeds; }

private:
  void CountTo(const TLineRun& _Run, int64_t _To) {
    if (_To <= FAt)
      return;
    FLineFeeds += CountLineFeeds(_Run.Text + (FAt - _Run.Offset), _To - FAt);
    FAt = _To;
  }

  const int64_t FFrom;
  int64_t FAt = -1; // counted up to here; -1 before the first run
  int64_t FLineFeeds = 0;
};

} // namespace

/// What a chunk job keeps of the matches of its region: those that start in [From, Before), all,
/// or only the first (it then stops reading) or only the last. CountLines: each match's Line is
/// set to the LF bytes before it in the region (from From in its chunk), and the result keeps
/// the count over the region.
struct TPassFilter {
  TMatchMode Mode = TMatchMode::EveryMatch;
  int64_t From = 0;
  int64_t Before = INT64_MAX;
  bool FirstOnly = false;
  bool LastOnly = false;
  bool CountLines = false;
};

struct TChunkResult {
  TChunkRegion Region;
  std::vector<TFileMatch> Matches;
  int64_t LineFeeds = 0;
};

/// The readers and scratch of one worker each, and the jobs of one pass over a range of chunks
/// at a time.
class TChunkPass {
public:
  TChunkPass(const std::string& _Filename, const IjxRunPattern& _Pattern, const TSearchSettings& _Settings,
             const std::atomic<bool>& _Abort, std::atomic<int64_t>& _BytesDone)
      : FPattern(_Pattern), FAbort(_Abort), FBytesDone(_BytesDone) {
    if (!IsChunkSize(_Settings.ChunkBytes))
      throw rtl::Exception("The search's chunk size must be a positive multiple of 4096.");
    FChunkBytes = _Settings.ChunkBytes;
    TjxFile file(_Filename);
    file.OpenReadonly();
    FSize = file.Size();
    FChunkCount = (FSize + FChunkBytes - 1) / FChunkBytes;
    const int64_t cut = _Settings.CutBytes > 0 ? _Settings.CutBytes : std::min(FChunkBytes / 4, MaxDefaultCutBytes);
    const int32_t workers = static_cast<int32_t>(std::min<int64_t>(
        _Settings.Workers > 0 ? _Settings.Workers : DefaultWorkers(), std::max<int64_t>(FChunkCount, 1)));
    for (int32_t i = 0; i < workers; ++i) {
      FReaders.push_back(std::make_unique<TLineChunkReader>(_Filename, FChunkBytes, cut, _Pattern.OverlapBytes()));
      FScratches.push_back(_Pattern.NewScratch());
      FRunMatches.emplace_back();
    }
  }

  int64_t Size() const { return FSize; }
  int64_t ChunkCount() const { return FChunkCount; }
  /// The chunk that holds `_Offset`, within [0, ChunkCount() - 1].
  int64_t ChunkOf(int64_t _Offset) const {
    return std::clamp<int64_t>(_Offset / FChunkBytes, 0, std::max<int64_t>(FChunkCount - 1, 0));
  }

  /// Ends the pass before (its workers are joined) and starts one over chunks [_First, _Last],
  /// from _Last down with `_Backward`.
  void Start(int64_t _First, int64_t _Last, bool _Backward, const TPassFilter& _Filter) {
    FWork.reset();
    FFirst = _First;
    FLast = _Last;
    FBackward = _Backward;
    FFilter = _Filter;
    const int64_t jobs = std::max<int64_t>(_Last - _First + 1, 0);
    FResults.assign(FReaders.size() + 1, TChunkResult());
    FWork = std::make_unique<TOrderedWork>(
        jobs, static_cast<int32_t>(FReaders.size()),
        [this](const TOrderedWork& _Work, int32_t _Worker, int64_t _Job, int32_t _Slot) {
          RunJob(_Work, _Worker, _Job, FResults[static_cast<size_t>(_Slot)]);
        },
        FAbort);
  }

  /// The next chunk's result in the pass's order, or nullptr after the last.
  TChunkResult* Next() {
    const int32_t slot = FWork->Next();
    return slot < 0 ? nullptr : &FResults[static_cast<size_t>(slot)];
  }

private:
  void RunJob(const TOrderedWork& _Work, int32_t _Worker, int64_t _Job, TChunkResult& _Result) {
    const int64_t chunk = FBackward ? FLast - _Job : FFirst + _Job;
    IjxRunPattern::TScratch& scratch = *FScratches[static_cast<size_t>(_Worker)];
    std::vector<TFileMatch>& runMatches = FRunMatches[static_cast<size_t>(_Worker)];
    _Result.Matches.clear();
    TRegionLineFeeds lineFeeds(FFilter.From);
    const TRunHandler onRun = [&](const TLineRun& _Run) {
      TLineRun run = _Run;
      if (FFilter.From > run.Offset + run.Length)
        return true;
      run.From = std::max<int64_t>(FFilter.From - run.Offset, 0);
      if (FFilter.Before != INT64_MAX)
        run.Limit = std::min(run.Limit, FFilter.Before - run.Offset);
      if (run.Limit <= 0)
        return false; // the runs come in file order: no later one is wanted
      if (!FFilter.LastOnly) {
        const size_t before = _Result.Matches.size();
        FPattern.FindInRun(run, FFilter.Mode, scratch, _Result.Matches, FFilter.FirstOnly ? 1 : 0);
        if (FFilter.CountLines)
          lineFeeds.Count(_Run, _Result.Matches, before);
        return !(FFilter.FirstOnly && !_Result.Matches.empty());
      }
      runMatches.clear();
      FPattern.FindInRun(run, FFilter.Mode, scratch, runMatches, 0);
      if (!runMatches.empty())
        _Result.Matches.assign(1, runMatches.back());
      return true;
    };
    const std::function<bool()> shouldStop = [&_Work] { return _Work.ShouldStop(); };
    // One worker takes the jobs in turn: its next chunk is read while it searches this one.
    const bool lastJob = _Job + 1 >= FLast - FFirst + 1;
    const int64_t next = FReaders.size() > 1 || lastJob ? -1 : FBackward ? chunk - 1 : chunk + 1;
    _Result.Region = FReaders[static_cast<size_t>(_Worker)]->Read(chunk, FSize, onRun, shouldStop, FBytesDone, next);
    _Result.LineFeeds = lineFeeds.Total(_Result.Region.End);
  }

  const IjxRunPattern& FPattern;
  const std::atomic<bool>& FAbort;
  std::atomic<int64_t>& FBytesDone;
  int64_t FChunkBytes = 0;
  int64_t FSize = 0;
  int64_t FChunkCount = 0;
  std::vector<std::unique_ptr<TLineChunkReader>> FReaders;
  std::vector<std::unique_ptr<IjxRunPattern::TScratch>> FScratches;
  std::vector<std::vector<TFileMatch>> FRunMatches;
  // The running pass; the jobs read the fields below only while it runs, and Start changes them
  // only after the workers of the pass before are joined.
  int64_t FFirst = 0;
  int64_t FLast = -1;
  bool FBackward = false;
  TPassFilter FFilter;
  std::vector<TChunkResult> FResults;
  // Last, so that the workers are joined before anything they use goes.
  std::unique_ptr<TOrderedWork> FWork;
};

TFileSearch::TFileSearch(const std::string& _Filename, const TPattern& _Pattern, TMatchMode _Mode,
                         const std::atomic<bool>& _Abort, const TSearchSettings& _Settings, bool _CountLines)
    : FMode(_Mode), FLineBase(_CountLines ? 0 : -1), FOwnPattern(std::make_unique<TSinglePattern>(_Pattern)),
      FPass(std::make_unique<TChunkPass>(_Filename, *FOwnPattern, _Settings, _Abort, FBytesDone)) {
  TPassFilter filter;
  filter.Mode = _Mode;
  filter.CountLines = FLineBase >= 0;
  FPass->Start(0, FPass->ChunkCount() - 1, false, filter);
}

// A line that starts at `_From` is read whole by `_From`'s chunk (its region starts at or before
// the first line start in it).
TFileSearch::TFileSearch(const std::string& _Filename, const IjxRunPattern& _Pattern, TMatchMode _Mode,
                         const std::atomic<bool>& _Abort, const TSearchSettings& _Settings, int64_t _From,
                         int32_t _FromLine)
    : FMode(_Mode), FLineBase(_FromLine < 0 ? -1 : _FromLine),
      FPass(std::make_unique<TChunkPass>(_Filename, _Pattern, _Settings, _Abort, FBytesDone)) {
  TPassFilter filter;
  filter.Mode = _Mode;
  filter.From = std::max<int64_t>(_From, 0);
  filter.CountLines = FLineBase >= 0;
  if (filter.From >= FPass->Size())
    FEnded = true;
  else
    FPass->Start(FPass->ChunkOf(filter.From), FPass->ChunkCount() - 1, false, filter);
}

TFileSearch::~TFileSearch() = default;

int64_t TFileSearch::Size() const { return FPass->Size(); }

bool TFileSearch::Next(std::vector<TFileMatch>& _Matches) {
  _Matches.clear();
  if (FEnded)
    return false;
  TChunkResult* result = FPass->Next();
  if (result == nullptr) {
    FEnded = true;
    return false;
  }
  _Matches.swap(result->Matches);
  if (FLineBase >= 0) {
    for (TFileMatch& match : _Matches)
      match.Line =
          match.Line >= 0 && FLineBase + match.Line <= INT32_MAX ? static_cast<int32_t>(FLineBase + match.Line) : -1;
    FLineBase += result->LineFeeds;
  }
  Join(result->Region, _Matches);
  FEnded = result->Region.Short;
  return true;
}

// A chunk's region that starts inside a line continues the line the chunk before ended in: a
// match there that overlaps the last one handed out goes, and the first match of the line is the
// first only when the line had none before the cut.
void TFileSearch::Join(const TChunkRegion& _Region, std::vector<TFileMatch>& _Matches) {
  if (_Region.StartsInLine) {
    const auto overlapping = std::find_if(_Matches.begin(), _Matches.end(),
                                          [&](const TFileMatch& _Match) { return _Match.Offset >= FLastMatchEnd; });
    _Matches.erase(_Matches.begin(), overlapping);
    const int64_t lineEnd = _Region.FirstLf < 0 ? INT64_MAX : _Region.FirstLf;
    if (FOpenLineMatched && !_Matches.empty() && _Matches.front().Offset < lineEnd) {
      if (FMode == TMatchMode::FirstPerLine)
        _Matches.erase(_Matches.begin());
      else
        _Matches.front().FirstInLine = false;
    }
  }
  const int64_t lastLineStart = _Region.LastLf < 0 ? _Region.Start : _Region.LastLf + 1;
  const bool lastLineMatched = !_Matches.empty() && _Matches.back().Offset >= lastLineStart;
  const bool lineGoesOn = _Region.LastLf < 0 && _Region.StartsInLine && FOpenLineMatched;
  FOpenLineMatched = _Region.EndsInLine && (lastLineMatched || lineGoesOn);
  if (!_Matches.empty())
    FLastMatchEnd = _Matches.back().Offset + _Matches.back().Length;
}

namespace {

// The first match the pass gives, or none.
TFoundMatch FirstFound(TChunkPass& _Pass, bool _Wrapped) {
  while (TChunkResult* result = _Pass.Next()) {
    if (!result->Matches.empty())
      return {true, _Wrapped, result->Matches.front()};
    if (result->Region.Short)
      break;
  }
  return {};
}

} // namespace

TFoundMatch FindNextMatch(const std::string& _Filename, const TPattern& _Pattern, int64_t _From, bool _Wrap,
                          const std::atomic<bool>& _Abort, const TSearchSettings& _Settings) {
  std::atomic<int64_t> bytesDone{0};
  const TSinglePattern pattern(_Pattern);
  TChunkPass pass(_Filename, pattern, _Settings, _Abort, bytesDone);
  _From = std::max<int64_t>(_From, 0);
  TPassFilter filter;
  filter.FirstOnly = true;
  filter.From = _From;
  // A line that crosses into _From's chunk belongs to the chunk before.
  pass.Start(std::max<int64_t>(pass.ChunkOf(_From) - 1, 0), pass.ChunkCount() - 1, false, filter);
  TFoundMatch found = FirstFound(pass, false);
  if (found.Found || !_Wrap || _From == 0)
    return found;
  filter.From = 0;
  filter.Before = _From;
  pass.Start(0, pass.ChunkOf(_From), false, filter);
  return FirstFound(pass, true);
}

TFoundMatch FindPreviousMatch(const std::string& _Filename, const TPattern& _Pattern, int64_t _Before, bool _Wrap,
                              const std::atomic<bool>& _Abort, const TSearchSettings& _Settings) {
  std::atomic<int64_t> bytesDone{0};
  const TSinglePattern pattern(_Pattern);
  TChunkPass pass(_Filename, pattern, _Settings, _Abort, bytesDone);
  TPassFilter filter;
  filter.LastOnly = true;
  filter.Before = _Before;
  if (_Before > 0) {
    pass.Start(0, pass.ChunkOf(_Before - 1), true, filter);
    TFoundMatch found = FirstFound(pass, false);
    if (found.Found)
      return found;
  }
  if (!_Wrap)
    return {};
  filter.Before = INT64_MAX;
  filter.From = std::max<int64_t>(_Before, 0);
  pass.Start(std::max<int64_t>(pass.ChunkOf(filter.From) - 1, 0), pass.ChunkCount() - 1, true, filter);
  return FirstFound(pass, true);
}
