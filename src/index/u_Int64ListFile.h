// A list of signed 64-bit values that lives in a file: values are appended and read back by
// index while only one page of 1024 entries stays in memory. The file is the line index.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "index/u_Int64List.h"
#include "u_jxFile.h"

/// File format: pages of 1024 little-endian int64 entries, then an 8-byte count trailer when
/// the size is a multiple of 8192 plus 8. Not safe for concurrent use: Items may write a page
/// that Add changed. Only what changed is written: reading a list never rewrites its file.
///
/// The list never fills its disk: before the file grows, the file system must keep its reserve
/// free after the growth (see u_DiskRoom), else the growth is refused with EOSError
/// ERROR_DISK_FULL as a full disk would refuse it, and nothing of it is written.
class TInt64ListFile : public IjxInt64List {
public:
  static constexpr int32_t PageEntries = 1024;
  static constexpr int32_t PageBytes = PageEntries * 8;
  /// Indexes are 32-bit: Add refuses to go past this many entries.
  static constexpr int64_t MaxCount = INT32_MAX;

  /// Opens `_Filename` read-write and exclusive, creating it empty when missing, and takes the
  /// count from the trailer if there is one (else Count is 0). Raises EOSError when the file
  /// cannot be opened, EAssertionFailed when the trailer counts more entries than the whole
  /// pages hold, EReadError when a read comes up short; a failed construction writes nothing.
  explicit TInt64ListFile(const std::string& _Filename);
  /// The list in `_File`, open for reading and writing and held exclusively by the caller, who
  /// has made sure with HoldsList that its size and trailer are what a list writes (else
  /// EAssertionFailed, as above).
  explicit TInt64ListFile(std::unique_ptr<TjxFile> _File);
  /// Opens `_Filename` as the first constructor does: read-write, exclusive, created when
  /// missing, never through a symbolic link and only as a regular file (EOSError otherwise).
  /// With `_OwnerOnly` a file it creates gets mode 0600.
  static std::unique_ptr<TjxFile> OpenFile(const std::string& _Filename, bool _OwnerOnly = false);
  /// Opens an existing `_Filename` for reading only, shared with other readers and with no
  /// writer (EOSError 32 while one has it), never through a symbolic link and only as a regular file (EOSError
  /// otherwise). A list on such a file is read-only: Close writes nothing.
  static std::unique_ptr<TjxFile> OpenFileReadonly(const std::string& _Filename);
  /// True when `_File`'s size and trailer are what a list writes: whole pages, or whole pages
  /// and a trailer counting no more entries than they hold. Reads the trailer only.
  static bool HoldsList(TjxFile& _File);
  /// Close(); a failure there is lost, so callers that must know call Close() first.
  ~TInt64ListFile() override;
  TInt64ListFile(const TInt64ListFile&) = delete;
  TInt64ListFile& operator=(const TInt64ListFile&) = delete;

  /// Appends `_Value` and returns its index (the old Count). Raises Exception when the list
  /// holds MaxCount entries, EOSError or EReadError when a page cannot be written or read;
  /// Count is unchanged after any error.
  int64_t Add(int64_t _Value) override;
  /// Appends `_Count` values as that many Add calls would, a page at a time: when the list
  /// reaches MaxCount the values before it are kept and Exception is raised, as Add would.
  void AddRange(const int64_t* _Values, int64_t _Count) override;
  /// The value at `_Idx`; raises Exception "List index out of bounds (<index>) (Count=<count>)"
  /// for an index below 0 or at or above Count. May write the resident page back.
  int64_t Items(int64_t _Idx) override;
  int64_t Count() const override { return FCount; }
  /// Copies entries [_First, _First + _Count) to `_Out` without writing anything, also when the
  /// resident page holds entries the file has not: for moving a list whose file cannot grow.
  /// The range must lie within Count.
  void ReadEntries(int64_t _First, int64_t _Count, int64_t* _Out) override;
  /// True for a list on a file opened without write access: it may be read, not changed.
  bool ReadOnly() const override { return !FFile->AccessMode().Contains(TFileAccessMode::Write); }
  /// Empties the list and cuts its file to nothing, through the open handle; Close then writes
  /// only the trailer 0. Raises EOSError when the file cannot be cut (the list is empty anyway).
  void Clear() override;

  /// Writes the resident page back (when there are entries) and the count trailer after the
  /// last whole page (nothing for a read-only list), gives back the blocks allocated past the end
  /// for growths to come (see EnsureRoom), then closes the file, which is closed also when a write fails
  /// (EOSError). A trailer the disk has no room for is left out: the next opening recovers the count from the
  /// entries. Does nothing when already closed. Afterwards the list may only be destroyed.
  void Close() override;
  /// Gives the file back: cuts it to nothing, removes its name while the name still is this
  /// file, and closes it, writing nothing else; a read-only list is left as it is.
  void Discard() noexcept override;
  /// The resident page.
  int64_t MemoryBytes() const override { return PageBytes; }

protected:
  /// For a derived list that recovers a count the file lost; `_Value` must not be negative.
  void SetCount(int64_t _Value);
  /// The backing file's size in bytes.
  int64_t FileSize();
  /// The number of whole pages in the backing file, the trailer not counted.
  int64_t PagesInFile();

private:
  int64_t WriteWholePages(const int64_t* _Values, int64_t _Count);
  void SwitchPage(int64_t _Idx);
  void LoadPage();
  void FlushPage();
  void EnsureRoom(int64_t _NewSize);
  void WriteTrailer();

  std::array<int64_t, PageEntries> FPage{};
  int64_t FPageStart = 0;
  // Set by Add: the resident page differs from the file.
  bool FPageChanged = false;
  int64_t FCount = 0;
  // The count in the file's trailer, -1 without one; Close leaves an unchanged file as it is.
  int64_t FTrailerCount = -1;
  bool FFileChanged = false;
  // The backing file's size, kept here because only this list writes the file while it is
  // open (it holds it exclusively): a page switch then costs no size query.
  int64_t FFileSize = 0;
  // The file may grow to this size without asking the file system for room again.
  int64_t FRoomUntil = 0;
  std::unique_ptr<TjxFile> FFile;
};
