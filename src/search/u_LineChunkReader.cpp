// One chunk's reading: the page before it says whether the chunk starts a line; its bytes are read
// in pieces into one buffer, and the lines complete so far are handed on after each piece while
// they are still in the cache; past its end, the reading goes on to the end of the line that
// crosses it (at most CutBytes, then the overlap).
#include "search/u_LineChunkReader.h"

#include <algorithm>
#include <cstring>

#include "os/Files.h"
#include "rtl/Exceptions.h"
#include "text/u_LineEnds.h"

TLineChunkReader::TLineChunkReader(const std::string& _Filename, int64_t _ChunkBytes, int64_t _CutBytes,
                                   int64_t _OverlapBytes)
    : FFilename(_Filename), FFile(_Filename), FChunkBytes(_ChunkBytes),
      FCutBytes(std::clamp<int64_t>(_CutBytes, 1, _ChunkBytes)), FOverlapBytes(std::max<int64_t>(_OverlapBytes, 0)),
      FBufferBytes((ChunkPageBytes + FChunkBytes + FCutBytes + FOverlapBytes + ChunkPageBytes - 1) / ChunkPageBytes *
                   ChunkPageBytes) {
  FFile.OpenReadonly();
  os::AdviseSequential(FFile.Handle());
  FBuffer = NewChunkBuffer(FBufferBytes);
}

// The state of one Read: the buffer holds the file from Base on (the page before the chunk first),
// up to ReadTo. With a read ahead, the bytes up to AheadEnd come from its range (unless it ended
// before), those after from the reader's own handle.
class TLineChunkReader::TChunkRead {
public:
  TChunkRead(TLineChunkReader& _Reader, int64_t _Number, int64_t _Size, const TRunHandler& _OnRun,
             const std::function<bool()>& _ShouldStop, std::atomic<int64_t>& _BytesDone, int64_t _AheadRange)
      : FReader(_Reader), FOnRun(_OnRun), FShouldStop(_ShouldStop), FBytesDone(_BytesDone),
        FChunkStart(_Number * _Reader.FChunkBytes), FChunkEnd(std::min(FChunkStart + _Reader.FChunkBytes, _Size)),
        FSize(_Size), FBase(FChunkStart - ChunkPageBytes), FAheadRange(_AheadRange),
        FAheadEnd(_AheadRange >= 0 ? FChunkEnd : 0) {}

  TChunkRegion Read() {
    if (FChunkStart >= FSize || !ReadChunk() || FStopped)
      return FRegion;
    if (FSearched < 0) // no LF in the last chunk, which is shorter than the cut: the region is empty
      StartRegion(FSize, false);
    if (FChunkEnd == FSize)
      FinishRegion(FSize, FSize, false, false);
    else
      ReadPastEnd();
    return FRegion;
  }

private:
  char* At(int64_t _Offset) const { return FReader.FBuffer.get() + (_Offset - FBase); }

  // The page before the chunk and the chunk's bytes, with the lines complete after each piece
  // handed on. False when the file ended early (the region is finished then) or the handler
  // wanted no more.
  bool ReadChunk() {
    bool startsLine = true;
    FReadTo = std::max<int64_t>(FBase, 0);
    FReader.FFile.SetPosition(FReadTo);
    if (FChunkStart > 0) {
      if (!ReadPiece(ChunkPageBytes)) {
        FinishShort();
        return false;
      }
      startsLine = *At(FChunkStart - 1) == LF;
    }
    if (startsLine)
      StartRegion(FChunkStart, false);
    while (FReadTo < FChunkEnd) {
      const bool whole = ReadPiece(std::min(ChunkPieceBytes, FChunkEnd - FReadTo));
      if (FSearched < 0)
        FindRegionStart();
      if (FSearched >= 0 && !HandLinesUpTo(FReadTo))
        return false;
      if (!whole) {
        FinishShort();
        return false;
      }
    }
    return true;
  }

  // The first line start in [ChunkStart, ChunkStart + Cut], else the cut (or the file's end).
  void FindRegionStart() {
    const int64_t cut = std::min(FChunkStart + FReader.FCutBytes, FSize);
    const int64_t seen = std::min(FReadTo, cut);
    const void* lf = std::memchr(At(FChunkStart), LF, static_cast<size_t>(seen - FChunkStart));
    if (lf != nullptr)
      StartRegion(static_cast<const char*>(lf) - At(FChunkStart) + FChunkStart + 1, false);
    else if (FReadTo >= cut)
      StartRegion(cut, cut < FSize);
  }

  void StartRegion(int64_t _Start, bool _InLine) {
    FRegion.Start = _Start;
    FRegion.End = _Start;
    FRegion.StartsInLine = _InLine;
    FSearched = _Start;
  }

  // Hands on the lines of [Searched, _To) up to the last LF in it. False: the handler wants no more.
  bool HandLinesUpTo(int64_t _To) {
    if (_To <= FSearched)
      return true;
    const void* lf = memrchr(At(FSearched), LF, static_cast<size_t>(_To - FSearched));
    if (lf == nullptr)
      return true;
    const int64_t end = static_cast<const char*>(lf) - At(FSearched) + FSearched;
    return HandRun(end, end + 1, INT64_MAX, false);
  }

  // The run [Searched, _End), followed by an LF when `_Next` is _End + 1.
  bool HandRun(int64_t _End, int64_t _Next, int64_t _Limit, bool _EndsInLine) {
    TLineRun run;
    run.Text = At(FSearched);
    run.Offset = FSearched;
    run.Length = _End - FSearched;
    run.StartsInLine = FRegion.StartsInLine && FSearched == FRegion.Start;
    run.Context = run.StartsInLine ? FSearched - FChunkStart : 0; // no LF there: the cut's line
    run.EndsInLine = _EndsInLine;
    run.Limit = _Limit == INT64_MAX ? INT64_MAX : _Limit - FSearched;
    if (_Next == _End + 1) {
      if (FRegion.FirstLf < 0) {
        const void* lf = std::memchr(run.Text, LF, static_cast<size_t>(run.Length));
        FRegion.FirstLf = lf == nullptr ? _End : static_cast<const char*>(lf) - run.Text + FSearched;
      }
      FRegion.LastLf = _End;
    }
    FSearched = _Next;
    if (!FOnRun(run))
      FStopped = true;
    return !FStopped;
  }

  // The region ends at `_End` (a cut inside a line: `_Cut`) with a run that reaches `_RunEnd`, past
  // a cut the overlap; `_RunEndsInLine`: no LF or file end is there.
  void FinishRegion(int64_t _End, int64_t _RunEnd, bool _Cut, bool _RunEndsInLine) {
    FRegion.End = _End;
    FRegion.EndsInLine = _Cut;
    if (FSearched < _RunEnd)
      HandRun(_RunEnd, _RunEnd, _Cut ? _End : INT64_MAX, _RunEndsInLine);
  }

  void FinishShort() {
    FRegion.Short = true;
    if (FSearched < 0)
      StartRegion(FReadTo, false);
    FinishRegion(FReadTo, FReadTo, false, false);
  }

  // The line that crosses the chunk's end, to its LF, at most Cut bytes on; past a cut the
  // overlap, up to an LF.
  void ReadPastEnd() {
    if (*At(FChunkEnd - 1) == LF) { // the next chunk starts a line
      FRegion.End = FChunkEnd;
      return;
    }
    const int64_t limit = std::min(FChunkEnd + FReader.FCutBytes, FSize);
    int64_t piece = ChunkPageBytes;
    for (int64_t look = FChunkEnd;;) {
      if (const void* lf = std::memchr(At(look), LF, static_cast<size_t>(FReadTo - look))) {
        const int64_t end = static_cast<const char*>(lf) - At(look) + look;
        HandRun(end, end + 1, INT64_MAX, false);
        FRegion.End = end + 1;
        return;
      }
      look = FReadTo;
      if (FReadTo >= limit)
        break;
      if (!ReadPiece(std::min(piece, limit - FReadTo))) {
        FinishShort();
        return;
      }
      piece = std::min(piece * 2, ChunkPieceBytes);
    }
    if (limit == FSize) {
      FinishRegion(FSize, FSize, false, false);
      return;
    }
    const int64_t overlapEnd = std::min(limit + FReader.FOverlapBytes, FSize);
    if (FReadTo < overlapEnd)
      ReadPiece(overlapEnd - FReadTo);
    const int64_t seen = std::min(FReadTo, overlapEnd);
    const void* lf = std::memchr(At(limit), LF, static_cast<size_t>(seen - limit));
    if (lf != nullptr)
      FinishRegion(limit, static_cast<const char*>(lf) - At(limit) + limit, true, false);
    else
      FinishRegion(limit, seen, true, seen < FSize);
  }

  // Reads `_Count` bytes at ReadTo; false when fewer arrived (the file ended there).
  bool ReadPiece(int64_t _Count) {
    if (FShouldStop())
      rtl::Abort();
    int64_t arrived = 0;
    if (FReadTo < FAheadEnd) {
      const int64_t upto = std::min(FReadTo + _Count, FAheadEnd);
      const int64_t reached = FReader.FReadAhead->Wait(FAheadRange, upto, FShouldStop);
      if (reached < upto) {
        if (FShouldStop()) // the range may still be read into the buffer
          rtl::Abort();
        FAheadEnd = 0; // it ended early: the reader's own reads tell the file's end from a failure
      }
      arrived = std::max<int64_t>(reached - FReadTo, 0);
    }
    if (arrived < _Count) {
      if (FAheadRange >= 0)
        FReader.FFile.SetPosition(FReadTo + arrived);
      arrived += FReader.FFile.ReadReporting(At(FReadTo + arrived), static_cast<int32_t>(_Count - arrived));
    }
    const int64_t countedFrom = std::max(FReadTo, FChunkStart);
    FReadTo += arrived;
    FBytesDone.fetch_add(std::max<int64_t>(std::min(FReadTo, FChunkEnd) - countedFrom, 0), std::memory_order_relaxed);
    if (arrived < _Count)
      FSize = FReadTo;
    return arrived == _Count;
  }

  TLineChunkReader& FReader;
  const TRunHandler& FOnRun;
  const std::function<bool()>& FShouldStop;
  std::atomic<int64_t>& FBytesDone;
  const int64_t FChunkStart;
  const int64_t FChunkEnd;
  int64_t FSize;
  const int64_t FBase;
  const int64_t FAheadRange; // -1: no read ahead
  int64_t FAheadEnd;
  int64_t FReadTo = 0;
  int64_t FSearched = -1; // the next run's start; -1 until the region's start is known
  bool FStopped = false;
  TChunkRegion FRegion;
};

int64_t TLineChunkReader::QueueChunk(char* _Buffer, int64_t _Number, int64_t _Size) {
  const int64_t base = _Number * FChunkBytes - ChunkPageBytes;
  const int64_t from = std::max<int64_t>(base, 0);
  return FReadAhead->Queue(_Buffer + (from - base), from, std::min(base + ChunkPageBytes + FChunkBytes, _Size));
}

// Once a read ahead ran, every Read goes through it: a range it may still be reading into a buffer
// ends before that buffer is read into again.
TChunkRegion TLineChunkReader::Read(int64_t _Number, int64_t _Size, const TRunHandler& _OnRun,
                                    const std::function<bool()>& _ShouldStop, std::atomic<int64_t>& _BytesDone,
                                    int64_t _NextNumber) {
  int64_t range = -1;
  if (_NextNumber >= 0 || FReadAhead) {
    if (!FReadAhead) {
      FSpare = NewChunkBuffer(FBufferBytes);
      FReadAhead = std::make_unique<TReadAhead>(FFilename);
    }
    if (FAheadNumber == _Number) {
      std::swap(FBuffer, FSpare);
      range = FAheadRange;
    } else {
      FReadAhead->Clear();
      range = QueueChunk(FBuffer.get(), _Number, _Size);
    }
    FAheadNumber = _NextNumber;
    if (_NextNumber >= 0)
      FAheadRange = QueueChunk(FSpare.get(), _NextNumber, _Size);
  }
  try {
    return TChunkRead(*this, _Number, _Size, _OnRun, _ShouldStop, _BytesDone, range).Read();
  } catch (...) {
    if (FReadAhead) {
      FReadAhead->Clear();
      FAheadNumber = -1;
    }
    throw;
  }
}
