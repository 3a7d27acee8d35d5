// The line-offset list file: paging, the count trailer, and its checks.
#include "index/u_Int64ListFile.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "index/u_DiskRoom.h"
#include "os/Errors.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "u_jxTranslator.h"

static_assert(std::endian::native == std::endian::little, "the file holds little-endian entries");

namespace {

constexpr int64_t TrailerBytes = 8;
// Room is asked for in steps at least this large: a scan appends a page every thousand lines.
constexpr int64_t RoomStepBytes = int64_t(4) << 20;

bool HasTrailer(int64_t _Size) { return _Size % TInt64ListFile::PageBytes == TrailerBytes; }

// The page start while no page is resident: no index lies in its range, and FlushPage skips it.
constexpr int64_t NoPage = -TInt64ListFile::PageEntries;

} // namespace

namespace {

// The count in the trailer of a file of `_Size` bytes that has one.
int64_t ReadTrailer(TjxFile& _File, int64_t _Size) {
  _File.SetPosition(_Size - TrailerBytes);
  int64_t count = 0;
  _File.ReadBuffer(&count, TrailerBytes);
  return count;
}

bool TrailerFits(int64_t _Count, int64_t _Size) { return _Count >= 0 && _Count <= _Size / 8 - 1; }

} // namespace

std::unique_ptr<TjxFile> TInt64ListFile::OpenFile(const std::string& _Filename, bool _OwnerOnly) {
  auto file = std::make_unique<TjxFile>(_Filename);
  file->SetAccessMode({TFileAccessMode::Read, TFileAccessMode::Write});
  file->SetShareMode({});
  file->SetCreateDisposition(TCreateDisposition::OpenAlways);
  // A list is written: never through a link, never into anything but a regular file.
  file->SetFileFlags(os::FILE_FLAG_OPEN_REPARSE_POINT | os::FILE_FLAG_REGULAR_ONLY |
                     (_OwnerOnly ? os::FILE_FLAG_OWNER_ONLY : 0));
  file->Open();
  return file;
}

std::unique_ptr<TjxFile> TInt64ListFile::OpenFileReadonly(const std::string& _Filename) {
  auto file = std::make_unique<TjxFile>(_Filename);
  file->SetAccessMode({TFileAccessMode::Read});
  // Readers share the file with readers only: a writer of the index is never read half-way.
  file->SetShareMode({TFileAccessMode::Read});
  file->SetCreateDisposition(TCreateDisposition::OpenExisting);
  file->SetFileFlags(os::FILE_FLAG_OPEN_REPARSE_POINT | os::FILE_FLAG_REGULAR_ONLY);
  file->Open();
  return file;
}

TInt64ListFile::TInt64ListFile(const std::string& _Filename) : TInt64ListFile(OpenFile(_Filename)) {}

TInt64ListFile::TInt64ListFile(std::unique_ptr<TjxFile> _File) : FFile(std::move(_File)) {
  int64_t size = FFile->Size();
  FFileSize = size;
  if (size > 0 && HasTrailer(size)) {
    int64_t count = ReadTrailer(*FFile, size);
    // A negative count would index before the page buffer.
    if (!TrailerFits(count, size))
      throw rtl::EAssertionFailed("Assertion failure", "src\\u_Int64ListFile", 61);
    FCount = count;
    FTrailerCount = count;
  }
  LoadPage();
}

bool TInt64ListFile::HoldsList(TjxFile& _File) {
  int64_t size = _File.Size();
  if (size % PageBytes == 0)
    return true;
  return HasTrailer(size) && TrailerFits(ReadTrailer(_File, size), size);
}

TInt64ListFile::~TInt64ListFile() {
  try {
    Close();
  } catch (const rtl::Exception&) {
    // Nothing can report it from here; the file is closed.
  }
}

void TInt64ListFile::Close() {
  if (!FFile->IsOpen())
    return;
  try {
    if (ReadOnly()) {
      FFile->Close();
      return;
    }
    FlushPage();
    if (!FFileChanged && FTrailerCount == FCount) {
      FFile->Close();
      return;
    }
    if (HasTrailer(FFile->Size()))
      FFile->Seek(-TrailerBytes, rtl::TSeekOrigin::soEnd);
    else
      FFile->Seek(0, rtl::TSeekOrigin::soEnd);
    WriteTrailer();
    // At the end: the blocks allocated past it go, this list's and those of one killed before it.
    FFile->Truncate();
  } catch (...) {
    FFile->Close();
    throw;
  }
  FFile->Close();
}

namespace {

[[noreturn]] void RaiseListFull() {
  throw rtl::Exception(rtl::Format(_("The list cannot hold more than %d entries"), {TInt64ListFile::MaxCount}));
}

} // namespace

int64_t TInt64ListFile::Add(int64_t _Value) {
  if (FCount >= MaxCount)
    RaiseListFull();
  int64_t index = FCount;
  SwitchPage(index);
  FPage[static_cast<size_t>(index - FPageStart)] = _Value;
  FPageChanged = true;
  FCount = index + 1;
  return index;
}

void TInt64ListFile::AddRange(const int64_t* _Values, int64_t _Count) {
  while (_Count > 0) {
    if (FCount >= MaxCount)
      RaiseListFull();
    if (int64_t written = WriteWholePages(_Values, _Count); written > 0) {
      _Values += written;
      _Count -= written;
      continue;
    }
    SwitchPage(FCount);
    int64_t slot = FCount - FPageStart;
    int64_t n = std::min({_Count, PageEntries - slot, MaxCount - FCount});
    std::memcpy(FPage.data() + slot, _Values, static_cast<size_t>(n) * sizeof(int64_t));
    FPageChanged = true;
    FCount += n;
    _Values += n;
    _Count -= n;
  }
}

int64_t TInt64ListFile::Items(int64_t _Idx) {
  if (_Idx < 0 || _Idx >= FCount)
    throw rtl::Exception(rtl::Format(_("List index out of bounds (%d) (Count=%d)"), {_Idx, FCount}));
  SwitchPage(_Idx);
  return FPage[static_cast<size_t>(_Idx - FPageStart)];
}

int64_t TInt64ListFile::WriteWholePages(const int64_t* _Values, int64_t _Count) {
  // At a page start, whole pages go from the caller's values to the file in one write, without
  // the page buffer: a file of short lines appends millions of pages.
  constexpr int64_t MostEntriesAtOnce = int64_t(1) << 24; // 128 MiB a write
  if (FCount % PageEntries != 0)
    return 0;
  const int64_t entries = std::min({_Count, MaxCount - FCount, MostEntriesAtOnce}) / PageEntries * PageEntries;
  if (entries == 0)
    return 0;
  FlushPage();
  EnsureRoom((FCount + entries) * 8);
  FFileChanged = true;
  FFile->SetPosition(FCount * 8);
  FFile->WriteChecked(_Values, static_cast<int32_t>(entries * 8));
  FFileSize = std::max(FFileSize, (FCount + entries) * 8);
  // A resident page among those written holds what the file had before.
  if (FPageStart >= FCount && FPageStart < FCount + entries)
    FPageStart = NoPage;
  FCount += entries;
  return entries;
}

void TInt64ListFile::EnsureRoom(int64_t _NewSize) {
  if (_NewSize <= std::max(FRoomUntil, FFileSize))
    return;
  const int64_t growth = _NewSize - FFileSize;
  int64_t grant = std::max(growth, RoomStepBytes);
  if (!HasRoomFor(FFile->Handle(), grant)) {
    grant = growth;
    if (!HasRoomFor(FFile->Handle(), grant))
      throw rtl::EOSError(rtl::Format(_("The disk of \"%s\" is nearly full."), {FFile->Filename()}),
                          os::ERROR_DISK_FULL);
  }
  FRoomUntil = FFileSize + grant;
  // The room granted is taken at once, past the end, the size left as it is: writes into blocks
  // the file has cost less than writes that must find them (a scan of short lines writes little
  // else). Close gives back what the list did not fill; a kill leaves it until the next close.
  (void)fallocate(FFile->Handle(), FALLOC_FL_KEEP_SIZE, FFileSize, grant);
}

void TInt64ListFile::WriteTrailer() {
  const int64_t at = FFile->Position();
  try {
    FFile->WriteChecked(&FCount, TrailerBytes);
  } catch (const rtl::EOSError& error) {
    if (error.ErrorCode != os::ERROR_DISK_FULL && error.ErrorCode != os::ERROR_FILE_TOO_LARGE)
      throw;
    // Whole pages without a trailer still hold the list: the next opening counts the entries.
    FFile->SetPosition(at);
    FFile->Truncate();
  }
}

void TInt64ListFile::ReadEntries(int64_t _First, int64_t _Count, int64_t* _Out) {
  assert(_First >= 0 && _Count >= 0 && _First + _Count <= FCount && "a range within the list");
  for (int64_t i = _First; i < _First + _Count;) {
    const int64_t pageStart = i / PageEntries * PageEntries;
    const int64_t n = std::min(_First + _Count, pageStart + PageEntries) - i;
    if (pageStart == FPageStart) {
      std::memcpy(_Out, FPage.data() + (i - pageStart), static_cast<size_t>(n) * sizeof(int64_t));
    } else {
      FFile->SetPosition(i * 8);
      FFile->ReadBuffer(_Out, static_cast<int32_t>(n * 8));
    }
    _Out += n;
    i += n;
  }
}

void TInt64ListFile::Discard() noexcept {
  if (!FFile->IsOpen() || ReadOnly())
    return;
  try {
    FFile->SetPosition(0);
    FFile->Truncate();
    // Another file may have taken the name meanwhile: only this one is removed.
    const os::TFileIdentity identity = FFile->Identity();
    struct stat info;
    if (lstat(FFile->Filename().c_str(), &info) == 0 && static_cast<uint64_t>(info.st_dev) == identity.Device &&
        static_cast<uint64_t>(info.st_ino) == identity.Inode)
      unlink(FFile->Filename().c_str());
  } catch (const rtl::Exception&) {
    // Kept as it is: an empty or unchecked index is rebuilt at the next opening.
  }
  FFile->Close();
}

void TInt64ListFile::SetCount(int64_t _Value) {
  assert(_Value >= 0 && "a count is never negative");
  FCount = _Value;
}

void TInt64ListFile::Clear() {
  FCount = 0;
  FPage.fill(0);
  FPageStart = 0;
  FPageChanged = false;
  FFileChanged = true;
  FFileSize = 0;
  FFile->SetPosition(0);
  FFile->Truncate();
}

int64_t TInt64ListFile::FileSize() { return FFile->Size(); }

int64_t TInt64ListFile::PagesInFile() { return FileSize() / PageBytes; }

void TInt64ListFile::SwitchPage(int64_t _Idx) {
  if (FPageStart <= _Idx && _Idx < FPageStart + PageEntries)
    return;
  FlushPage();
  FPageStart = _Idx / PageEntries * PageEntries;
  LoadPage();
}

void TInt64ListFile::LoadPage() {
  // A page that reaches past the end of the file, even one holding an old trailer, is empty.
  if (FPageStart * 8 + PageBytes > FFileSize) {
    FPage.fill(0);
    return;
  }
  // Until the read has filled the buffer no page is resident: after a short read the buffer
  // holds a mix of two pages, which must neither be served nor written back over good ones.
  int64_t start = FPageStart;
  FPageStart = NoPage;
  FFile->SetPosition(start * 8);
  FFile->ReadBuffer(FPage.data(), PageBytes);
  FPageStart = start;
}

void TInt64ListFile::FlushPage() {
  if (FPageStart < 0 || !FPageChanged)
    return;
  EnsureRoom(FPageStart * 8 + PageBytes);
  FFileChanged = true;
  FFile->SetPosition(FPageStart * 8);
  FFile->WriteChecked(FPage.data(), PageBytes);
  FFileSize = std::max(FFileSize, FPageStart * 8 + PageBytes);
  FPageChanged = false;
}
