// The compression of a file, by its magic bytes.
#include "source/u_SourceFormat.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Tells a compression format from a file's first bytes. SourceFormatOfFile reads up to
// SourceMagicBytes of them and passes them with the count really read to SourceFormatOf, which
// tries one magic after another. A file that cannot be opened, or a head that matches none, ends
// as sfPlain.
bool StartsWith(const char* _Head, int64_t _Count, const char* _Magic, int64_t _MagicBytes) {
  return _Count >= _MagicBytes && std::memcmp(_Head, _Magic, static_cast<size_t>(_MagicBytes)) == 0;
}

} // namespace

TSourceFormat SourceFormatOf(const char* _Head, int64_t _Count) {
  if (StartsWith(_Head, _Count, "\x1f\x8b", 2))
    return TSourceFormat::sfGzip;
  // The byte after "BZh" must be a digit from 1 to 9, so a text that begins "BZhello" stays plain.
  if (StartsWith(_Head, _Count, "BZh", 3) && _Count >= 4 && _Head[3] >= '1' && _Head[3] <= '9')
    return TSourceFormat::sfBzip2;
  // The literal is split because "7" is a hex digit and would be taken into the \xfd escape.
  if (StartsWith(_Head, _Count,
                 "\xfd"
                 "7zXZ\0",
                 6))
    return TSourceFormat::sfXz;
  if (StartsWith(_Head, _Count, "\x28\xb5\x2f\xfd", 4))
    return TSourceFormat::sfZstd;
  // A skippable frame may come first: magic 0x184D2A50 .. 0x184D2A5F, little-endian.
  if (_Count >= 4 && (static_cast<unsigned char>(_Head[0]) & 0xf0) == 0x50 &&
      StartsWith(_Head + 1, _Count - 1, "\x2a\x4d\x18", 3))
    return TSourceFormat::sfZstd;
  return TSourceFormat::sfPlain;
}

TSourceFormat SourceFormatOfFile(const std::string& _Filename) {
  const int fd = ::open(_Filename.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return TSourceFormat::sfPlain;
  char head[SourceMagicBytes];
  int64_t count = 0;
  // pread may return fewer bytes than asked, so this goes on until the head is full, the file ends
  // or a read fails; a 3-byte file gives count 3.
  while (count < SourceMagicBytes) {
    const ssize_t got = ::pread(fd, head + count, static_cast<size_t>(SourceMagicBytes - count), count);
    if (got <= 0)
      break;
    count += got;
  }
  ::close(fd);
  return SourceFormatOf(head, count);
}

const char* SourceFormatName(TSourceFormat _Format) {
  switch (_Format) {
  case TSourceFormat::sfGzip:
    return "gzip";
  case TSourceFormat::sfBzip2:
    return "bzip2";
  case TSourceFormat::sfXz:
    return "xz";
  case TSourceFormat::sfZstd:
    return "zstd";
  case TSourceFormat::sfPlain:
    break;
  }
  return "plain";
}
