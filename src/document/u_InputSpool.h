// The text that comes through a pipe (`journalctl | vandrel -`), spooled into a file of the cache
// folder as it flows, so that it can be shown as any growing file: the document reads the spool
// file and follows it. The spool reads on a thread of its own and writes each piece the moment it
// is read, holding no more of the text in memory than that one piece. "Save as" keeps the text
// under a name of the user's (Keep), where it goes on growing until the input ends.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "rtl/Thread.h"
#include "u_jxMutex.h"

/// The bytes one read of the input takes at most, and the size of the spool's only buffer.
constexpr int64_t SpoolPieceBytes = int64_t(1) << 20;

class TInputSpool {
public:
  /// How Keep puts the text at its name.
  enum class TKeepWay {
    /// A hard link to the spool file when both are on one file system, else a copy.
    LinkOrCopy,
    /// Always a copy, which then grows beside the spool file (what another file system needs).
    Copy,
  };

  /// Creates the spool file in the cache folder (MakeCacheFolder), "stdin-<pid>-<random>.txt",
  /// mode 0600, a name no other program has (created exclusively, never through a link), locked
  /// for as long as the spool lives (see RemoveLeftSpools), and
  /// starts reading `_Fd` on the thread "TInputSpool". The spool owns `_Fd` from then on: it is
  /// closed as soon as the spool reads no more (the input's end, a failure, Stop), so that a
  /// writer still writing learns that nobody reads (EPIPE) instead of waiting forever; a standard
  /// descriptor (0 to 2) is pointed at /dev/null instead, so that its number is not given to
  /// the next file opened. Raises EOSError naming the folder when the file cannot be made, and
  /// when `_Fd` is not open; `_Fd` stays the caller's then.
  explicit TInputSpool(int _Fd);
  /// Stops, then removes the spool file (and an index the document left beside it); text kept
  /// elsewhere stays, a copy still catching up with what was read before then.
  ~TInputSpool();
  TInputSpool(const TInputSpool&) = delete;
  TInputSpool& operator=(const TInputSpool&) = delete;

  /// Removes the spool files in the cache folder that no spool holds any more, those of a
  /// program that ended without removing its own (a crash, a kill), with the index beside each;
  /// one made in the last minute stays, as its spool may not hold it yet. Returns how many went.
  /// Never raises: a file that cannot be looked at stays.
  static int RemoveLeftSpools();

  /// The spool file: the document to show.
  const std::string& Filename() const { return FFilename; }
  /// The bytes written to the spool file so far; each is there for other readers already.
  int64_t Bytes() const { return FBytes.load(std::memory_order_acquire); }
  /// The input came to its end (the writer closed the pipe): Bytes is final.
  bool Ended() const { return FEnded.load(std::memory_order_acquire); }
  /// Why the spool stopped before the input's end (a read that failed, a full disk): the text
  /// read until then stays in the spool file and no more is read. Null while none happened.
  std::exception_ptr Error() const VANDREL_EXCLUDES(FLock);
  /// Why a copy that Keep began stopped growing (its disk full, say); what it holds stays. Null
  /// while none failed.
  std::exception_ptr KeepError() const VANDREL_EXCLUDES(FLock);
  /// Nothing more happens until the next Keep: the input is over (Ended, Error or Stop) and every
  /// copy has what the spool file has, or has failed.
  bool Settled() const VANDREL_EXCLUDES(FLock);
  /// Blocks until Settled.
  void WaitSettled() VANDREL_EXCLUDES(FLock);

  /// Ends the reading at once, also from a pipe that stays open and silent, and waits for the
  /// thread; closes `_Fd` as above. The spool file stays until the spool goes. A copy that was
  /// still catching up keeps what it has. Calling it again does nothing.
  void Stop();
  /// "Save as": the text read so far is kept at `_Path` and goes on growing there until the
  /// input ends; it stays when the spool goes. An existing file at `_Path` is replaced (never
  /// written through: a link there is replaced, not followed), through a temporary name in its
  /// folder renamed over it. The kept file has the spool's mode, 0600: piped text may be private.
  /// A hard link is made at once; a copy (another file system, a file system without hard links,
  /// or TKeepWay::Copy) is created and renamed into place at once and filled on the spool's
  /// thread, in pieces, the text so far first and then each new piece as it comes (KeepError
  /// tells of a failure then). Raises EOSError when `_Path` cannot be made or replaced, and
  /// EInvalidOperation for a copy once Stop was called or a failure ended the thread (nothing
  /// would fill it).
  void Keep(const std::string& _Path, TKeepWay _Way = TKeepWay::LinkOrCopy) VANDREL_EXCLUDES(FLock);

private:
  class TSpoolThread;
  /// A copy that Keep began: the spool's thread fills it.
  struct TCopy {
    int Fd = -1;
    std::string Path;
    int64_t Copied = 0;
  };

  void Wake() noexcept;
  void SetError(std::exception_ptr _Error) VANDREL_EXCLUDES(FLock);
  void SetKeepError(std::exception_ptr _Error) VANDREL_EXCLUDES(FLock);
  /// The copies Keep added since the last call, for the thread to take over.
  std::vector<TCopy> TakeNewCopies() VANDREL_EXCLUDES(FLock);
  /// Settled, unless Keep has added a copy the thread has not taken yet.
  void Settle() VANDREL_EXCLUDES(FLock);
  /// The thread has ended or is about to: Settled for good, and no copy is begun any more.
  void Finish() VANDREL_EXCLUDES(FLock);

  std::string FFilename;
  // The spool file, open for reading and writing: a copy catching up reads what was spooled.
  int FSpoolFd = -1;
  // Wakes the thread from its poll: for Stop and for a copy to take over.
  int FWakeFd = -1;
  std::atomic<int64_t> FBytes{0};
  std::atomic<bool> FEnded{false};
  std::atomic<bool> FStopping{false};
  mutable TjxMutex FLock;
  std::condition_variable FChanged;
  std::exception_ptr FError VANDREL_GUARDED_BY(FLock);
  std::exception_ptr FKeepError VANDREL_GUARDED_BY(FLock);
  std::vector<TCopy> FNewCopies VANDREL_GUARDED_BY(FLock);
  bool FSettled VANDREL_GUARDED_BY(FLock) = false;
  bool FStopped VANDREL_GUARDED_BY(FLock) = false;
  rtl::TThreadPtr<TSpoolThread> FThread;
};
