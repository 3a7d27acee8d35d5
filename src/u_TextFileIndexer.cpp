// The line index of one text file: count recovery, the check of an index found on disk against
// its text file, and the scan that fills or completes the index.
#include "u_TextFileIndexer.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>

#include "rtl/Exceptions.h"
#include "u_LargeTextAccess.h"
#include "u_jxFile.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr char LF = '\n';
// The check looks at entry 0, the last entry and the entries between at these many even steps.
constexpr int64_t CheckedSpread = 8;

bool IsLfAt(TjxFile& _Text, int64_t _Pos) {
  char byte = 0;
  _Text.SetPosition(_Pos);
  return _Text.Read(&byte, 1) == 1 && byte == LF;
}

// The search for LF bytes in a window writes, for each LF, the start of the line after it
// (_Base + its index + 1) to _Starts, which has room for one per byte, and returns how many it
// wrote. The abort flag is looked at after each LF, and a set flag ends the search early with
// _Aborted set.
//
// Comparing 64 bytes at once and taking the LFs from the block's bit mask costs far less per
// line than a memchr call per line, which costs more than reading the bytes.
using TCollectLineStarts = size_t (*)(const char* _Bytes, size_t _Count, int64_t _Base, int64_t* _Starts,
                                      const std::atomic<bool>& _Abort, bool& _Aborted);

size_t CollectBytewise(const char* _Bytes, size_t _From, size_t _Count, int64_t _Base, int64_t* _Starts,
                       const std::atomic<bool>& _Abort, bool& _Aborted) {
  size_t found = 0;
  for (size_t i = _From; i < _Count; ++i) {
    if (_Bytes[i] != LF)
      continue;
    _Starts[found++] = _Base + static_cast<int64_t>(i) + 1;
    if (_Abort.load(std::memory_order_relaxed)) {
      _Aborted = true;
      break;
    }
  }
  return found;
}

#if defined(__x86_64__)

// Writes the starts after the LFs flagged in `_Mask` (bit i: the byte at _At + i) to _Starts
// from _Found on, looking at the abort flag after each; false when it was set.
inline bool TakeMask(uint64_t _Mask, int64_t _At, int64_t* _Starts, size_t& _Found, const std::atomic<bool>& _Abort) {
  for (; _Mask != 0; _Mask &= _Mask - 1) {
    _Starts[_Found++] = _At + std::countr_zero(_Mask) + 1;
    if (_Abort.load(std::memory_order_relaxed))
      return false;
  }
  return true;
}

// Bit i of the result is set when byte i of the 64 at _Block is LF.
inline uint64_t LfMaskSse2(const char* _Block) {
  const __m128i lf = _mm_set1_epi8(LF);
  uint64_t mask = 0;
  for (int part = 0; part < 4; ++part) {
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(_Block + 16 * part));
    mask |= uint64_t(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)))) << (16 * part);
  }
  return mask;
}

__attribute__((target("avx2"))) inline uint64_t LfMaskAvx2(const char* _Block) {
  const __m256i lf = _mm256_set1_epi8(LF);
  __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(_Block));
  __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(_Block + 32));
  return static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, lf))) |
         uint64_t(static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, lf)))) << 32;
}

// The two collectors differ only in the mask function; each is written out so that its mask
// function is inlined into a body compiled for the same instruction set.
size_t CollectSse2(const char* _Bytes, size_t _Count, int64_t _Base, int64_t* _Starts,
                   const std::atomic<bool>& _Abort, bool& _Aborted) {
  size_t found = 0;
  size_t i = 0;
  for (; i + 64 <= _Count; i += 64) {
    if (!TakeMask(LfMaskSse2(_Bytes + i), _Base + static_cast<int64_t>(i), _Starts, found, _Abort)) {
      _Aborted = true;
      return found;
    }
  }
  return found + CollectBytewise(_Bytes, i, _Count, _Base, _Starts + found, _Abort, _Aborted);
}

__attribute__((target("avx2"))) size_t CollectAvx2(const char* _Bytes, size_t _Count, int64_t _Base,
                                                   int64_t* _Starts, const std::atomic<bool>& _Abort,
                                                   bool& _Aborted) {
  size_t found = 0;
  size_t i = 0;
  for (; i + 64 <= _Count; i += 64) {
    if (!TakeMask(LfMaskAvx2(_Bytes + i), _Base + static_cast<int64_t>(i), _Starts, found, _Abort)) {
      _Aborted = true;
      return found;
    }
  }
  return found + CollectBytewise(_Bytes, i, _Count, _Base, _Starts + found, _Abort, _Aborted);
}

TCollectLineStarts ChooseCollector() {
  return __builtin_cpu_supports("avx2") ? CollectAvx2 : CollectSse2;
}

#else

size_t CollectPortable(const char* _Bytes, size_t _Count, int64_t _Base, int64_t* _Starts,
                       const std::atomic<bool>& _Abort, bool& _Aborted) {
  return CollectBytewise(_Bytes, 0, _Count, _Base, _Starts, _Abort, _Aborted);
}

TCollectLineStarts ChooseCollector() { return CollectPortable; }

#endif

const TCollectLineStarts CollectLineStarts = ChooseCollector();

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
