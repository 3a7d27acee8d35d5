// The input spooled into a file of the cache folder on a thread of its own, and kept elsewhere on
// the user's word.
#include "document/u_InputSpool.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <poll.h>
#include <random>
#include <string_view>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "index/u_IndexCache.h"
#include "index/u_TextFileIndexer.h"
#include "os/Errors.h"
#include "rtl/Exceptions.h"
#include "u_jxNamedThread.h"
#include "u_jxOsError.h"
#include "u_jxTranslator.h"

namespace {

// Names a spool file or a temporary one tries before it gives up: a clash is already unlikely.
constexpr int NameTries = 100;
// The pieces a copy behind the spool file catches up by between two reads of the input.
constexpr int CatchUpPieces = 4;
constexpr std::string_view SpoolPrefix = "stdin-";
constexpr std::string_view SpoolSuffix = ".txt";
// A spool file younger than this is left alone by RemoveLeftSpools: between its creation and its
// lock it looks left.
constexpr int LeftSpoolSeconds = 60;

// Twelve hex digits no other program guesses.
std::string RandomText() {
  uint64_t value = 0;
  if (getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value))
    value = (uint64_t(std::random_device()()) << 32) ^ std::random_device()();
  char text[13];
  std::snprintf(text, sizeof text, "%012llx", static_cast<unsigned long long>(value & 0xffffffffffffULL));
  return text;
}

// The exception RaiseOsError would raise, kept for whoever asks later.
template <typename... TArgs> std::exception_ptr OsErrorOf(int _Errno, std::string_view _Format, const TArgs&... _Args) {
  try {
    RaiseOsError(os::ErrorFromErrno(_Errno), _Format, _Args...);
  } catch (...) {
    return std::current_exception();
  }
}

int CreateExclusive(const std::string& _Name) {
  return open(_Name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// Writes all `_Count` bytes unless the file refuses some; adds those written to `_Written`.
// 0, or the errno of the failure.
int WriteAll(int _Fd, const char* _Data, int64_t _Count, int64_t& _Written) {
  int64_t done = 0;
  while (done < _Count) {
    const ssize_t wrote = write(_Fd, _Data + done, static_cast<size_t>(_Count - done));
    if (wrote < 0 && errno == EINTR)
      continue;
    if (wrote <= 0) {
      _Written += done;
      return wrote == 0 ? ENOSPC : errno;
    }
    done += wrote;
  }
  _Written += done;
  return 0;
}

// Makes `_Path` with `_Make` (which returns an errno, 0 for done); a name taken already is made
// at a temporary name in its folder and renamed over it, so that no link there is followed and
// the old file stays whole until it is replaced. 0, or the errno of the failure.
int PlaceAt(const std::string& _Path, const std::function<int(const std::string&)>& _Make) {
  const int made = _Make(_Path);
  if (made != EEXIST)
    return made;
  const std::filesystem::path path(_Path);
  const std::string folder = path.has_parent_path() ? path.parent_path().string() : std::string(".");
  for (int i = 0; i < NameTries; ++i) {
    const std::string temporary = folder + "/." + path.filename().string() + "-" + RandomText();
    const int error = _Make(temporary);
    if (error == EEXIST)
      continue;
    if (error != 0)
      return error;
    if (rename(temporary.c_str(), _Path.c_str()) != 0) {
      const int renameError = errno;
      unlink(temporary.c_str());
      return renameError;
    }
    // A rename between two links of one file leaves both: the name was the spool's already.
    unlink(temporary.c_str());
    return 0;
  }
  return EEXIST;
}

// The name a spool file has: "stdin-", the pid, a dash, the random text and ".txt".
bool IsSpoolName(const std::string& _Name) {
  return _Name.starts_with(SpoolPrefix) && _Name.ends_with(SpoolSuffix) &&
         _Name.size() > SpoolPrefix.size() + SpoolSuffix.size();
}

void RemoveSpoolFile(const std::string& _Filename) {
  unlink(_Filename.c_str());
  unlink(TTextFileIndexer::IndexFilenameOf(_Filename).c_str());
}

// A file system that cannot link the spool file to the name: a copy does instead.
bool LinkNeedsCopy(int _Errno) {
  return _Errno == EXDEV || _Errno == EPERM || _Errno == EOPNOTSUPP || _Errno == EMLINK;
}

} // namespace

/// The spool's reading and copying: one loop that waits in poll for the input or a wake-up, so
/// that Stop never waits for a pipe that stays silent.
class TInputSpool::TSpoolThread : public TNamedThread {
public:
  TSpoolThread(TInputSpool& _Spool, int _Input)
      : TNamedThread(false, "TInputSpool"), FSpool(_Spool), FInput(_Input),
        FBuffer(std::make_unique<char[]>(SpoolPieceBytes)) {}
  ~TSpoolThread() override {
    CloseInput();
    for (const TCopy& copy : FCopies)
      close(copy.Fd);
  }

protected:
  void Execute() override {
    TNamedThread::Execute();
    // A larger pipe takes more of a fast writer's output between two reads: fewer wake-ups for
    // both. Only a wish: the system caps it for users, and other inputs are no pipes.
    fcntl(FInput, F_SETPIPE_SZ, static_cast<int>(SpoolPieceBytes));
    try {
      Spool();
    } catch (...) {
      FSpool.SetError(std::current_exception());
    }
    CloseInput();
    // Also when a failure ended the loop: nothing fills a copy from here on.
    FSpool.Finish();
  }

private:
  bool Stopping() const { return Terminated() || FSpool.FStopping.load(std::memory_order_acquire); }

  void Spool() {
    while (!Stopping()) {
      for (TCopy& copy : FSpool.TakeNewCopies())
        FCopies.push_back(std::move(copy));
      DropFinishedCopies();
      const bool lagging = std::any_of(FCopies.begin(), FCopies.end(),
                                       [this](const TCopy& _Copy) { return _Copy.Copied < FSpool.Bytes(); });
      if (FInput < 0 && !lagging)
        FSpool.Settle();
      pollfd waits[2] = {{FSpool.FWakeFd, POLLIN, 0}, {FInput, POLLIN, 0}};
      if (poll(waits, FInput >= 0 ? 2 : 1, lagging ? 0 : -1) < 0) {
        if (errno == EINTR)
          continue;
        FSpool.SetError(OsErrorOf(errno, _("Cannot wait for the input: %0:s.")));
        return;
      }
      if (waits[0].revents != 0) {
        uint64_t count;
        if (read(FSpool.FWakeFd, &count, sizeof count) < 0) {
          // Nothing to take: another wake-up already was.
        }
        continue;
      }
      if (lagging)
        CatchUp();
      if (FInput >= 0 && waits[1].revents != 0)
        ReadPiece();
    }
  }

  void ReadPiece() {
    const ssize_t got = read(FInput, FBuffer.get(), static_cast<size_t>(SpoolPieceBytes));
    if (got < 0 && (errno == EINTR || errno == EAGAIN))
      return;
    if (got < 0) {
      FSpool.SetError(
          OsErrorOf(errno, _("Cannot read the input any further: %0:s (%1:d bytes read)."), FSpool.Bytes()));
      CloseInput();
      return;
    }
    if (got == 0) {
      FSpool.FEnded.store(true, std::memory_order_release);
      CloseInput();
      return;
    }
    const int64_t before = FSpool.Bytes();
    int64_t written = 0;
    const int error = WriteAll(FSpool.FSpoolFd, FBuffer.get(), got, written);
    FSpool.FBytes.store(before + written, std::memory_order_release);
    for (TCopy& copy : FCopies)
      if (copy.Copied == before)
        WriteCopy(copy, FBuffer.get(), written);
    if (error != 0) {
      FSpool.SetError(OsErrorOf(error, _("Cannot write the input to \"%1:s\": %0:s; it holds the first %2:d bytes."),
                                FSpool.Filename(), before + written));
      CloseInput();
    }
  }

  // A few pieces more for each copy behind the spool file, read back from it: more than one
  // piece of the input comes meanwhile, so that a copy catches up also while the input pours.
  void CatchUp() {
    const int64_t bytes = FSpool.Bytes();
    for (TCopy& copy : FCopies)
      for (int i = 0; i < CatchUpPieces && copy.Fd >= 0 && copy.Copied < bytes && !Stopping(); ++i) {
        const ssize_t got = pread(FSpool.FSpoolFd, FBuffer.get(),
                                  static_cast<size_t>(std::min(SpoolPieceBytes, bytes - copy.Copied)), copy.Copied);
        if (got <= 0)
          FailCopy(copy, got == 0 ? EIO : errno);
        else
          WriteCopy(copy, FBuffer.get(), got);
      }
  }

  void WriteCopy(TCopy& _Copy, const char* _Data, int64_t _Count) {
    if (_Copy.Fd < 0)
      return;
    const int error = WriteAll(_Copy.Fd, _Data, _Count, _Copy.Copied);
    if (error != 0)
      FailCopy(_Copy, error);
  }

  void FailCopy(TCopy& _Copy, int _Errno) {
    FSpool.SetKeepError(OsErrorOf(_Errno, _("Cannot copy the text to \"%1:s\": %0:s; it holds the first %2:d bytes."),
                                  _Copy.Path, _Copy.Copied));
    close(_Copy.Fd);
    _Copy.Fd = -1;
  }

  // Failed copies, and once the input is over, those that have all of it.
  void DropFinishedCopies() {
    const int64_t bytes = FSpool.Bytes();
    std::erase_if(FCopies, [this, bytes](TCopy& _Copy) {
      if (_Copy.Fd >= 0 && (FInput >= 0 || _Copy.Copied < bytes))
        return false;
      if (_Copy.Fd >= 0)
        close(_Copy.Fd);
      return true;
    });
  }

  void CloseInput() noexcept {
    if (FInput < 0)
      return;
    const int input = std::exchange(FInput, -1);
    if (input <= STDERR_FILENO) {
      const int nothing = open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (nothing >= 0) {
        dup2(nothing, input);
        close(nothing);
        return;
      }
    }
    close(input);
  }

  TInputSpool& FSpool;
  int FInput;
  std::unique_ptr<char[]> FBuffer;
  std::vector<TCopy> FCopies;
};

TInputSpool::TInputSpool(int _Fd) {
  if (fcntl(_Fd, F_GETFD) < 0)
    RaiseOsError(os::ErrorFromErrno(errno), _("Cannot read the input: %0:s."));
  MakeCacheFolder();
  const std::string folder = CacheFolder();
  int error = EEXIST;
  for (int i = 0; i < NameTries && error == EEXIST; ++i) {
    FFilename = folder + "/" + std::string(SpoolPrefix) + std::to_string(getpid()) + "-" + RandomText() +
                std::string(SpoolSuffix);
    FSpoolFd = CreateExclusive(FFilename);
    error = FSpoolFd < 0 ? errno : 0;
  }
  if (error != 0)
    RaiseOsError(os::ErrorFromErrno(error), _("Cannot keep the input in the folder \"%1:s\": %0:s."), folder);
  // The lock says that the file is in use: RemoveLeftSpools leaves it. It goes with the last
  // descriptor, whatever ends the program.
  if (flock(FSpoolFd, LOCK_EX | LOCK_NB) != 0 || (FWakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) < 0) {
    error = errno;
    close(FSpoolFd);
    unlink(FFilename.c_str());
    RaiseOsError(os::ErrorFromErrno(error), _("Cannot keep the input in the folder \"%1:s\": %0:s."), folder);
  }
  try {
    FThread = rtl::MakeThread<TSpoolThread>(*this, _Fd);
  } catch (...) {
    close(FWakeFd);
    close(FSpoolFd);
    unlink(FFilename.c_str());
    throw;
  }
}

TInputSpool::~TInputSpool() {
  Stop();
  close(FWakeFd);
  // Removed while still locked, so that RemoveLeftSpools never takes it for a left one.
  RemoveSpoolFile(FFilename);
  close(FSpoolFd);
}

int TInputSpool::RemoveLeftSpools() {
  const std::string folder = CacheFolder();
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error || folder.empty())
    return 0;
  int removed = 0;
  for (const std::filesystem::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (!IsSpoolName(name))
      continue;
    const std::string filename = folder + "/" + name;
    const int fd = open(filename.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
      continue;
    struct stat info {};
    const bool left = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
                      info.st_mtime < time(nullptr) - LeftSpoolSeconds && flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (left) {
      RemoveSpoolFile(filename);
      ++removed;
    }
    close(fd);
  }
  return removed;
}

std::exception_ptr TInputSpool::Error() const {
  const TjxMutex::THold hold(FLock);
  return FError;
}

std::exception_ptr TInputSpool::KeepError() const {
  const TjxMutex::THold hold(FLock);
  return FKeepError;
}

bool TInputSpool::Settled() const {
  const TjxMutex::THold hold(FLock);
  return FSettled;
}

void TInputSpool::WaitSettled() {
  TjxMutex::THold hold(FLock);
  while (!FSettled)
    hold.Wait(FChanged);
}

void TInputSpool::Stop() {
  if (!FThread)
    return;
  FStopping.store(true, std::memory_order_release);
  Wake();
  FThread.reset();
  Finish();
}

void TInputSpool::Finish() {
  {
    const TjxMutex::THold hold(FLock);
    FStopped = true;
    FSettled = true;
    FNewCopies.clear();
  }
  FChanged.notify_all();
}

void TInputSpool::Keep(const std::string& _Path, TKeepWay _Way) {
  if (_Way == TKeepWay::LinkOrCopy) {
    const int error = PlaceAt(
        _Path, [this](const std::string& _Name) { return link(FFilename.c_str(), _Name.c_str()) == 0 ? 0 : errno; });
    if (error == 0)
      return;
    if (!LinkNeedsCopy(error))
      RaiseOsError(os::ErrorFromErrno(error), _("Cannot keep the text at \"%1:s\": %0:s."), _Path);
  }
  {
    const TjxMutex::THold hold(FLock);
    if (FStopped)
      throw rtl::EInvalidOperation(_("The input was stopped: nothing more is copied."));
  }
  TCopy copy;
  copy.Path = _Path;
  const int error = PlaceAt(_Path, [&copy](const std::string& _Name) {
    if (copy.Fd >= 0)
      close(std::exchange(copy.Fd, -1));
    copy.Fd = CreateExclusive(_Name);
    return copy.Fd >= 0 ? 0 : errno;
  });
  if (error != 0) {
    if (copy.Fd >= 0)
      close(copy.Fd);
    RaiseOsError(os::ErrorFromErrno(error), _("Cannot keep the text at \"%1:s\": %0:s."), _Path);
  }
  {
    const TjxMutex::THold hold(FLock);
    FNewCopies.push_back(std::move(copy));
    FSettled = false;
  }
  Wake();
}

void TInputSpool::Wake() noexcept {
  const uint64_t one = 1;
  if (write(FWakeFd, &one, sizeof one) < 0) {
    // The counter is full: the thread has wake-ups enough to look.
  }
}

void TInputSpool::SetError(std::exception_ptr _Error) {
  const TjxMutex::THold hold(FLock);
  if (!FError)
    FError = std::move(_Error);
}

void TInputSpool::SetKeepError(std::exception_ptr _Error) {
  const TjxMutex::THold hold(FLock);
  FKeepError = std::move(_Error);
}

std::vector<TInputSpool::TCopy> TInputSpool::TakeNewCopies() {
  const TjxMutex::THold hold(FLock);
  return std::exchange(FNewCopies, {});
}

void TInputSpool::Settle() {
  {
    const TjxMutex::THold hold(FLock);
    FSettled = FNewCopies.empty();
  }
  FChanged.notify_all();
}
