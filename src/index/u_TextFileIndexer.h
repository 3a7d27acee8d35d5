// The line index of one text file: the offsets at which its lines start, kept in the index file
// beside it, filled by a scan on the indexing thread and served to the GUI thread meanwhile.
//
// Folder index/: the line index and everything it needs of the disk (the index file, the cache folder,
// the disk reserve, the checked read of one line). It includes text/ and work/ only.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "index/u_Int64List.h"
#include "index/u_Int64ListFile.h"
#include "os/Files.h"
#include "text/u_TextEncoding.h"
#include "u_jxCriticalSection.h"
#include "u_jxThreadSafety.h"

class TLargeTextAccess;

/// A line starts at offset 0 and after every LF byte; the index holds those offsets in
/// ascending order, so a file ending with LF has a last, empty line at its size.
///
/// Threads: the GUI thread creates the indexer, calls LineCount, LineOffset, RequestAbort and
/// Done, closes and destroys it; the indexing thread runs Execute once. The line list is used
/// only under the indexer's lock, one window's appends or one read at a time; a Clang build with
/// VANDREL_THREAD_SAFETY=ON checks that at compile time.
class TTextFileIndexer {
public:
  /// The line list with the recovery of a count lost with the trailer.
  class TLineIndexes : public TInt64ListFile {
  public:
    using TInt64ListFile::TInt64ListFile;
    /// For a file without trailer whose size is a whole number of pages (above 0): Count
    /// becomes 1 + the index of the last entry that is not 0 in the last page whose first
    /// entry is not 0 (at least 1: entry 0 is always a line start), found in O(log n) page
    /// reads. Does nothing when Count is not 0 or the file has another size.
    void RecoverCount();
    /// True when the file holds as many pages as the count needs: a list writes no page
    /// without an entry, so more pages mean an index that is not what it claims.
    bool PagesFitCount();
  };

  /// Opens or creates the index file "<_Filename>.LineIndex" (read-write, exclusive), recovers
  /// a lost count and checks an index with entries against the text file: the file holds the
  /// pages its count needs, and the last entry and a few spread over the index must be
  /// ascending line starts (0 first, an LF before every other one, none past the text's size).
  /// An index that fails, or whose size or trailer no list writes, is emptied on disk, so the
  /// scan starts from 0. Does not scan.
  ///
  /// Where the index beside the text cannot be opened for writing (access denied, a read-only
  /// file system, a name too long), an index there that fits the text is used read-only; when
  /// lines must be added to it or it must be emptied, it is copied to the cache first (see
  /// u_IndexCache). Without a fitting one, the index is CacheIndexFilenameOf(_Filename), created
  /// with mode 0600 in a folder of mode 0700, and checked and healed as one beside the text; an
  /// index there that is not the user's alone is removed and made anew.
  ///
  /// Where no index file can be kept (another indexer writes the one beside the text, the cache
  /// cannot be used either), the index is held in memory for this session (MemoryNote says why)
  /// and the text scanned from 0. An index file whose disk has no room left for it (its reserve,
  /// see u_DiskRoom, or a write that found the disk full) moves, while the scan runs, to the
  /// cache or else to memory with the lines it holds, and the file is removed.
  ///
  /// Raises the text file's EOSError (naming it) before any index is touched when the text cannot
  /// be opened; EOSError 222 naming the file, with nothing written, for a text that is not a
  /// regular file (a link to one is followed) and for an index name beside the text that is
  /// anything but a regular file of its own: a link, FIFO, device, socket or folder, the text file
  /// itself under a second name, or a file with other hard links.
  ///
  /// `_Unit` says what an LF is: a byte, or in UTF-16 a code unit at an even offset; the check
  /// and the scan take line starts after it.
  explicit TTextFileIndexer(const std::string& _Filename, TCodeUnit _Unit = TCodeUnit::Byte);
  /// Writes the index, or gives back one that holds nothing (as Close does) unless Close was
  /// called; a failure is lost. The scan must have ended: free the indexing thread first.
  ~TTextFileIndexer();
  TTextFileIndexer(const TTextFileIndexer&) = delete;
  TTextFileIndexer& operator=(const TTextFileIndexer&) = delete;

  /// The scan, on the indexing thread: once, and again to extend the index of a text that grew
  /// (Done is false meanwhile) or to rebuild it after DiscardIndex. An empty index gets offset 0 and the
  /// file is scanned from its start; an index with entries is completed from its last line start. Ends at the file's
  /// size taken as the scan opens it, or earlier where bytes did not arrive (the file shrank); Done is set then. The
  /// text is read in windows by this thread, or in chunks by workers (see SetScanWorkers), whose lines are appended
  /// in file order, a chunk at a time. Raises EAbort after RequestAbort (within one window's or one read's work; a
  /// request made before the scan stops it before its first read), EOSError when the text file cannot be opened or a
  /// read of it fails (naming the file and the offset; Done stays false and the lines found before the failed window
  /// or chunk stay, none of it or after it), the errors of the line list when a page cannot be written or read, and
  /// the list's error at 2^31 - 1 lines. Every line appended before a stop stays in the index: with workers, whole
  /// chunks from the resume offset on, up to the chunk that was not complete or not yet appended when the stop came.
  void Execute();

  /// The number of lines indexed so far; it grows while the scan runs.
  int32_t LineCount();
  /// The start offset of 0-based line `_LineNumber`. Raises Exception "List index out of bounds
  /// (<n>) (Count=<count>)" for a number below 0 or at or above LineCount, and the list's errors
  /// when a page cannot be read or written.
  int64_t LineOffset(int32_t _LineNumber);
  /// The starts of lines [_First, _First + _Count) into `_Out`, under one hold of the lock (a
  /// search maps its matches a block of lines at a time); the range must lie within LineCount.
  void LineOffsets(int32_t _First, int32_t _Count, int64_t* _Out);
  /// The number of threads that read and search the text in chunks, for a scan of more than one
  /// chunk; 0 (the default) means DefaultWorkers(), or fewer for short lines (see
  /// TChunkedScan::WorkersFor, over the first window), a count below 0 acts as 0 and one
  /// above MaxScanWorkers as MaxScanWorkers. With 1, the worker's reads are made ahead by a
  /// reader thread of its own; for a scan of at most one chunk, the indexing thread reads the
  /// text itself, window by window. Call it before Execute.
  void SetScanWorkers(int32_t _Count);
  /// The size of the chunks the workers read (default DefaultChunkBytes). Raises
  /// Exception for a size that is not a positive multiple of 4096. Call it before Execute.
  void SetScanChunkBytes(int64_t _Bytes);
  static constexpr int32_t MaxScanWorkers = 64;

  /// The check of an index that was found on disk and reused: once the scan has completed it
  /// (Done), the same Execute reads the text it had indexed once more, in chunks on the workers
  /// at idle I/O priority, and compares every line start with the index, so that an entry lost
  /// or added (which the sampled check at the opening cannot see) is found. Running while that
  /// runs; Failed when a start differs (rebuild with DiscardIndex and Execute); Passed; None
  /// for an index made by this indexer's scans, or a check that was stopped or could not read.
  enum class TIndexCheck { None, Running, Passed, Failed };
  TIndexCheck IndexCheck() const noexcept { return FIndexCheck.load(std::memory_order_acquire); }
  /// Whether indexers made from now on check the indexes they reuse (the default): off only for
  /// tests of what a read finds in an index that no longer fits its text after the check.
  static void SetCheckingReused(bool _Value) noexcept { CheckingReused.store(_Value); }

  /// Asks a running or coming scan to stop; takes no lock and does not wait.
  void RequestAbort() noexcept { FAbortRequested.store(true, std::memory_order_relaxed); }
  /// True once the index is complete: the scan reached the end of the file. Read it before
  /// LineCount to know that the count is final.
  bool Done() const noexcept { return FDone.load(std::memory_order_acquire); }
  /// True once a scan ended before the end of the file (a fault, an abort): the index grows no
  /// more until the next scan, which ScanComing announces. Read it before LineCount to know that
  /// the count is final.
  bool Stopped() const noexcept { return FStopped.load(std::memory_order_acquire); }
  /// A scan is about to start (the indexing thread is made): Stopped and Done are false from now
  /// on, until that scan stops early or ends; a poll between the thread's start and its first
  /// step never takes the lines of the scan before for all there are. Takes no lock.
  void ScanComing() noexcept {
    FDone.store(false, std::memory_order_release);
    FStopped.store(false, std::memory_order_release);
  }

  /// Empties the index, on disk too, so that the next Execute scans the text from 0: for an index
  /// found not to fit its text while lines were read. Done becomes false and an abort request is
  /// forgotten. Call it only while no scan runs (before Execute, or after the indexing thread
  /// has ended); Execute may then run once more. Raises EOSError when the file cannot be emptied.
  void DiscardIndex();

  /// An index file that holds nothing, no entry or only the line start 0 (which every index
  /// begins with, and from which the next opening would scan as without an index), is not kept:
  /// it is given back as the line list's Discard does (cut, and its name removed while the name
  /// is still this file), whatever its shape on disk. A read-only index is left as it is.
  /// Otherwise writes the resident index page and the count trailer and closes the index file; raises
  /// EOSError when a write fails (the file is closed then too), but for a disk with no room left,
  /// where the pages written stay and the next opening completes them. Call it after the scan has
  /// ended, to report a failed write; afterwards the indexer may only be destroyed.
  void Close();

  /// What became of the text file since the last scan took its size, as its name shows it now
  /// (one stat): the name is another file (Replaced: moved away and made anew, as log rotation
  /// does) or none (Missing), or the file is shorter (Shrunk) or longer (Grown) than ScanEnd. A
  /// longer file is Grown only while the last TailBytes before ScanEnd are still the bytes the
  /// scan ended on (one read of them; a tail that cannot be read counts as kept): a file cut and
  /// written longer meanwhile is Shrunk.
  /// Meaningful once a scan has opened the text.
  enum class TTextChange { Unchanged, Grown, Shrunk, Replaced, Missing };
  TTextChange TextChange() const VANDREL_EXCLUDES(FTailLock);
  static constexpr int64_t TailBytes = 4096;

  const std::string& Filename() const { return FFilename; }
  TCodeUnit CodeUnit() const { return FUnit; }
  /// The index file in use: IndexFilenameOf(Filename()), or the cache's index of the text; ""
  /// while the index is held in memory.
  std::string IndexFilename() VANDREL_EXCLUDES(FLock);
  /// Why the index is held in memory, naming the file that could not be kept; "" while it is in
  /// a file.
  std::string MemoryNote() VANDREL_EXCLUDES(FLock);
  /// The bytes of memory the index holds: a page for an index file, its entries in memory.
  int64_t IndexMemoryBytes() VANDREL_EXCLUDES(FLock);
  /// The index file's name: the text file's name followed by ".LineIndex".
  static std::string IndexFilenameOf(const std::string& _Filename) { return _Filename + ".LineIndex"; }
  /// The entries the check on construction looks at in an index of `_Count` entries, ascending:
  /// entry 0, seven more spread evenly, and the last one; empty for a count of 0.
  static std::vector<int64_t> CheckedEntries(int64_t _Count);
  /// Statistics: the bytes of the text file the last scan read through its window or its workers'
  /// reads (the check made on construction reads at most a dozen single bytes more).
  int64_t ScanBytesRead() const noexcept { return FScanBytesRead.load(std::memory_order_relaxed); }
  /// Progress of the running or last scan: the text's size the scan runs to (0 until the scan
  /// has opened the text) and the offset up to which the text is scanned and its lines are in
  /// the index (from the resume offset on). Both only grow during one scan.
  int64_t ScanEnd() const noexcept { return FScanEnd.load(); }
  int64_t ScannedTo() const noexcept { return FScannedTo.load(std::memory_order_relaxed); }

private:
  void AdoptIndex(std::unique_ptr<TjxFile> _Index, const std::string& _Name) VANDREL_REQUIRES(FLock);
  bool AdoptReadonlyIndex(const std::string& _Name) VANDREL_REQUIRES(FLock);
  void AdoptCacheIndex(const std::string& _WhyNotBeside) VANDREL_REQUIRES(FLock);
  void KeepInMemory(const std::string& _Why) VANDREL_REQUIRES(FLock);
  void MoveIndex(bool _KeepEntries, const std::string& _Why) VANDREL_REQUIRES(FLock);
  void UseList(std::unique_ptr<IjxInt64List> _List, const std::string& _Name) VANDREL_REQUIRES(FLock);
  bool ListFitsText(TLineIndexes& _List) const;
  /// Close's giving back of an index file that holds nothing; true when it did.
  bool GiveBackIfEmpty() VANDREL_REQUIRES(FLock);
  int64_t ResumeOffset() VANDREL_EXCLUDES(FLock);
  /// Execute's scan from the resume offset to the size taken now.
  void RunScan();
  void Scan(TLargeTextAccess& _Text, int64_t _From);
  void ScanInChunks(int64_t _From, int64_t _End, int32_t _Workers);
  int32_t ScanWorkers() const;
  void AppendLines(const int64_t* _Starts, size_t _Count) VANDREL_EXCLUDES(FLock);
  void CheckReusedLines(int64_t _End, int64_t _Count);
  std::optional<uint64_t> TailHash(int64_t _End) const;
  /// The end the scan that ends took, and the hash of its tail, for TextChange.
  void NoteScanEnd() VANDREL_EXCLUDES(FTailLock);

  static inline std::atomic<bool> CheckingReused{true};

  TjxCriticalSection FLock;
  const std::string FFilename;
  const TCodeUnit FUnit;
  // Which file the text is, to refuse an index name that is the text itself.
  os::TFileIdentity FTextIdentity;
  std::string FIndexFilename VANDREL_GUARDED_BY(FLock);
  // An index file, or the entries in memory; the pointer and the list are both used under FLock
  // only. It changes where the file cannot take more lines.
  std::unique_ptr<IjxInt64List> FLineIndexes VANDREL_GUARDED_BY(FLock) VANDREL_PT_GUARDED_BY(FLock);
  std::string FMemoryNote VANDREL_GUARDED_BY(FLock);
  // Why the index left the text's folder for the cache while the scan ran.
  std::string FWhyNotBeside VANDREL_GUARDED_BY(FLock);
  std::atomic<bool> FDone{false};
  std::atomic<bool> FStopped{false};
  std::atomic<bool> FAbortRequested{false};
  std::atomic<int64_t> FScanBytesRead{0};
  std::atomic<int64_t> FScanEnd{0};
  std::atomic<int64_t> FScannedTo{0};
  // The end of the last scan that ended (done or stopped) and a hash of the text's last TailBytes
  // before it, taken together as it ended: TextChange may come while the next scan runs, whose
  // FScanEnd is another end (0 for none: no scan ended yet); no hash when the tail could not be read.
  mutable TjxCriticalSection FTailLock;
  int64_t FTailEnd VANDREL_GUARDED_BY(FTailLock) = 0;
  std::optional<uint64_t> FTailHash VANDREL_GUARDED_BY(FTailLock);
  std::atomic<TIndexCheck> FIndexCheck{TIndexCheck::None};
  // The entries of a reused index still to be checked against the text, and the last one's
  // offset: set by the constructor, taken by the first Execute, cleared by DiscardIndex (which
  // runs while no scan does).
  int64_t FCheckCount = 0;
  int64_t FCheckEnd = 0;
  // Settings of the indexing thread, set before it starts.
  int32_t FScanWorkers = 0;
  int64_t FScanChunkBytes;
};
