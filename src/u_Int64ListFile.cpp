// The line-offset list file: paging, the count trailer, and its checks.
#include "u_Int64ListFile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <cassert>

#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "u_jxTranslator.h"

static_assert(std::endian::native == std::endian::little, "the file holds little-endian entries");

namespace {

constexpr int64_t TrailerBytes = 8;

bool HasTrailer(int64_t _Size) { return _Size % TInt64ListFile::PageBytes == TrailerBytes; }

// The page start while no page is resident: no index lies in its range, and FlushPage skips it.
constexpr int64_t NoPage = -TInt64ListFile::PageEntries;

} // namespace

TInt64ListFile::TInt64ListFile(const std::string& _Filename) : FFile(std::make_unique<TjxFile>(_Filename)) {
  FFile->SetAccessMode({TFileAccessMode::Read, TFileAccessMode::Write});
  FFile->SetShareMode({});
  FFile->SetCreateDisposition(TCreateDisposition::OpenAlways);
  FFile->Open();
  int64_t size = FFile->Size();
  FFileSize = size;
  if (size > 0 && HasTrailer(size)) {
    FFile->Seek(-TrailerBytes, rtl::TSeekOrigin::soEnd);
    int64_t count = 0;
    FFile->ReadBuffer(&count, TrailerBytes);
    // A negative count would index before the page buffer.
    if (count < 0 || count > size / 8 - 1)
      throw rtl::EAssertionFailed("Assertion failure", "src\\u_Int64ListFile", 61);
    FCount = count;
  }
  LoadPage();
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
    if (FCount > 0)
      FlushPage();
    if (HasTrailer(FFile->Size()))
      FFile->Seek(-TrailerBytes, rtl::TSeekOrigin::soEnd);
    else
      FFile->Seek(0, rtl::TSeekOrigin::soEnd);
    FFile->WriteChecked(&FCount, TrailerBytes);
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
  FCount = index + 1;
  return index;
}

void TInt64ListFile::AddRange(const int64_t* _Values, int64_t _Count) {
  while (_Count > 0) {
    if (FCount >= MaxCount)
      RaiseListFull();
    SwitchPage(FCount);
    int64_t slot = FCount - FPageStart;
    int64_t n = std::min({_Count, PageEntries - slot, MaxCount - FCount});
    std::memcpy(FPage.data() + slot, _Values, static_cast<size_t>(n) * sizeof(int64_t));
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

void TInt64ListFile::SetCount(int64_t _Value) {
  assert(_Value >= 0 && "a count is never negative");
  FCount = _Value;
}

int64_t TInt64ListFile::FileSize() { return FFile->Size(); }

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
  if (FPageStart < 0)
    return;
  FFile->SetPosition(FPageStart * 8);
  FFile->WriteChecked(FPage.data(), PageBytes);
  FFileSize = std::max(FFileSize, FPageStart * 8 + PageBytes);
}
