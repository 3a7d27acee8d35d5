// The line index of one text file: count recovery, the check of an index found on disk against
// its text file, and the scan that fills or completes the index.
#include "index/u_TextFileIndexer.h"

#include <algorithm>
#include <optional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>

#include "index/u_ChunkedScan.h"
#include "index/u_IndexCache.h"
#include "index/u_LargeTextAccess.h"
#include "index/u_LineStartScan.h"
#include "index/u_PackedInt64List.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "text/u_LineEnds.h"
#include "u_jxFile.h"
#include "u_jxStrUtils.h"
#include "u_jxTranslator.h"

namespace {

// The check looks at entry 0, the last entry and the entries between at these many even steps.
constexpr int64_t CheckedSpread = 8;
// The workers of the check of a reused index, which runs while the user works.
constexpr int32_t CheckWorkers = 2;

[[noreturn]] void RaiseRefusedIndex(const std::string& _IndexName, const std::string& _Why) {
  throw rtl::EOSError(rtl::Format(_("Cannot use the index file \"%s\": it is %s. It was left as it is; remove it, "
                                    "and the index will be rebuilt."),
                                  {_IndexName, _Why}),
                      os::ERROR_BAD_FILE_TYPE);
}

// Which file the text is. A text that cannot be opened, or is not a regular file (a link to one
// is followed), is refused with its own error before any index is touched.
os::TFileIdentity TextIdentity(const std::string& _Filename) {
  TjxFile text(_Filename);
  text.OpenReadonly();
  return text.Identity();
}

// The index file, open read-write and exclusive. Nothing is written before it is known to be a
// regular file of its own: a planted link, or a second name of the text, would make the index
// overwrite what it names.
std::unique_ptr<TjxFile> OpenIndex(const std::string& _IndexName, const os::TFileIdentity& _Text, bool _OwnerOnly) {
  os::TFileKind kind = os::FileKindOf(_IndexName, false);
  if (kind != os::TFileKind::Regular && kind != os::TFileKind::Missing)
    RaiseRefusedIndex(_IndexName, FileKindText(kind));
  std::unique_ptr<TjxFile> index = TInt64ListFile::OpenFile(_IndexName, _OwnerOnly);
  os::TFileIdentity identity = index->Identity();
  if (identity == _Text)
    RaiseRefusedIndex(_IndexName, _("the text file itself under a second name"));
  if (identity.Links > 1)
    RaiseRefusedIndex(_IndexName, _("a file with other names (hard links)"));
  return index;
}

// Another window, or another program of ours, writes the index `_Name`: one writer at a time, and
// this one keeps its own lines rather than read what is being written.
std::string WrittenElsewhere(const std::string& _Name) {
  return rtl::Format(_("another window writes the index file \"%s\""), {_Name});
}

// The calling thread's I/O at idle priority while it lives, and the threads it starts meanwhile:
// Linux hands a thread's I/O priority to the threads it creates.
class TIdleIo {
public:
  TIdleIo() : FSaved(static_cast<int>(syscall(SYS_ioprio_get, IoprioWhoProcess, 0))) {
    syscall(SYS_ioprio_set, IoprioWhoProcess, 0, IoprioClassIdle << IoprioClassShift);
  }
  ~TIdleIo() {
    if (FSaved >= 0)
      syscall(SYS_ioprio_set, IoprioWhoProcess, 0, FSaved);
  }
  TIdleIo(const TIdleIo&) = delete;
  TIdleIo& operator=(const TIdleIo&) = delete;

private:
  // From the kernel's ioprio.h, which the C library does not wrap; "process" 0 is this thread.
  static constexpr int IoprioWhoProcess = 1;
  static constexpr int IoprioClassIdle = 3;
  static constexpr int IoprioClassShift = 13;
  const int FSaved;
};

// True for an index file that only its owner, this user, can read and write.
bool IsPrivate(const TjxFile& _Index) {
  struct stat info;
  return fstat(_Index.Handle(), &info) == 0 && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

// The cache's index `_Name` of a text, its folder made first: opened as one beside the text is,
// created owner-only. The folder is the user's alone, so an index there that another user owns or
// may read was planted or left open: it is removed, never written or trusted, and made anew.
std::unique_ptr<TjxFile> OpenCacheIndex(const std::string& _Name, const os::TFileIdentity& _Text) {
  MakeCacheFolder();
  std::unique_ptr<TjxFile> index = OpenIndex(_Name, _Text, true);
  if (IsPrivate(*index))
    return index;
  index->Close();
  if (unlink(_Name.c_str()) != 0)
    RaiseRefusedIndex(_Name, _("open to other users, and it could not be removed"));
  index = OpenIndex(_Name, _Text, true);
  if (!IsPrivate(*index))
    RaiseRefusedIndex(_Name, _("open to other users"));
  return index;
}

// The errors of a folder or file the user may not write, or a name the folder cannot hold: the
// index then goes to the cache.
bool IsNotWritable(const rtl::EOSError& _Error) {
  return _Error.ErrorCode == os::ERROR_ACCESS_DENIED || _Error.ErrorCode == os::ERROR_WRITE_PROTECT ||
         _Error.ErrorCode == os::ERROR_FILENAME_EXCED_RANGE;
}

// A name refused for what it is (a link, a FIFO, the text itself): nothing is done in its place
// beside the text, where the user should see what was planted.
bool IsRefusedName(const rtl::EOSError& _Error) {
  return _Error.ErrorCode == os::ERROR_BAD_FILE_TYPE || _Error.ErrorCode == os::ERROR_CANT_RESOLVE_FILENAME;
}

// A disk that has no room left for the index, or its reserve would be crossed.
bool IsNoRoom(const rtl::EOSError& _Error) {
  return _Error.ErrorCode == os::ERROR_DISK_FULL || _Error.ErrorCode == os::ERROR_FILE_TOO_LARGE;
}

// An error's text without its closing full stop, to go on in a longer sentence.
std::string Clause(const rtl::Exception& _Error) {
  std::string text = _Error.Message();
  while (!text.empty() && text.back() == '.')
    text.pop_back();
  return text;
}

// The entries of `_From` appended to `_To`, a page at a time; nothing is written to `_From`, whose
// resident page may hold entries its file cannot take.
void CopyEntries(IjxInt64List& _From, IjxInt64List& _To) {
  std::vector<int64_t> page(TInt64ListFile::PageEntries);
  for (int64_t first = 0; first < _From.Count(); first += TInt64ListFile::PageEntries) {
    const int64_t n = std::min<int64_t>(TInt64ListFile::PageEntries, _From.Count() - first);
    _From.ReadEntries(first, n, page.data());
    _To.AddRange(page.data(), n);
  }
}

} // namespace

void TTextFileIndexer::TLineIndexes::RecoverCount() {
  if (Count() != 0)
    return;
  int64_t size = FileSize();
  if (size == 0 || size % PageBytes != 0)
    return;
  // Entries past the 32-bit limit cannot come from a scan; the search does not look at them.
  SetCount(std::min(size / 8, MaxCount));
  // Line starts ascend, so every page but the first starts with an entry above 0 and the unused
  // tail of the last page is 0: the last page in use is found by halving, a page read a step.
  int64_t low = 0;
  int64_t high = (Count() - 1) / PageEntries;
  while (low < high) {
    int64_t middle = low + (high - low + 1) / 2;
    if (Items(middle * PageEntries) != 0)
      low = middle;
    else
      high = middle - 1;
  }
  int64_t last = std::min(Count() - 1, low * PageEntries + PageEntries - 1);
  while (last > low * PageEntries && Items(last) == 0)
    --last;
  SetCount(last + 1);
}

bool TTextFileIndexer::TLineIndexes::PagesFitCount() {
  return PagesInFile() == (Count() + PageEntries - 1) / PageEntries;
}

TTextFileIndexer::TTextFileIndexer(const std::string& _Filename, TCodeUnit _Unit)
    : FFilename(_Filename), FUnit(_Unit), FTextIdentity(TextIdentity(_Filename)), FScanChunkBytes(DefaultChunkBytes) {
  // No other thread knows the indexer yet, so nobody waits for this hold. It is taken all the
  // same: Clang's analysis does not look into constructors, but it checks what is called here.
  TjxCriticalSection::THold hold(FLock);
  const std::string beside = IndexFilenameOf(_Filename);
  try {
    AdoptIndex(OpenIndex(beside, FTextIdentity, false), beside);
  } catch (const rtl::EOSError& error) {
    if (IsRefusedName(error))
      throw;
    if (error.ErrorCode == os::ERROR_SHARING_VIOLATION)
      KeepInMemory(WrittenElsewhere(beside));
    else if (!IsNotWritable(error) || !AdoptReadonlyIndex(beside))
      AdoptCacheIndex(Clause(error));
  }
  // Lines that a scan of this indexer did not find are checked once it has run.
  FCheckCount = CheckingReused.load() ? FLineIndexes->Count() : 0;
  FCheckEnd = FCheckCount > 1 ? FLineIndexes->Items(FCheckCount - 1) : 0;
}

// Called by the constructor only: no other thread knows the indexer yet, so the count may still
// shrink here.
void TTextFileIndexer::AdoptIndex(std::unique_ptr<TjxFile> _Index, const std::string& _Name) {
  // An index file of a shape no list writes (a cut copy, a trailer counting more than its
  // pages) is input like any other stale index: emptied, not trusted.
  if (!TInt64ListFile::HoldsList(*_Index)) {
    _Index->SetPosition(0);
    _Index->Truncate();
  }
  auto list = std::make_unique<TLineIndexes>(std::move(_Index));
  list->RecoverCount();
  bool fits = list->PagesFitCount() && (list->Count() == 0 || ListFitsText(*list));
  if (!fits)
    list->Clear();
  UseList(std::move(list), _Name);
}

void TTextFileIndexer::UseList(std::unique_ptr<IjxInt64List> _List, const std::string& _Name) {
  FLineIndexes = std::move(_List);
  FIndexFilename = _Name;
}

void TTextFileIndexer::KeepInMemory(const std::string& _Why) {
  UseList(std::make_unique<TPackedInt64List>(), "");
  FMemoryNote = _Why;
}

// An index beside a text in a folder the user may not write, made by someone who could: used as
// it is when it fits the text, with nothing written to it. False when it is missing, unreadable,
// or does not fit.
bool TTextFileIndexer::AdoptReadonlyIndex(const std::string& _Name) {
  std::unique_ptr<TjxFile> file;
  try {
    file = TInt64ListFile::OpenFileReadonly(_Name);
  } catch (const rtl::EOSError&) {
    return false;
  }
  if (!TInt64ListFile::HoldsList(*file))
    return false;
  auto list = std::make_unique<TLineIndexes>(std::move(file));
  list->RecoverCount();
  if (list->Count() == 0 || !list->PagesFitCount() || !ListFitsText(*list))
    return false;
  UseList(std::move(list), _Name);
  return true;
}

void TTextFileIndexer::AdoptCacheIndex(const std::string& _WhyNotBeside) {
  const std::string name = CacheIndexFilenameOf(FFilename);
  try {
    AdoptIndex(OpenCacheIndex(name, FTextIdentity), name);
  } catch (const rtl::EOSError& error) {
    KeepInMemory(error.ErrorCode == os::ERROR_SHARING_VIOLATION
                     ? WrittenElsewhere(name)
                     : rtl::Format(_("%s; nor in the cache: %s"), {_WhyNotBeside, Clause(error)}));
  }
}

// An index that cannot take more lines where it is (a read-only index beside the text, a disk
// without room) moves with its entries (or none of them, for an emptied one) to the cache's index
// of the text, or, where that cannot take them either or is the index in use, to memory; it is
// used from then on. A file left behind is given back.
void TTextFileIndexer::MoveIndex(bool _KeepEntries, const std::string& _Why) {
  const std::string name = CacheIndexFilenameOf(FFilename);
  std::string why = _Why;
  if (!name.empty() && FIndexFilename != name) {
    std::unique_ptr<TLineIndexes> cache;
    try {
      std::unique_ptr<TjxFile> file = OpenCacheIndex(name, FTextIdentity);
      file->SetPosition(0);
      file->Truncate();
      cache = std::make_unique<TLineIndexes>(std::move(file));
      if (_KeepEntries)
        CopyEntries(*FLineIndexes, *cache);
      FLineIndexes->Discard();
      UseList(std::move(cache), name);
      FWhyNotBeside = why;
      return;
    } catch (const rtl::EOSError& error) {
      if (cache)
        cache->Discard();
      why = why.empty() ? Clause(error) : rtl::Format(_("%s; nor in the cache: %s"), {why, Clause(error)});
    }
  } else if (!FWhyNotBeside.empty()) {
    why = rtl::Format(_("%s; nor in the cache: %s"), {FWhyNotBeside, why});
  }
  auto memory = std::make_unique<TPackedInt64List>();
  if (_KeepEntries)
    CopyEntries(*FLineIndexes, *memory);
  FLineIndexes->Discard();
  UseList(std::move(memory), "");
  FMemoryNote = why;
}

TTextFileIndexer::TTextChange TTextFileIndexer::TextChange() const {
  struct stat info;
  if (stat(FFilename.c_str(), &info) != 0)
    return TTextChange::Missing;
  if (static_cast<uint64_t>(info.st_dev) != FTextIdentity.Device ||
      static_cast<uint64_t>(info.st_ino) != FTextIdentity.Inode)
    return TTextChange::Replaced;
  const int64_t size = static_cast<int64_t>(info.st_size);
  int64_t scanned = 0;
  std::optional<uint64_t> hash;
  {
    TjxCriticalSection::THold hold(FTailLock);
    scanned = FTailEnd;
    hash = FTailHash;
  }
  if (size < scanned)
    return TTextChange::Shrunk;
  if (size == scanned)
    return TTextChange::Unchanged;
  // A writer that cut the file and wrote it longer while nobody looked leaves a longer file
  // whose lines are not those indexed: growth keeps the bytes before the old end as they were.
  // A tail that cannot be read, now or when the scan ended, is left to the scan, which says why.
  const std::optional<uint64_t> tail = hash ? TailHash(scanned) : std::nullopt;
  return !tail || *tail == *hash ? TTextChange::Grown : TTextChange::Shrunk;
}

std::optional<uint64_t> TTextFileIndexer::TailHash(int64_t _End) const {
  const int64_t from = std::max<int64_t>(0, _End - TailBytes);
  std::string bytes(static_cast<size_t>(_End - from), '\0');
  int32_t read = 0;
  try {
    TjxFile text(FFilename);
    text.OpenReadonly();
    text.SetPosition(from);
    read = text.ReadReporting(bytes.data(), static_cast<int32_t>(bytes.size()));
  } catch (const rtl::EOSError&) {
    return std::nullopt;
  }
  // A tail that came up short is another string: it never passes for the whole one.
  bytes.resize(static_cast<size_t>(read));
  return StableHash(bytes);
}

std::string TTextFileIndexer::IndexFilename() {
  TjxCriticalSection::THold hold(FLock);
  return FIndexFilename;
}

TTextFileIndexer::~TTextFileIndexer() {
  TjxCriticalSection::THold hold(FLock);
  GiveBackIfEmpty();
}

bool TTextFileIndexer::GiveBackIfEmpty() {
  // Every index starts with the line start 0 and the next opening scans on from its last entry:
  // one of no more entries would be scanned from 0 as no index is. Such a file is only litter,
  // and so is one left by a version that kept it.
  if (FLineIndexes->Count() > 1 || FLineIndexes->ReadOnly())
    return false;
  FLineIndexes->Discard();
  return true;
}

std::vector<int64_t> TTextFileIndexer::CheckedEntries(int64_t _Count) {
  std::vector<int64_t> entries;
  for (int64_t k = 0; _Count > 0 && k <= CheckedSpread; ++k) {
    int64_t index = (_Count - 1) * k / CheckedSpread; // k = CheckedSpread: the last entry
    if (entries.empty() || entries.back() != index)
      entries.push_back(index);
  }
  return entries;
}

bool TTextFileIndexer::ListFitsText(TLineIndexes& _List) const {
  TjxFile text(FFilename);
  try {
    text.OpenReadonly();
  } catch (const rtl::EOSError&) {
    return true; // nothing to check against; the scan reports the file
  }
  int64_t size = text.Size();
  int64_t count = _List.Count();
  if (count > TInt64ListFile::MaxCount)
    return false;
  int64_t previous = -1;
  for (int64_t index : CheckedEntries(count)) {
    int64_t offset = _List.Items(index);
    bool fits = index == 0 ? offset == 0 : offset > previous && offset <= size && IsLfBefore(text, offset, FUnit);
    if (!fits)
      return false;
    previous = offset;
  }
  return true;
}

void TTextFileIndexer::DiscardIndex() {
  TjxCriticalSection::THold hold(FLock);
  FDone.store(false, std::memory_order_release);
  FCheckEnd = 0;
  FCheckCount = 0;
  FIndexCheck.store(TIndexCheck::None, std::memory_order_release);
  FAbortRequested.store(false, std::memory_order_relaxed);
  if (FLineIndexes->ReadOnly())
    MoveIndex(false, "");
  else
    FLineIndexes->Clear();
}

void TTextFileIndexer::Execute() {
  // Cleared before the new size is taken: a line read that sees the new size never takes the
  // index for complete up to it (see ReadIndexedLine).
  FDone.store(false);
  ScanComing();
  try {
    RunScan();
  } catch (...) {
    NoteScanEnd();
    FStopped.store(true, std::memory_order_release);
    throw;
  }
  NoteScanEnd();
  const bool check = FCheckEnd > 0;
  if (check)
    FIndexCheck.store(TIndexCheck::Running, std::memory_order_release);
  FDone.store(true, std::memory_order_release);
  if (check)
    CheckReusedLines(std::exchange(FCheckEnd, 0), std::exchange(FCheckCount, 0));
}

void TTextFileIndexer::NoteScanEnd() {
  const int64_t end = FScanEnd.load();
  const std::optional<uint64_t> hash = TailHash(end);
  TjxCriticalSection::THold hold(FTailLock);
  FTailEnd = end;
  FTailHash = hash;
}

void TTextFileIndexer::RunScan() {
  TLargeTextAccess text(FFilename, TWindowPlacement::wpAfter);
  FScanBytesRead.store(0, std::memory_order_relaxed);
  const int64_t from = ResumeOffset();
  FScannedTo.store(from, std::memory_order_relaxed);
  FScanEnd.store(text.FileSize());
  int32_t workers = ScanWorkers();
  // One chunk leaves nothing to share: the window scan reads it without starting a thread. One
  // worker still takes the chunks, and a reader with it: the read, the search and the appends
  // of the index go on at once.
  if (text.FileSize() - from > FScanChunkBytes) {
    if (FScanWorkers == 0 && workers > 1) {
      const std::string_view sample = text.WindowAt(from);
      workers = TChunkedScan::WorkersFor(workers, static_cast<int64_t>(sample.size()),
                                         std::count(sample.begin(), sample.end(), LF));
    }
    ScanInChunks(from, text.FileSize(), workers);
  } else
    Scan(text, from);
}

// The text up to the last reused line start is scanned as the index was made, and the starts
// found compared with its entries 1 to _Count - 1, a slice under each hold of the lock so that
// the window's reads go on. At idle I/O priority, which the workers take over from this thread:
// a check of a cold file waits for every other reader of the disk. On few workers: the lines
// show meanwhile, and the searches a user starts at once should have the cores.
void TTextFileIndexer::CheckReusedLines(int64_t _End, int64_t _Count) {
  constexpr int64_t SliceEntries = 4096;
  TIdleIo idle;
  std::atomic<int64_t> bytesRead{0};
  std::vector<int64_t> entries(SliceEntries);
  TIndexCheck result = TIndexCheck::Passed;
  try {
    TChunkedScan scan(FFilename, 0, _End, std::min(ScanWorkers(), CheckWorkers), FScanChunkBytes, FAbortRequested,
                      bytesRead, FUnit);
    TScannedChunk chunk;
    int64_t entry = 1;
    while (result == TIndexCheck::Passed && scan.Next(chunk)) {
      for (size_t first = 0; result == TIndexCheck::Passed && first < chunk.Starts.size(); first += SliceEntries) {
        const int64_t n = static_cast<int64_t>(std::min(chunk.Starts.size() - first, size_t(SliceEntries)));
        if (entry + n > _Count) {
          result = TIndexCheck::Failed; // the text has more lines than the index had
          break;
        }
        {
          TjxCriticalSection::THold hold(FLock);
          FLineIndexes->ReadEntries(entry, n, entries.data());
        }
        if (!std::equal(entries.begin(), entries.begin() + n, chunk.Starts.begin() + static_cast<ptrdiff_t>(first)))
          result = TIndexCheck::Failed;
        entry += n;
      }
      if (chunk.Short)
        break;
    }
    if (result == TIndexCheck::Passed && entry != _Count)
      result = TIndexCheck::Failed; // entries past what the text holds before the last start
  } catch (const rtl::Exception&) {
    // Stopped, or the text could not be read: nothing was found wrong, nor proven right.
    result = TIndexCheck::None;
  }
  FIndexCheck.store(result, std::memory_order_release);
}

void TTextFileIndexer::SetScanWorkers(int32_t _Count) { FScanWorkers = std::clamp(_Count, 0, MaxScanWorkers); }

void TTextFileIndexer::SetScanChunkBytes(int64_t _Bytes) {
  if (!IsChunkSize(_Bytes))
    throw rtl::Exception(
        rtl::Format("The scan's chunk size %d is not a positive multiple of %d.", {_Bytes, ChunkPageBytes}));
  FScanChunkBytes = _Bytes;
}

int32_t TTextFileIndexer::ScanWorkers() const { return FScanWorkers == 0 ? DefaultWorkers() : FScanWorkers; }

int64_t TTextFileIndexer::ResumeOffset() {
  TjxCriticalSection::THold hold(FLock);
  int64_t count = FLineIndexes->Count();
  if (count == 0) // never read-only: a read-only index is used only with entries
    return FLineIndexes->Items(FLineIndexes->Add(0));
  return FLineIndexes->Items(count - 1);
}

// The starts found in a window are appended together, under one hold of the lock: a hold per
// line would cost more than the search itself. The abort flag is looked at before each window
// and after each LF; the starts found before an abort are kept.
void TTextFileIndexer::Scan(TLargeTextAccess& _Text, int64_t _From) {
  std::vector<int64_t> starts(TLargeTextAccess::WindowBytes);
  // Windows start on a unit (line starts do, and a window's size is even), so no LF unit is cut.
  const TCollectLineStarts collect = LineStartCollectorFor(FUnit);
  int64_t position = _From;
  while (position < _Text.FileSize()) {
    if (FAbortRequested.load(std::memory_order_relaxed))
      rtl::Abort();
    std::string_view window = _Text.WindowAt(position);
    if (window.empty())
      break; // the file shrank: the bytes from here on did not arrive
    FScanBytesRead.store(_Text.BytesRead(), std::memory_order_relaxed);
    bool aborted = false;
    size_t found = collect(window.data(), window.size(), position, starts.data(), FAbortRequested, aborted);
    AppendLines(starts.data(), found);
    if (aborted)
      rtl::Abort();
    position += static_cast<int64_t>(window.size());
    FScannedTo.store(position, std::memory_order_relaxed);
  }
}

// Each chunk's starts are appended under one hold of the lock, in file order, so the line count
// grows as with the window scan; the scan ends after a short chunk (the file shrank).
void TTextFileIndexer::ScanInChunks(int64_t _From, int64_t _End, int32_t _Workers) {
  if (FAbortRequested.load(std::memory_order_relaxed))
    rtl::Abort();
  TChunkedScan scan(FFilename, _From, _End, _Workers, FScanChunkBytes, FAbortRequested, FScanBytesRead, FUnit);
  TScannedChunk chunk;
  while (scan.Next(chunk)) {
    AppendLines(chunk.Starts.data(), chunk.Starts.size());
    FScannedTo.store(chunk.End, std::memory_order_relaxed);
    if (chunk.Short)
      break;
  }
}

void TTextFileIndexer::AppendLines(const int64_t* _Starts, size_t _Count) {
  if (_Count == 0)
    return;
  TjxCriticalSection::THold hold(FLock);
  if (FLineIndexes->ReadOnly())
    MoveIndex(true, "");
  const int64_t* starts = _Starts;
  int64_t count = static_cast<int64_t>(_Count);
  for (;;) {
    const int64_t before = FLineIndexes->Count();
    try {
      FLineIndexes->AddRange(starts, count);
      return;
    } catch (const rtl::EOSError& error) {
      if (!IsNoRoom(error))
        throw;
      // The starts appended before the disk said no move too; the rest follow where the list
      // went, which may find no room either (the cache on a full disk) and move on to memory.
      const int64_t added = FLineIndexes->Count() - before;
      starts += added;
      count -= added;
      MoveIndex(true, Clause(error));
    }
  }
}

int32_t TTextFileIndexer::LineCount() {
  TjxCriticalSection::THold hold(FLock);
  return static_cast<int32_t>(FLineIndexes->Count());
}

int64_t TTextFileIndexer::LineOffset(int32_t _LineNumber) {
  TjxCriticalSection::THold hold(FLock);
  return FLineIndexes->Items(_LineNumber);
}

void TTextFileIndexer::LineOffsets(int32_t _First, int32_t _Count, int64_t* _Out) {
  TjxCriticalSection::THold hold(FLock);
  FLineIndexes->ReadEntries(_First, _Count, _Out);
}

void TTextFileIndexer::Close() {
  TjxCriticalSection::THold hold(FLock);
  if (GiveBackIfEmpty())
    return;
  try {
    FLineIndexes->Close();
  } catch (const rtl::EOSError& error) {
    // The pages on disk hold the lines up to the last one written: the next opening goes on
    // from there, and a full disk said once, while the scan ran, is enough.
    if (!IsNoRoom(error))
      throw;
  }
}

std::string TTextFileIndexer::MemoryNote() {
  TjxCriticalSection::THold hold(FLock);
  return FMemoryNote;
}

int64_t TTextFileIndexer::IndexMemoryBytes() {
  TjxCriticalSection::THold hold(FLock);
  return FLineIndexes->MemoryBytes();
}
