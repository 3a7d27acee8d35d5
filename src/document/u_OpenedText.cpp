// The text file a view shows, as a document of its own.
#include "document/u_OpenedText.h"

#include <algorithm>
#include <utility>

#include "document/u_CopyTextSize.h"
#include "os/Files.h"
#include "text/u_LineEnds.h"
#include "text/u_LineText.h"

namespace {

// The bytes of the file in `_Encoding` that the UTF-8 text `_Utf8` was decoded from: the same in
// UTF-8, one a character in the 8-bit encodings, two a UTF-16 code unit (four for a character
// beyond U+FFFF, whose UTF-8 form starts with F0..F4).
int64_t EncodedSize(TTextEncoding _Encoding, std::string_view _Utf8) {
  if (_Encoding == TTextEncoding::Utf8)
    return static_cast<int64_t>(_Utf8.size());
  int64_t characters = 0, supplementary = 0;
  for (const char byte : _Utf8) {
    const auto value = static_cast<unsigned char>(byte);
    characters += (value & 0xC0) != 0x80 ? 1 : 0;
    supplementary += (value & 0xF8) == 0xF0 ? 1 : 0;
  }
  const bool utf16 = _Encoding == TTextEncoding::Utf16LE || _Encoding == TTextEncoding::Utf16BE;
  return utf16 ? 2 * (characters + supplementary) : characters;
}

// How many bytes at the start of `_Bytes` (a piece from within a line) belong to a character that
// started before it: UTF-8 continuation bytes, or the low half of a UTF-16 surrogate pair.
size_t CharacterStartAfter(TTextEncoding _Encoding, std::string_view _Bytes) {
  size_t skip = 0;
  if (_Encoding == TTextEncoding::Utf8) {
    while (skip < std::min<size_t>(_Bytes.size(), 3) && (static_cast<unsigned char>(_Bytes[skip]) & 0xC0) == 0x80)
      ++skip;
  } else if ((_Encoding == TTextEncoding::Utf16LE || _Encoding == TTextEncoding::Utf16BE) && _Bytes.size() >= 2) {
    const auto high = static_cast<unsigned char>(_Bytes[_Encoding == TTextEncoding::Utf16LE ? 1 : 0]);
    const auto low = static_cast<unsigned char>(_Bytes[_Encoding == TTextEncoding::Utf16LE ? 0 : 1]);
    if (IsLowSurrogate(static_cast<char16_t>(high << 8 | low)))
      skip = 2;
  }
  return skip;
}

} // namespace

TOpenedText::TOpenedText(const std::string& _Filename, std::optional<TTextEncoding> _Encoding, bool _FreshIndex)
    : FFilename(_Filename), FEncoding(_Encoding.value_or(TTextEncoding::Utf8)), FEncodingChosen(_Encoding.has_value()) {
  try {
    OpenParts(_FreshIndex);
  } catch (...) {
    DropParts();
    throw;
  }
}

TOpenedText::~TOpenedText() { DropParts(); }

void TOpenedText::Close() { ReleaseParts(); }

void TOpenedText::OpenParts(bool _FreshIndex) {
  // The text first: a file that cannot be read leaves no index file beside it.
  auto file = std::make_unique<TjxFile>(FFilename);
  file->OpenReadonly();
  FFile = std::move(file);
  if (!FEncodingChosen)
    FEncoding = DetectFileEncoding(*FFile);
  FIndexer = std::make_unique<TTextFileIndexer>(FFilename, CodeUnitOf(FEncoding));
  if (_FreshIndex)
    FIndexer->DiscardIndex();
  FState = TState::Scanning;
  FLines = FIndexer->LineCount();
  StartScan();
}

void TOpenedText::StartScan() {
  FScan.reset();
  FScan = rtl::MakeThread<TIndexerThread>(*FIndexer);
  FStopSeen = false;
  FError = nullptr;
}

void TOpenedText::ReleaseParts() {
  if (FIndexer && OnReleasing)
    OnReleasing();
  FFile.reset();
  if (FIndexer)
    FIndexer->RequestAbort();
  FScan.reset();
  FState = TState::Scanning;
  FError = nullptr;
  FPresence = TPresence::Present;
  FLines = 0;
  FResumedAt = -1;
  FStopSeen = false;
  FRebuildWanted = false;
  if (!FIndexer)
    return;
  // The indexer is gone after this whether or not its index file could be written.
  std::unique_ptr<TTextFileIndexer> indexer = std::move(FIndexer);
  // A text no name shows any more is shown by no view again (an index is one view's at a time):
  // its index goes with this one. Empty for an index held in memory.
  const std::string orphan =
      indexer->TextChange() == TTextFileIndexer::TTextChange::Missing ? indexer->IndexFilename() : std::string();
  try {
    indexer->Close();
  } catch (...) {
    // The write of an index removed next cannot matter.
    if (orphan.empty())
      throw;
  }
  // A name that is no regular file of its own is not ours to remove; one that cannot be removed
  // is checked against its text when a file of the name is opened again.
  if (!orphan.empty())
    os::DeleteRegularFile(orphan);
}

void TOpenedText::DropParts() noexcept {
  // The error that ended the step before is the one to report; a failed index write after it
  // would only hide it.
  try {
    ReleaseParts();
  } catch (...) {
  }
}

int64_t TOpenedText::ScanPercent() const {
  // The bytes scanned over the file's size: a resumed scan starts where its index ended.
  const int64_t end = FIndexer ? FIndexer->ScanEnd() : 0;
  return end > 0 ? FIndexer->ScannedTo() * 100 / end : 0;
}

bool TOpenedText::Settled() const { return FState == TState::Scanned || (FState == TState::Stopped && FStopSeen); }

TOpenedText::TChange TOpenedText::Tick() {
  if (!FIndexer || !FScan)
    return TChange::None;
  // Finished first, then Done, then the count: once the scan is seen finished, Done and the count
  // are final, and a count read after Done is the whole file's.
  const bool finished = FScan->Finished();
  const bool done = FIndexer->Done();
  FLines = FIndexer->LineCount();
  if (done) {
    switch (FIndexer->IndexCheck()) {
    case TTextFileIndexer::TIndexCheck::Running:
      FState = TState::Checking;
      return TChange::None;
    case TTextFileIndexer::TIndexCheck::Failed:
      Rebuild();
      return TChange::Rebuilt;
    case TTextFileIndexer::TIndexCheck::None:
    case TTextFileIndexer::TIndexCheck::Passed:
      break;
    }
    FState = TState::Scanned;
    FResumedAt = -1;
  } else if (finished) {
    FState = TState::Stopped;
    FResumedAt = -1;
    FError = FScan->FatalException();
    FStopSeen = true;
    NotePresence(FIndexer->TextChange());
  } else if (FResumedAt < 0 || FLines > FResumedAt) {
    // A scan that goes on after a fault is Stopped until it finds a line: the fault stays named
    // rather than flickering with each try.
    FResumedAt = -1;
    if (FState != TState::Rebuilding)
      FState = TState::Scanning;
  }
  return TChange::None;
}

TOpenedText::TChange TOpenedText::Look() {
  if (!FIndexer)
    return TChange::None;
  const TTextFileIndexer::TTextChange change = FIndexer->TextChange();
  NotePresence(change);
  if (!FScan || !FScan->Finished())
    return TChange::None;
  // A scan that ended early was stopped by a fault (an abort comes only with a release or a
  // rebuild): access given back or room on the disk again lets it go on, once a Tick has seen
  // it stop, or the fault would never be told.
  const bool stopped = !FIndexer->Done();
  if (stopped && (!FScan->FatalException() || !FStopSeen))
    return TChange::None;
  switch (change) {
  case TTextFileIndexer::TTextChange::Unchanged:
    if (!stopped)
      return TChange::None;
    Resume();
    return TChange::Resumed;
  case TTextFileIndexer::TTextChange::Grown:
    // On from the last line start, as a reopening would: the last line is read again.
    Resume();
    return TChange::Grown;
  case TTextFileIndexer::TTextChange::Shrunk:
  case TTextFileIndexer::TTextChange::Replaced:
    return ReopenAfter(change);
  case TTextFileIndexer::TTextChange::Missing: // moved away: the new one is looked for
    break;
  }
  return TChange::None;
}

TOpenedText::TChange TOpenedText::ReopenAfter(TTextFileIndexer::TTextChange _Change) {
  Reopen();
  return _Change == TTextFileIndexer::TTextChange::Shrunk ? TChange::Truncated : TChange::Replaced;
}

void TOpenedText::Resume() {
  FResumedAt = FIndexer->Done() ? -1 : FIndexer->LineCount();
  if (FResumedAt < 0)
    FState = TState::Scanning;
  StartScan();
}

void TOpenedText::Reopen() {
  try {
    ReleaseParts();
  } catch (...) {
    // Everything is released all the same; the view tells of the index not written.
    FReleaseFault = std::current_exception();
  }
  try {
    OpenParts(true);
  } catch (...) {
    DropParts();
    throw;
  }
}

TOpenedText::TChange TOpenedText::Mend() {
  if (!FRebuildWanted || !FIndexer)
    return TChange::None;
  FRebuildWanted = false;
  // A read may come before the look at a file cut or replaced under it: its lines then do not
  // fit an index that was right, and the file is opened anew as the look would.
  const TTextFileIndexer::TTextChange change = FIndexer->TextChange();
  if (change == TTextFileIndexer::TTextChange::Shrunk || change == TTextFileIndexer::TTextChange::Replaced)
    return ReopenAfter(change);
  Rebuild();
  return TChange::Rebuilt;
}

void TOpenedText::Rebuild() {
  if (!FIndexer)
    return;
  if (OnReleasing)
    OnReleasing();
  FIndexer->RequestAbort();
  FScan.reset();
  FIndexer->DiscardIndex();
  StartScan();
  FState = TState::Rebuilding;
  FResumedAt = -1;
  FLines = FIndexer->LineCount();
}

TOpenedText::TChange TOpenedText::SetEncoding(std::optional<TTextEncoding> _Encoding) {
  if (!FIndexer || !FFile)
    return TChange::None;
  const TTextEncoding encoding = _Encoding ? *_Encoding : DetectFileEncoding(*FFile);
  const bool sameUnits = CodeUnitOf(encoding) == FIndexer->CodeUnit();
  FEncodingChosen = _Encoding.has_value();
  FEncoding = encoding;
  if (sameUnits)
    return TChange::None;
  // Other code units make other lines: the file is opened again and its index built anew.
  Reopen();
  return TChange::Reencoded;
}

void TOpenedText::NotePresence(TTextFileIndexer::TTextChange _Change) {
  if (_Change != TTextFileIndexer::TTextChange::Missing) {
    FPresence = TPresence::Present;
    return;
  }
  // A name taken away is a file deleted when it has no name left, else one moved elsewhere (a
  // rotation that has not made the new file yet).
  os::TFileIdentity identity;
  const bool named = FFile && os::GetFileIdentity(FFile->Handle(), identity) && identity.Links > 0;
  FPresence = named ? TPresence::MovedAway : TPresence::Deleted;
}

TIndexedLine TOpenedText::ReadShownLine(int32_t _Line, int32_t _MaxBytes, std::string& _Text) {
  if (!FIndexer || !FFile)
    return TIndexedLine::NotIndexed;
  // Read top down, every line before the first that does not fit is the true one; the lines
  // after it may fit their entries and still be others, so none is shown until the rebuild.
  if (FRebuildWanted) {
    _Text.clear();
    ++FMismatches;
    return TIndexedLine::Mismatch;
  }
  const TIndexedLine result = ReadIndexedLine(*FIndexer, *FFile, _Line, _MaxBytes, _Text, FIndexer->CodeUnit());
  if (result == TIndexedLine::Mismatch) {
    ++FMismatches;
    FRebuildWanted = true;
    if (OnRebuildWanted)
      OnRebuildWanted();
  }
  if (result == TIndexedLine::Read)
    _Text = LineTextUtf8(FEncoding, _Text, _Line == 0);
  return result;
}

TIndexedLine TOpenedText::ReadViewLine(int32_t _Line, int32_t _DrawnPrefix, std::string& _Text) {
  if (!FIndexer || !FFile)
    return TIndexedLine::NotIndexed;
  if (_DrawnPrefix < 0)
    return ReadShownLine(_Line, static_cast<int32_t>(MaxCopyBytes), _Text);
  // The drawn prefix counts characters of one byte; UTF-16 takes two for each. The first line
  // loses its byte order mark before it is drawn, so its read takes the mark too.
  const int32_t bytes = _DrawnPrefix * static_cast<int32_t>(CodeUnitBytes(FIndexer->CodeUnit()));
  return ReadShownLine(_Line, bytes + (_Line == 0 ? static_cast<int32_t>(FirstLineMark()) : 0), _Text);
}

TIndexedLine TOpenedText::ReadViewLinePart(int32_t _Line, int64_t _FromUnit, int32_t _DrawnPrefix, std::string& _Text,
                                           int64_t& _StartUnit) {
  _StartUnit = 0;
  if (_FromUnit <= 0)
    return ReadViewLine(_Line, _DrawnPrefix, _Text);
  // The short read checks the line's start as every read does; the part is read after it.
  const TIndexedLine checked = ReadShownLine(_Line, 0, _Text);
  if (checked != TIndexedLine::Read)
    return checked;
  const TCodeUnit unit = FIndexer->CodeUnit();
  const int64_t unitBytes = CodeUnitBytes(unit);
  const int64_t mark = _Line == 0 ? FirstLineMark() : 0;
  const int64_t length = std::max<int64_t>(LineLength(_Line) - mark, 0);
  const int64_t from = std::min(_FromUnit * unitBytes, length - length % unitBytes);
  // A character starts at most three bytes (one UTF-16 unit) later.
  const int64_t slack = 3 * unitBytes;
  std::string bytes(static_cast<size_t>(std::min<int64_t>(int64_t(_DrawnPrefix) * unitBytes + slack, length - from)),
                    '\0');
  FFile->SetPosition(FIndexer->LineOffset(_Line) + mark + from);
  bytes.resize(static_cast<size_t>(FFile->ReadReporting(bytes.data(), static_cast<int32_t>(bytes.size()))));
  // The last line indexed reaches to the file's end while the scan runs: the line ends at its LF.
  size_t end = bytes.size() - bytes.size() % static_cast<size_t>(unitBytes);
  for (size_t at = 0; at < end; at += static_cast<size_t>(unitBytes))
    if (IsAsciiUnit(bytes.data() + at, unit, LF)) {
      end = at;
      break;
    }
  const size_t skip = CharacterStartAfter(FEncoding, std::string_view(bytes).substr(0, end));
  const size_t count = std::min(end - skip, static_cast<size_t>(_DrawnPrefix) * static_cast<size_t>(unitBytes));
  _StartUnit = (from + static_cast<int64_t>(skip)) / unitBytes;
  _Text = LineTextUtf8(FEncoding, std::string_view(bytes).substr(skip, count), false);
  return TIndexedLine::Read;
}

int64_t TOpenedText::LineLength(int32_t _Line) {
  if (!FIndexer || !FFile)
    return -1;
  const int32_t count = FIndexer->LineCount();
  if (_Line < 0 || _Line >= count)
    return -1;
  const int64_t start = FIndexer->LineOffset(_Line);
  if (_Line + 1 >= count)
    return std::max<int64_t>(0, FFile->Size() - start);
  const auto unit = static_cast<int32_t>(CodeUnitBytes(FIndexer->CodeUnit()));
  int64_t end = FIndexer->LineOffset(_Line + 1) - unit;
  char last[2] = {};
  if (end - start >= unit) {
    FFile->SetPosition(end - unit);
    if (FFile->ReadReporting(last, unit) == unit && IsAsciiUnit(last, FIndexer->CodeUnit(), CR))
      end -= unit;
  }
  return std::max<int64_t>(0, end - start);
}

int64_t TOpenedText::FileBytesOf(int32_t _Line, std::string_view _Shown) {
  // The first line is shown without the byte order mark it starts with.
  return EncodedSize(FEncoding, _Shown) + (_Line == 0 ? FirstLineMark() : 0);
}

int64_t TOpenedText::UnitsOf(std::string_view _Shown) const {
  return EncodedSize(FEncoding, _Shown) / CodeUnitBytes(CodeUnitOf(FEncoding));
}

size_t TOpenedText::ShownBytesOfUnits(std::string_view _Shown, int64_t _Units) const {
  if (FEncoding == TTextEncoding::Utf8)
    return static_cast<size_t>(std::clamp<int64_t>(_Units, 0, static_cast<int64_t>(_Shown.size())));
  // Character by character, each as many units as EncodedSize counts for it.
  size_t at = 0;
  int64_t units = 0;
  while (at < _Shown.size()) {
    size_t next = at + 1;
    while (next < _Shown.size() && (static_cast<unsigned char>(_Shown[next]) & 0xC0) == 0x80)
      ++next;
    units += UnitsOf(_Shown.substr(at, next - at));
    if (units > _Units)
      break;
    at = next;
  }
  return at;
}

int64_t TOpenedText::FirstLineMark() {
  if (!FFile)
    return 0;
  char head[3] = {};
  FFile->SetPosition(0);
  return BomLength(FEncoding, head, FFile->ReadReporting(head, sizeof(head)));
}

int64_t TOpenedText::CopySize(int64_t _FirstLine, int64_t _LastLine) {
  if (!FIndexer || !FFile)
    return CopyTextSize(_FirstLine, _LastLine);
  return CopyTextSize(*FIndexer, FFile->Size(), _FirstLine, _LastLine);
}
