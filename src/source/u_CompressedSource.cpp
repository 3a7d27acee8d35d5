// The pass over a compressed file, the copy of its output when its checkpoints are too sparse,
// and the readers.
#include "source/u_CompressedSource.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "os/Errors.h"
#include "rtl/Format.h"
#include "u_jxTranslator.h"

namespace {

// The copy leaves free a twentieth of its disk, at least 64 MiB and at most 1 GiB, as the index
// does: the programs writing their logs there still can.
constexpr int64_t MinCacheReserveBytes = int64_t(64) << 20;
constexpr int64_t MaxCacheReserveBytes = int64_t(1) << 30;
// The disk's room is looked at again after this much of the copy.
constexpr int64_t RoomCheckBytes = int64_t(64) << 20;

int OpenCompressed(const std::string& _Filename) {
  const int fd = ::open(_Filename.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // errno is saved before the message is built, since translating and formatting may make calls
    // that overwrite it.
    const int error = errno;
    throw rtl::EOSError(rtl::Format(_("Cannot open \"%s\": %s."), {_Filename, os::ErrnoText(error)}),
                        os::ErrorFromErrno(error));
  }
  return fd;
}

// Closes a descriptor on every path.
class TFd {
public:
  explicit TFd(int _Fd) : FFd(_Fd) {}
  ~TFd() {
    if (FFd >= 0)
      ::close(FFd);
  }
  // Two copies would both close the same descriptor, and by then the number could belong to
  // another file.
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return FFd; }

private:
  int FFd;
};

// A failed query counts as room: a disk that is really full then shows up as a failed write, which
// drops the copy. The reserve for a 10 GiB disk is its twentieth, 512 MiB; for a 100 GiB disk 5
// GiB is cut to 1 GiB, and for a 1 GiB disk about 51 MiB is raised to 64 MiB.
bool HasRoom(int _Fd, int64_t _Bytes) {
  struct statvfs info;
  if (fstatvfs(_Fd, &info) != 0)
    return true;
  const int64_t total = static_cast<int64_t>(info.f_blocks) * static_cast<int64_t>(info.f_frsize);
  const int64_t free = static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
  const int64_t reserve = std::clamp(total / 20, MinCacheReserveBytes, MaxCacheReserveBytes);
  return free - _Bytes >= reserve;
}

// The copy of a pass's output, written under a temporary name and kept only when it is whole.
class TOutputCopy {
public:
  // The copy is optional, so nothing here throws over a file that cannot be made: FFd stays or
  // becomes -1, Write then does nothing and Keep returns an empty name.
  TOutputCopy(const std::string& _Folder, const std::string& _Filename) {
    const std::string base = _Filename.substr(_Filename.find_last_of('/') + 1);
    // The hash is of the full path, so files of the same name in different folders normally get
    // different copies.
    FName = _Folder + "/" + base + "-" + std::to_string(std::hash<std::string>()(_Filename)) + ".Decompressed";
    FTemporary = FName + ".XXXXXX";
    FFd = mkstemp(FTemporary.data());
    if (FFd >= 0 && (fchmod(FFd, 0600) != 0 || !HasRoom(FFd, RoomCheckBytes)))
      Drop();
  }
  ~TOutputCopy() { Drop(); }
  TOutputCopy(const TOutputCopy&) = delete;
  TOutputCopy& operator=(const TOutputCopy&) = delete;
  void Write(const char* _Bytes, int64_t _Count) {
    if (FFd < 0)
      return;
    // Pieces vary in size, so the check looks for a 64 MiB boundary being crossed, not for an
    // exact multiple. With 10 KiB missing to 64 MiB, a 64 KiB piece takes the quotient from 0 to 1
    // and the room is looked at before it is written.
    if (FWritten / RoomCheckBytes != (FWritten + _Count) / RoomCheckBytes && !HasRoom(FFd, RoomCheckBytes)) {
      Drop();
      return;
    }
    int64_t done = 0;
    while (done < _Count) {
      const ssize_t count = ::write(FFd, _Bytes + done, static_cast<size_t>(_Count - done));
      if (count < 0 && errno == EINTR)
        continue;
      if (count <= 0) {
        Drop();
        return;
      }
      done += count;
    }
    FWritten += _Count;
  }
  // The copy's name once it is whole under it; empty when it was given up.
  std::string Keep() {
    // The order matters: close can still report a write that failed late, and only after it
    // succeeds does the rename put the copy under its final name. The temporary file is in the
    // same folder, so the rename stays within one file system.
    if (FFd < 0 || ::close(FFd) != 0 || ::rename(FTemporary.c_str(), FName.c_str()) != 0) {
      FFd = -1;
      ::unlink(FTemporary.c_str());
      return {};
    }
    // With FFd at -1 the destructor's Drop does nothing.
    FFd = -1;
    return FName;
  }

private:
  void Drop() {
    if (FFd < 0)
      return;
    ::close(FFd);
    ::unlink(FTemporary.c_str());
    FFd = -1;
  }
  std::string FName;
  std::string FTemporary;
  int FFd = -1;
  int64_t FWritten = 0;
};

} // namespace

int64_t MaxCheckpointGapBytesOf(TSourceFormat _Format) {
  return _Format == TSourceFormat::sfXz ? int64_t(8) << 20 : int64_t(64) << 20;
}

TSourcePass::TSourcePass(std::string _Filename, std::string _CacheFolder, int64_t _MaxGapBytes)
    : FFilename(std::move(_Filename)), FCacheFolder(std::move(_CacheFolder)), FMaxGapBytes(_MaxGapBytes) {}

std::shared_ptr<const TSourceIndex> TSourcePass::Run(const TSourcePieceCall& _Piece, const std::atomic<bool>& _Abort) {
  const TFd fd(OpenCompressed(FFilename));
  auto index = std::make_shared<TSourceIndex>();
  index->Format = SourceFormatOfFile(FFilename);
  if (index->Format == TSourceFormat::sfPlain)
    throw rtl::EInvalidOperation(rtl::Format(_("\"%s\" is not compressed."), {FFilename}));
  if (!CompressedFileStamp(fd.Get(), index->CompressedBytes, index->ModifiedNs)) {
    const int error = errno;
    throw rtl::EOSError(rtl::Format(_("Cannot look at \"%s\": %s."), {FFilename, os::ErrnoText(error)}),
                        os::ErrorFromErrno(error));
  }
  // The sink appends to the index while Decode runs, so checkpoints arrive in output order.
  std::unique_ptr<TSourceDecoder> decoder =
      NewSourceDecoder(index->Format, fd.Get(), index->CompressedBytes,
                       [&](TSourceCheckpoint&& _Checkpoint) { index->Checkpoints.push_back(std::move(_Checkpoint)); });
  const TSourceIndex empty;
  decoder->Start(empty, 0);
  // Asked only after Start, which is where the xz decoder reads its block list and the zstd
  // decoder its first frame's header. A negative answer means unknown, and then a copy is begun in
  // case it is needed.
  const int64_t knownGap = decoder->KnownLargestGap();
  const int64_t maxGap = FMaxGapBytes >= 0 ? FMaxGapBytes : MaxCheckpointGapBytesOf(index->Format);
  std::unique_ptr<TOutputCopy> copy;
  if (!FCacheFolder.empty() && (knownGap < 0 || knownGap > maxGap))
    copy = std::make_unique<TOutputCopy>(FCacheFolder, FFilename);
  std::string piece(static_cast<size_t>(SourcePieceBytes), '\0');
  int64_t offset = 0;
  while (true) {
    if (_Abort.load(std::memory_order_relaxed))
      rtl::Abort();
    const int64_t count = decoder->Decode(piece.data(), SourcePieceBytes);
    FCompressedRead.store(decoder->InputOffset(), std::memory_order_relaxed);
    if (count == 0)
      break;
    if (copy)
      copy->Write(piece.data(), count);
    _Piece(piece.data(), count, offset);
    offset += count;
  }
  // A decoder may stop before the file's end, as gzip does at bytes that start no other member;
  // progress still finishes at the full size.
  FCompressedRead.store(index->CompressedBytes, std::memory_order_relaxed);
  index->OutputBytes = offset;
  // The decoders take an index without checkpoints as the order to begin a pass, so a finished
  // index must hold at least one.
  if (index->Checkpoints.empty()) {
    TSourceCheckpoint start;
    index->Checkpoints.push_back(start);
  }
  // The gap measured over the whole pass decides, not the earlier estimate. A copy that is not
  // kept, also after an exception, is deleted by its destructor.
  if (copy && index->LargestGap() > maxGap)
    index->CacheFile = copy->Keep();
  return index;
}

std::shared_ptr<const TSourceIndex> LoadSourceCheckpoints(const std::string& _Filename,
                                                          const std::string& _CheckpointFile) {
  const int fd = ::open(_Filename.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return nullptr;
  const TFd owned(fd);
  int64_t bytes = 0;
  int64_t modifiedNs = 0;
  const TSourceFormat format = SourceFormatOfFile(_Filename);
  auto index = std::make_shared<TSourceIndex>();
  if (format == TSourceFormat::sfPlain || !CompressedFileStamp(fd, bytes, modifiedNs) ||
      !LoadSourceIndex(_CheckpointFile, format, bytes, modifiedNs, *index))
    return nullptr;
  // The copy is used only if it is a regular file of this user, closed to group and others (0600
  // passes, 0640 does not) and exactly as long as the output. lstat sees a symbolic link as
  // itself, so a link is refused.
  struct stat info;
  if (!index->CacheFile.empty() &&
      (lstat(index->CacheFile.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid() ||
       (info.st_mode & 077) != 0 || info.st_size != index->OutputBytes))
    index->CacheFile.clear();
  return index;
}

TSourceReader::TSourceReader(const std::string& _Filename, std::shared_ptr<const TSourceIndex> _Index)
    : FIndex(std::move(_Index)), FFd(OpenCompressed(_Filename)) {
  if (!FIndex->CacheFile.empty())
    FCacheFd = ::open(FIndex->CacheFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  // A cache file that cannot be opened is no error: the reader decompresses instead. FDecoder
  // exists only in that case, and its null sink keeps it from making checkpoints.
  if (FCacheFd < 0)
    FDecoder = NewSourceDecoder(FIndex->Format, FFd, FIndex->CompressedBytes, nullptr);
}

TSourceReader::~TSourceReader() {
  if (FCacheFd >= 0)
    ::close(FCacheFd);
  ::close(FFd);
}

void TSourceReader::Restart(int64_t _Checkpoint) {
  // If Start throws, the position stays -1 and the next read starts again.
  FPosition = -1;
  ++FRestarts;
  FDecoder->Start(*FIndex, _Checkpoint);
  FPosition = FIndex->Checkpoints[static_cast<size_t>(_Checkpoint)].Out;
}

int64_t TSourceReader::Read(int64_t _Offset, char* _Buffer, int64_t _Count) {
  // With 1000 bytes of output, a read of 300 at 900 is cut to 100; at or past the end the count is
  // zero or negative and nothing is read.
  const int64_t count = std::min(_Count, FIndex->OutputBytes - _Offset);
  if (_Offset < 0 || count <= 0)
    return 0;
  int64_t done = 0;
  if (FCacheFd >= 0) {
    while (done < count) {
      const ssize_t got = ::pread(FCacheFd, _Buffer + done, static_cast<size_t>(count - done), _Offset + done);
      if (got < 0 && errno == EINTR)
        continue;
      if (got < 0)
        throw rtl::EReadError(rtl::Format(_("Cannot read \"%s\": %s"), {FIndex->CacheFile, std::strerror(errno)}));
      if (got == 0)
        break;
      done += got;
    }
    return done;
  }
  const int64_t checkpoint = FIndex->CheckpointAt(_Offset);
  // With checkpoints at 0, 4 and 8 MiB and the decoder at 5 MiB, a read at 7 MiB decodes on, one
  // at 9 MiB restarts at 8 MiB, and one at 4.5 MiB goes back to 4 MiB.
  if (FPosition < 0 || _Offset < FPosition || FIndex->Checkpoints[static_cast<size_t>(checkpoint)].Out > FPosition)
    Restart(checkpoint);
  try {
    if (FScratch.empty())
      FScratch.resize(static_cast<size_t>(SourcePieceBytes));
    // Each skip asks for no more than is left before _Offset, so the decoder cannot overshoot it:
    // from 100000 to 200000 it asks for 65536 bytes and, if it gets them all, then for 34464.
    while (FPosition < _Offset) {
      const int64_t skipped =
          FDecoder->Decode(FScratch.data(), std::min<int64_t>(SourcePieceBytes, _Offset - FPosition));
      if (skipped == 0)
        return 0;
      FPosition += skipped;
    }
    while (done < count) {
      const int64_t got = FDecoder->Decode(_Buffer + done, count - done);
      if (got == 0)
        break;
      done += got;
      FPosition += got;
    }
  } catch (...) {
    // After an exception the decoder's state no longer matches a known position, so the next read
    // must go through Restart.
    FPosition = -1;
    throw;
  }
  return done;
}
