// The line index of one text file: count recovery, the check of an index found on disk against
// its text file, and the scan that fills or completes the index.
#include "u_TextFileIndexer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>

#include "rtl/Exceptions.h"
#include "u_LargeTextAccess.h"
#include "u_LineStartScan.h"
#include "u_jxFile.h"

namespace {

constexpr char LF = '\n';
// The check looks at entry 0, the last entry and the entries between at these many even steps.
constexpr int64_t CheckedSpread = 8;

bool IsLfAt(TjxFile& _Text, int64_t _Pos) {
  char byte = 0;
  _Text.SetPosition(_Pos);
  return _Text.Read(&byte, 1) == 1 && byte == LF;
}

} // namespace

void TTextFileIndexer::TLineIndexes::RecoverCount() {
  if (Count() != 0)
    return;
  int64_t size = FileSize();
  if (size == 0 || size % PageBytes != 0)
    return;
  // Entries past the 32-bit limit cannot come from a scan; the walk does not look at them.
  SetCount(std::min(size / 8, MaxCount));
  int64_t last = Count() - 1;
  while (last > 0 && Items(last) == 0)
    --last;
  SetCount(last + 1);
}

TTextFileIndexer::TTextFileIndexer(const std::string& _Filename)
    : FLineIndexes(std::make_unique<TLineIndexes>(IndexFilenameOf(_Filename))), FFilename(_Filename) {
  FLineIndexes->RecoverCount();
  // No other thread knows the indexer yet, so the count may still shrink here.
  if (FLineIndexes->Count() > 0 && !IndexFitsText())
    DiscardStaleIndex();
}

TTextFileIndexer::~TTextFileIndexer() = default;

std::vector<int64_t> TTextFileIndexer::CheckedEntries(int64_t _Count) {
  std::vector<int64_t> entries;
  for (int64_t k = 0; _Count > 0 && k <= CheckedSpread; ++k) {
    int64_t index = (_Count - 1) * k / CheckedSpread; // k = CheckedSpread: the last entry
    if (entries.empty() || entries.back() != index)
      entries.push_back(index);
  }
  return entries;
}

bool TTextFileIndexer::IndexFitsText() {
  TjxFile text(FFilename);
  try {
    text.OpenReadonly();
  } catch (const rtl::EOSError&) {
    return true; // nothing to check against; the scan reports the file
  }
  int64_t size = text.Size();
  int64_t count = FLineIndexes->Count();
  if (count > TInt64ListFile::MaxCount)
    return false;
  int64_t previous = -1;
  for (int64_t index : CheckedEntries(count)) {
    int64_t offset = FLineIndexes->Items(index);
    bool fits = index == 0 ? offset == 0 : offset > previous && offset <= size && IsLfAt(text, offset - 1);
    if (!fits)
      return false;
    previous = offset;
  }
  return true;
}

void TTextFileIndexer::DiscardStaleIndex() {
  std::string indexName = IndexFilenameOf(FFilename);
  FLineIndexes->Forget();
  FLineIndexes.reset();
  // The file is unlocked for these few calls; an opener that comes between makes the reopen
  // below fail with the sharing violation, as if it had come first.
  TjxFile truncation(indexName);
  truncation.SetAccessMode({TFileAccessMode::Read, TFileAccessMode::Write});
  truncation.SetShareMode({});
  truncation.SetCreateDisposition(TCreateDisposition::CreateAlways);
  truncation.Open();
  truncation.Close();
  FLineIndexes = std::make_unique<TLineIndexes>(indexName);
}

void TTextFileIndexer::Execute() {
  TLargeTextAccess text(FFilename, TWindowPlacement::wpAfter);
  FScanBytesRead.store(0, std::memory_order_relaxed);
  Scan(text, ResumeOffset());
  FDone.store(true, std::memory_order_release);
}

int64_t TTextFileIndexer::ResumeOffset() {
  std::lock_guard<TjxCriticalSection> hold(FLock);
  int64_t count = FLineIndexes->Count();
  if (count == 0)
    return FLineIndexes->Items(FLineIndexes->Add(0));
  return FLineIndexes->Items(count - 1);
}

// The starts found in a window are appended together, under one hold of the lock: a hold per
// line would cost more than the search itself. The abort flag is looked at before each window
// and after each LF; the starts found before an abort are kept.
void TTextFileIndexer::Scan(TLargeTextAccess& _Text, int64_t _From) {
  std::vector<int64_t> starts(TLargeTextAccess::WindowBytes);
  int64_t position = _From;
  while (position < _Text.FileSize()) {
    if (FAbortRequested.load(std::memory_order_relaxed))
      rtl::Abort();
    std::string_view window = _Text.WindowAt(position);
    if (window.empty())
      break; // the file shrank: the bytes from here on did not arrive
    FScanBytesRead.store(_Text.BytesRead(), std::memory_order_relaxed);
    bool aborted = false;
    size_t found = CollectLineStarts(window.data(), window.size(), position, starts.data(), FAbortRequested, aborted);
    AppendLines(starts.data(), found);
    if (aborted)
      rtl::Abort();
    position += static_cast<int64_t>(window.size());
  }
}

void TTextFileIndexer::AppendLines(const int64_t* _Starts, size_t _Count) {
  if (_Count == 0)
    return;
  std::lock_guard<TjxCriticalSection> hold(FLock);
  FLineIndexes->AddRange(_Starts, static_cast<int64_t>(_Count));
}

int32_t TTextFileIndexer::LineCount() {
  std::lock_guard<TjxCriticalSection> hold(FLock);
  return static_cast<int32_t>(FLineIndexes->Count());
}

int64_t TTextFileIndexer::LineOffset(int32_t _LineNumber) {
  std::lock_guard<TjxCriticalSection> hold(FLock);
  return FLineIndexes->Items(_LineNumber);
}

void TTextFileIndexer::Close() {
  std::lock_guard<TjxCriticalSection> hold(FLock);
  FLineIndexes->Close();
}
