// The checkpoints of a compressed file and their file: a header that ties them to one version of
// the compressed file, the checkpoints, and a CRC-32 of all that before it.
#include "source/u_SourceIndex.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "os/Errors.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "u_jxTranslator.h"

namespace {

// Turns a TSourceIndex into bytes and back, and finds the checkpoint for an offset.
// SaveSourceIndex writes what Encoded builds; LoadSourceIndex reads a file and gives it to
// Decoded, which checks the checksum first and then takes the fields through TFieldReader. Encoded
// and Decoded must keep the same fields in the same order and widths, and a change of layout needs
// a new FileVersion, since Decoded refuses other versions.
constexpr char FileMagic[8] = {'V', 'D', 'R', 'L', 'C', 'K', 'P', 'T'};
constexpr uint32_t FileVersion = 1;
// A window is at most 32 KiB inflated; a damaged count must not make the reader allocate much.
constexpr int32_t MaxWindowBytes = 32768;
constexpr int64_t MaxCacheNameBytes = 4096;

// Appends the low _Bytes bytes of _Value, lowest first on any machine: 0x0102 in 4 bytes becomes
// 02 01 00 00.
void PutInt(std::string& _Out, uint64_t _Value, int _Bytes) {
  for (int i = 0; i < _Bytes; ++i)
    _Out.push_back(static_cast<char>((_Value >> (8 * i)) & 0xff));
}

// Reads little-endian numbers off a buffer; once it runs past the end it stays failed.
class TFieldReader {
public:
  // Keeps a reference to _Bytes, so the string must outlive the reader; _End may lie before the
  // string's end.
  TFieldReader(const std::string& _Bytes, size_t _End) : FBytes(_Bytes), FEnd(_End) {}
  bool Ok() const { return FOk; }
  uint64_t Int(int _Bytes) {
    if (!Take(_Bytes))
      return 0;
    uint64_t value = 0;
    for (int i = 0; i < _Bytes; ++i)
      value |= uint64_t(static_cast<unsigned char>(FBytes[FPos - _Bytes + i])) << (8 * i);
    return value;
  }
  int64_t Signed() { return static_cast<int64_t>(Int(8)); }
  std::string Bytes(int64_t _Count) {
    if (_Count < 0 || !Take(_Count))
      return {};
    return FBytes.substr(FPos - _Count, static_cast<size_t>(_Count));
  }
  bool AtEnd() const { return FPos == FEnd; }

private:
  bool Take(int64_t _Count) {
    // Compares with what is left instead of adding to FPos, so a huge count cannot overflow. After
    // a failure later reads give 0 or an empty string, so a caller can read several fields and ask
    // Ok once.
    if (!FOk || _Count > static_cast<int64_t>(FEnd - FPos)) {
      FOk = false;
      return false;
    }
    FPos += static_cast<size_t>(_Count);
    return true;
  }
  const std::string& FBytes;
  size_t FEnd;
  size_t FPos = 0;
  bool FOk = true;
};

std::string Encoded(const TSourceIndex& _Index) {
  std::string out(FileMagic, sizeof FileMagic);
  PutInt(out, FileVersion, 4);
  PutInt(out, static_cast<uint32_t>(_Index.Format), 4);
  PutInt(out, static_cast<uint64_t>(_Index.CompressedBytes), 8);
  PutInt(out, static_cast<uint64_t>(_Index.ModifiedNs), 8);
  PutInt(out, static_cast<uint64_t>(_Index.OutputBytes), 8);
  PutInt(out, _Index.CacheFile.size(), 4);
  out += _Index.CacheFile;
  PutInt(out, _Index.Checkpoints.size(), 8);
  for (const TSourceCheckpoint& checkpoint : _Index.Checkpoints) {
    PutInt(out, static_cast<uint64_t>(checkpoint.Out), 8);
    PutInt(out, static_cast<uint64_t>(checkpoint.In), 8);
    PutInt(out, static_cast<uint32_t>(checkpoint.Bits), 4);
    PutInt(out, static_cast<uint32_t>(checkpoint.Level), 4);
    PutInt(out, checkpoint.Crc, 4);
    PutInt(out, static_cast<uint64_t>(checkpoint.MemberOut), 8);
    PutInt(out, static_cast<uint32_t>(checkpoint.WindowBytes), 4);
    PutInt(out, checkpoint.Window.size(), 4);
    out += checkpoint.Window;
  }
  PutInt(out, crc32(0, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(out.size())), 4);
  return out;
}

bool Decoded(const std::string& _Bytes, TSourceIndex& _Index) {
  // The size test also keeps the subtraction for body from wrapping around on an empty or very
  // short file.
  if (_Bytes.size() < sizeof FileMagic + 4 || std::memcmp(_Bytes.data(), FileMagic, sizeof FileMagic) != 0)
    return false;
  const size_t body = _Bytes.size() - 4;
  TFieldReader tail(_Bytes, _Bytes.size());
  tail.Bytes(static_cast<int64_t>(body));
  const uint32_t storedCrc = static_cast<uint32_t>(tail.Int(4));
  if (crc32(0, reinterpret_cast<const Bytef*>(_Bytes.data()), static_cast<uInt>(body)) != storedCrc)
    return false;
  // This reader ends at body, so a field that would run into the checksum fails, and AtEnd holds
  // only when the fields fill the body exactly.
  TFieldReader in(_Bytes, body);
  in.Bytes(sizeof FileMagic);
  if (in.Int(4) != FileVersion)
    return false;
  _Index.Format = static_cast<TSourceFormat>(in.Int(4));
  _Index.CompressedBytes = in.Signed();
  _Index.ModifiedNs = in.Signed();
  _Index.OutputBytes = in.Signed();
  const int64_t nameBytes = static_cast<int64_t>(in.Int(4));
  if (nameBytes > MaxCacheNameBytes)
    return false;
  _Index.CacheFile = in.Bytes(nameBytes);
  const uint64_t count = in.Int(8);
  // Each checkpoint takes at least 44 bytes: a count beyond what the file holds is damage.
  if (!in.Ok() || count > body / 44)
    return false;
  // The count is bounded by now, which keeps the allocation in proportion to the file: a body of
  // 4400 bytes allows at most 100 checkpoints.
  _Index.Checkpoints.resize(static_cast<size_t>(count));
  int64_t lastOut = 0;
  for (TSourceCheckpoint& checkpoint : _Index.Checkpoints) {
    checkpoint.Out = in.Signed();
    checkpoint.In = in.Signed();
    checkpoint.Bits = static_cast<int32_t>(in.Int(4));
    checkpoint.Level = static_cast<int32_t>(in.Int(4));
    checkpoint.Crc = static_cast<uint32_t>(in.Int(4));
    checkpoint.MemberOut = in.Signed();
    checkpoint.WindowBytes = static_cast<int32_t>(in.Int(4));
    checkpoint.Window = in.Bytes(static_cast<int64_t>(in.Int(4)));
    // Out may repeat but not go back, and as lastOut starts at 0 it cannot be negative.
    // CheckpointAt's binary search needs this order, and the limit of OutputBytes keeps
    // LargestGap's last distance from being negative.
    if (!in.Ok() || checkpoint.Out < lastOut || checkpoint.Out > _Index.OutputBytes || checkpoint.In < 0 ||
        checkpoint.WindowBytes < 0 || checkpoint.WindowBytes > MaxWindowBytes)
      return false;
    lastOut = checkpoint.Out;
  }
  return in.Ok() && in.AtEnd() && !_Index.Checkpoints.empty() && _Index.Checkpoints.front().Out == 0;
}

[[noreturn]] void RaiseWriteError(const std::string& _Filename, int _Errno) {
  throw rtl::EOSError(rtl::Format(_("Cannot write the checkpoints \"%s\": %s."), {_Filename, os::ErrnoText(_Errno)}),
                      os::ErrorFromErrno(_Errno));
}

} // namespace

// upper_bound finds the first checkpoint beyond _Offset, and the one before it is the answer. With
// Out at 0, 100 and 250, offsets 100 and 249 give 1, and 250 gives 2. An empty list also gives 0,
// which is then no valid index.
int64_t TSourceIndex::CheckpointAt(int64_t _Offset) const {
  const auto after =
      std::upper_bound(Checkpoints.begin(), Checkpoints.end(), _Offset,
                       [](int64_t _Value, const TSourceCheckpoint& _Item) { return _Value < _Item.Out; });
  return after == Checkpoints.begin() ? 0 : (after - Checkpoints.begin()) - 1;
}

// With Out at 0, 100 and 250 and OutputBytes 300 the distances are 100, 150 and 50, so the result
// is 150; without checkpoints it is 0.
int64_t TSourceIndex::LargestGap() const {
  int64_t largest = 0;
  for (size_t i = 0; i < Checkpoints.size(); ++i) {
    const int64_t end = i + 1 < Checkpoints.size() ? Checkpoints[i + 1].Out : OutputBytes;
    largest = std::max(largest, end - Checkpoints[i].Out);
  }
  return largest;
}

bool CompressedFileStamp(int _Fd, int64_t& _Bytes, int64_t& _ModifiedNs) {
  struct stat info;
  if (fstat(_Fd, &info) != 0)
    return false;
  _Bytes = info.st_size;
  _ModifiedNs = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return true;
}

void SaveSourceIndex(const TSourceIndex& _Index, const std::string& _Filename) {
  const std::string bytes = Encoded(_Index);
  std::string temporary = _Filename + ".XXXXXX";
  // mkstemp replaces the X's in temporary itself, so the rename and unlink below use the name
  // really made.
  const int fd = mkstemp(temporary.data());
  if (fd < 0)
    RaiseWriteError(_Filename, errno);
  int64_t written = 0;
  int error = fchmod(fd, 0600) == 0 ? 0 : errno;
  // write may take only part of the bytes or be interrupted by a signal, so the loop goes on from
  // written; other errors end it.
  while (error == 0 && written < static_cast<int64_t>(bytes.size())) {
    const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - static_cast<size_t>(written));
    if (count < 0 && errno != EINTR)
      error = errno;
    else if (count > 0)
      written += count;
  }
  // close can report a write that failed late, so it is checked before the rename; an earlier
  // error is kept as the cause.
  if (::close(fd) != 0 && error == 0)
    error = errno;
  if (error == 0 && ::rename(temporary.c_str(), _Filename.c_str()) != 0)
    error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    RaiseWriteError(_Filename, error);
  }
}

bool LoadSourceIndex(const std::string& _Filename, TSourceFormat _Format, int64_t _CompressedBytes, int64_t _ModifiedNs,
                     TSourceIndex& _Index) {
  const int fd = ::open(_Filename.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0)
    return false;
  struct stat info;
  std::string bytes;
  // The file is small (a few MB a GB of output); one that claims more than 1 GiB is not ours.
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size < (int64_t(1) << 30)) {
    bytes.resize(static_cast<size_t>(info.st_size));
    int64_t got = 0;
    while (got < info.st_size) {
      const ssize_t count = ::pread(fd, bytes.data() + got, static_cast<size_t>(info.st_size - got), got);
      if (count <= 0)
        break;
      got += count;
    }
    bytes.resize(static_cast<size_t>(got));
  }
  ::close(fd);
  // Decoded fills fields before it has checked them all, so it works on a local index that
  // replaces _Index only once everything matches. A file that could not be read leaves bytes
  // empty, which Decoded refuses.
  TSourceIndex index;
  if (!Decoded(bytes, index) || index.Format != _Format || index.CompressedBytes != _CompressedBytes ||
      index.ModifiedNs != _ModifiedNs)
    return false;
  _Index = std::move(index);
  return true;
}
