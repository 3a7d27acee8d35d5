// Find all's list, filled chunk by chunk of the search as far as the index reaches, in blocks that
// never move.
#include "search/u_FindAll.h"

#include <algorithm>
#include <utility>

#include "rtl/Exceptions.h"

namespace {

// Matches mapped between two looks at the abort flag.
constexpr size_t MapSlice = 4096;

// The part of a line index that a run of ascending matches is mapped through, read from the
// source a block at a time: each read of the source takes the indexer's lock and may swap its
// resident page, where a probe of the block costs a memory read. Two blocks, so that a search
// across a block's edge does not read them by turns; and the last line's start, which every
// lookup reads first.
class TIndexWindow {
public:
  explicit TIndexWindow(const TLineIndexSource& _Index) : FIndex(_Index) {}

  /// Takes the index's state now: Stopped, Done, then the count, then the last line's start.
  void Refresh() {
    FStopped = FIndex.Stopped && FIndex.Stopped();
    FDone = FIndex.Done();
    FCount = FIndex.LineCount();
    FLastOffset = FCount > 0 ? FIndex.LineOffset(FCount - 1) : 0;
  }
  bool Done() const { return FDone; }
  bool Stopped() const { return FStopped; }
  int32_t Count() const { return FCount; }
  TLineOffsetFunction Function() {
    return [this](int32_t _Line) { return Offset(_Line); };
  }

private:
  static constexpr int32_t BlockLines = 1024;
  struct TBlock {
    int32_t First = -1;
    std::vector<int64_t> Starts;
    bool Holds(int32_t _Line) const {
      return First >= 0 && _Line >= First && _Line - First < static_cast<int32_t>(Starts.size());
    }
  };

  int64_t Offset(int32_t _Line) {
    if (_Line == FCount - 1)
      return FLastOffset;
    if (const TBlock& recent = FBlocks[static_cast<size_t>(FRecent)]; recent.Holds(_Line))
      return recent.Starts[static_cast<size_t>(_Line - recent.First)];
    for (TBlock& block : FBlocks)
      if (block.Holds(_Line)) {
        FRecent = &block == &FBlocks[0] ? 0 : 1;
        return block.Starts[static_cast<size_t>(_Line - block.First)];
      }
    FRecent = 1 - FRecent;
    TBlock& block = FBlocks[static_cast<size_t>(FRecent)];
    block.First = _Line / BlockLines * BlockLines;
    block.Starts.resize(static_cast<size_t>(std::min(BlockLines, FCount - block.First)));
    if (FIndex.LineOffsets)
      FIndex.LineOffsets(block.First, static_cast<int32_t>(block.Starts.size()), block.Starts.data());
    else
      for (size_t i = 0; i < block.Starts.size(); ++i)
        block.Starts[i] = FIndex.LineOffset(block.First + static_cast<int32_t>(i));
    return block.Starts[static_cast<size_t>(_Line - block.First)];
  }

  const TLineIndexSource& FIndex;
  bool FStopped = false;
  bool FDone = false;
  int32_t FCount = 0;
  int64_t FLastOffset = 0;
  TBlock FBlocks[2];
  int FRecent = 0;
};

} // namespace

void SearchMatchLines(TFileSearch& _Search, TSearchRun& _Run, const TLineIndexSource& _Index,
                      const TMatchLinesSettings& _Settings, std::atomic<int64_t>& _BytesDone,
                      std::atomic<int64_t>& _Waiting,
                      const std::function<bool(const std::vector<int32_t>&)>& _OnLines) {
  TIndexWindow index(_Index);
  TPendingMatchLines pending;
  std::vector<TFileMatch> matches;
  std::vector<int32_t> lines;
  int32_t lastLine = -1;
  bool full = false;
  // The file search splits lines at every LF byte: in UTF-16 one inside a code unit (U+010A is
  // 0A 01 in LE) makes two pieces of a line, each with a first match of its own.
  const auto take = [&](int32_t _Line) {
    if (_Line != lastLine)
      lines.push_back(_Line);
    lastLine = _Line;
  };
  // A line the search counted is the index's once the index holds the line after it, or is done
  // (a count past a done index is its last line, as LineOfOffset has it).
  const auto counted = [&](int32_t _Line) { return _Line < index.Count() - 1 || (index.Done() && index.Count() > 0); };
  const auto mapIndexed = [&] {
    index.Refresh();
    pending.MapIndexed(index.Function(), index.Count(), index.Done(),
                       [&](const TFileMatch&, int32_t _Line) { take(_Line); });
  };
  // After a look at the index when a match waits: the lines before a stopped index's end stay.
  const auto hand = [&] {
    _Waiting.store(pending.Pending(), std::memory_order_relaxed);
    full = !_OnLines(lines);
    lines.clear();
    if (pending.Pending() > 0 && index.Stopped())
      throw EIndexStopped();
  };
  for (bool more = true; more && !full;) {
    more = _Search.Next(matches);
    _BytesDone.store(_Search.BytesDone(), std::memory_order_relaxed);
    // A chunk may hold a match on each of its lines: taken in slices, an abort is seen soon.
    size_t added = 0;
    do {
      if (_Run.AbortFlag().load(std::memory_order_relaxed))
        throw rtl::EAbort();
      // The lines the search counted are taken as they come while no match before them waits
      // and the index reaches them (looked at again once a slice); the rest wait in the queue.
      bool looked = false;
      for (const size_t end = std::min(matches.size(), added + MapSlice); added < end; ++added) {
        const int32_t line = matches[added].Line;
        const bool inOrder = line >= 0 && pending.Pending() == 0;
        if (inOrder && !counted(line) && !looked) {
          index.Refresh();
          looked = true;
        }
        if (inOrder && counted(line))
          take(std::min(line, index.Count() - 1));
        else
          pending.Add(matches[added]);
      }
      if (pending.Pending() > 0)
        mapIndexed();
      hand();
    } while (added < matches.size() && !full);
    // An index far behind the search would have the queue hold every match of the file.
    while (pending.Pending() > _Settings.MaxWaiting && !full) {
      _Run.Pause(_Settings.IndexPollMs);
      mapIndexed();
      hand();
    }
  }
  while (pending.Pending() > 0 && !full) {
    _Run.Pause(_Settings.IndexPollMs);
    mapIndexed();
    hand();
  }
}

TFindAll::TFindAll(std::string _Filename, std::shared_ptr<const TPattern> _Pattern, TLineIndexSource _Index,
                   const TFindAllSettings& _Settings)
    : FFilename(std::move(_Filename)), FPattern(std::move(_Pattern)), FIndex(std::move(_Index)), FSettings(_Settings),
      FRun([this](TSearchRun& _Run) { Search(_Run); }) {}

TFindAll::~TFindAll() = default;

void TFindAll::Search(TSearchRun& _Run) {
  // A UTF-16 line ends at an LF unit, not at each LF byte: its matches' lines come from the index.
  TFileSearch search(FFilename, *FPattern, TMatchMode::FirstPerLine, _Run.AbortFlag(), FSettings.Search,
                     FPattern->UnitBytes() == 1);
  FSize.store(search.Size(), std::memory_order_relaxed);
  SearchMatchLines(search, _Run, FIndex, {FSettings.MaxWaiting, FSettings.IndexPollMs}, FBytesDone, FWaiting,
                   [this](const std::vector<int32_t>& _Lines) {
                     Append(_Lines);
                     return !Full();
                   });
}

void TFindAll::Append(const std::vector<int32_t>& _Lines) {
  const TjxMutex::THold hold(FLinesLock);
  for (const int32_t line : _Lines) {
    if (FCount >= FSettings.MaxLines) {
      FFull.store(true, std::memory_order_release);
      return;
    }
    if (FCount % BlockLines == 0)
      FBlocks.push_back(std::make_unique<int32_t[]>(static_cast<size_t>(BlockLines)));
    FBlocks.back()[static_cast<size_t>(FCount % BlockLines)] = line;
    ++FCount;
  }
  if (FCount >= FSettings.MaxLines)
    FFull.store(true, std::memory_order_release);
}

int64_t TFindAll::Count() const {
  const TjxMutex::THold hold(FLinesLock);
  return FCount;
}

int32_t TFindAll::Line(int64_t _Index) const {
  const TjxMutex::THold hold(FLinesLock);
  if (_Index < 0 || _Index >= FCount)
    return -1;
  return FBlocks[static_cast<size_t>(_Index / BlockLines)][static_cast<size_t>(_Index % BlockLines)];
}

std::vector<int32_t> TFindAll::Lines(int64_t _From, int64_t _Count) const {
  const TjxMutex::THold hold(FLinesLock);
  std::vector<int32_t> lines;
  for (int64_t i = std::max<int64_t>(_From, 0); i < std::min(FCount, _From + _Count); ++i)
    lines.push_back(FBlocks[static_cast<size_t>(i / BlockLines)][static_cast<size_t>(i % BlockLines)]);
  return lines;
}
