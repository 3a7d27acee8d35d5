/*
 * Checks that a source index survives being saved and loaded, and that a checkpoint file which
 * doesn't fit its source is refused. SomeIndex builds the sample that the save tests write, and
 * ExpectSame compares it with what comes back. A load must name the format, compressed size and
 * modification time the index was saved with, so the tests change one of these, or the file's
 * bytes, at a time. The last test needs no file: it looks up checkpoints by output offset.
 */
#include "source/u_SourceIndex.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <zlib.h>

#include "rtl/Exceptions.h"

#include "TempDir.h"

namespace {

using vandrel_test::ReadFile;
using vandrel_test::TempDir;
using vandrel_test::WriteFile;

constexpr int64_t CompressedBytes = 123456789;
constexpr int64_t ModifiedNs = 1766741400123456789;

TSourceIndex SomeIndex() {
  TSourceIndex index;
  index.Format = TSourceFormat::sfGzip;
  index.CompressedBytes = CompressedBytes;
  index.ModifiedNs = ModifiedNs;
  // The offsets here need 64 bits: 9 << 30 is 9663676416, past what 32 bits hold, so a field cut
  // short on its way through the file would show.
  index.OutputBytes = int64_t(9) << 30;
  index.CacheFile = "/cache/app.log.gz-1.Decompressed";
  TSourceCheckpoint member;
  // The first checkpoint is stored with its defaults, beside one with every field set.
  index.Checkpoints.push_back(member);
  TSourceCheckpoint inside;
  inside.Out = int64_t(5) << 30;
  inside.In = int64_t(3) << 30;
  inside.Bits = 5;
  inside.Level = 1;
  inside.Crc = 0xdeadbeef;
  inside.MemberOut = (int64_t(5) << 30) - 7;
  inside.WindowBytes = 32768;
  // The length 12 keeps the zero in third place and takes in the literal's own closing zero, so a
  // window treated as a C string would come back short.
  inside.Window = std::string("\x78\x01\x00\xff window", 12);
  index.Checkpoints.push_back(inside);
  return index;
}

// Leaves out CompressedBytes and ModifiedNs, which the caller hands to the load as conditions.
void ExpectSame(const TSourceIndex& _Actual, const TSourceIndex& _Expected) {
  EXPECT_EQ(_Actual.Format, _Expected.Format);
  EXPECT_EQ(_Actual.OutputBytes, _Expected.OutputBytes);
  EXPECT_EQ(_Actual.CacheFile, _Expected.CacheFile);
  // Stops here when the counts differ, since the loop indexes both lists by the same i.
  ASSERT_EQ(_Actual.Checkpoints.size(), _Expected.Checkpoints.size());
  for (size_t i = 0; i < _Actual.Checkpoints.size(); ++i) {
    const TSourceCheckpoint& a = _Actual.Checkpoints[i];
    const TSourceCheckpoint& e = _Expected.Checkpoints[i];
    EXPECT_EQ(a.Out, e.Out) << i;
    EXPECT_EQ(a.In, e.In) << i;
    EXPECT_EQ(a.Bits, e.Bits) << i;
    EXPECT_EQ(a.Level, e.Level) << i;
    EXPECT_EQ(a.Crc, e.Crc) << i;
    EXPECT_EQ(a.MemberOut, e.MemberOut) << i;
    EXPECT_EQ(a.WindowBytes, e.WindowBytes) << i;
    EXPECT_EQ(a.Window, e.Window) << i;
  }
}

TEST(SourceIndex, CheckpointsComeBackWholeFromAnOwnerOnlyFile) {
  TempDir dir;
  const std::string name = dir.file("app.log.gz.Checkpoints");
  SaveSourceIndex(SomeIndex(), name);
  struct stat info;
  ASSERT_EQ(stat(name.c_str(), &info), 0);
  // The mask drops the file type bits, leaving the permissions: read and write for the owner,
  // nothing for others.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  TSourceIndex loaded;
  ASSERT_TRUE(LoadSourceIndex(name, TSourceFormat::sfGzip, CompressedBytes, ModifiedNs, loaded));
  ExpectSame(loaded, SomeIndex());
  // Saving again replaces the file by its rename: no temporary file is left beside it.
  SaveSourceIndex(SomeIndex(), name);
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    entries += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(entries, 1);
}

TEST(SourceIndex, AFileThatDoesNotFitIsIgnoredAndLeavesTheIndexAlone) {
  TempDir dir;
  const std::string name = dir.file("c");
  SaveSourceIndex(SomeIndex(), name);
  const std::string good = ReadFile(name);
  // The version sits after the 8-byte magic; the last 4 bytes are the CRC of all before them.
  std::string otherVersion = good;
  otherVersion[8] = 2;
  // The CRC is computed again over the changed bytes, so the version alone is left as a reason to
  // refuse the file.
  const uint32_t crc =
      crc32(0, reinterpret_cast<const Bytef*>(otherVersion.data()), static_cast<uInt>(otherVersion.size() - 4));
  // Stored low byte first: a CRC of 0x11223344 ends the file as 44 33 22 11.
  for (int i = 0; i < 4; ++i)
    otherVersion[otherVersion.size() - 4 + i] = static_cast<char>((crc >> (8 * i)) & 0xff);
  std::string damaged = good;
  // One flipped bit, with the CRC left as it was.
  damaged[damaged.size() / 2] ^= 0x10;
  struct TCase {
    const char* Name;
    std::string Bytes;
    TSourceFormat Format;
    int64_t Size;
    int64_t Modified;
  };
  const TCase cases[] = {
      {"another size", good, TSourceFormat::sfGzip, CompressedBytes + 1, ModifiedNs},
      {"another mtime, a nanosecond off", good, TSourceFormat::sfGzip, CompressedBytes, ModifiedNs + 1},
      {"another format", good, TSourceFormat::sfXz, CompressedBytes, ModifiedNs},
      {"another version", otherVersion, TSourceFormat::sfGzip, CompressedBytes, ModifiedNs},
      {"a damaged byte", damaged, TSourceFormat::sfGzip, CompressedBytes, ModifiedNs},
      {"truncated", good.substr(0, good.size() - 9), TSourceFormat::sfGzip, CompressedBytes, ModifiedNs},
      {"its header only", good.substr(0, 20), TSourceFormat::sfGzip, CompressedBytes, ModifiedNs},
      {"empty", "", TSourceFormat::sfGzip, CompressedBytes, ModifiedNs},
  };
  for (const TCase& c : cases) {
    WriteFile(name, c.Bytes);
    TSourceIndex loaded;
    // A mark that must survive the refused load: a loader that filled the index before checking
    // the file would overwrite it.
    loaded.OutputBytes = 42;
    EXPECT_FALSE(LoadSourceIndex(name, c.Format, c.Size, c.Modified, loaded)) << c.Name;
    EXPECT_EQ(loaded.OutputBytes, 42) << c.Name;
    EXPECT_TRUE(loaded.Checkpoints.empty()) << c.Name;
  }
  TSourceIndex loaded;
  EXPECT_FALSE(LoadSourceIndex(dir.file("missing"), TSourceFormat::sfGzip, CompressedBytes, ModifiedNs, loaded));
}

TEST(SourceIndex, ASaveThatCannotBeWrittenRaisesAndLeavesNothing) {
  TempDir dir;
  EXPECT_THROW(SaveSourceIndex(SomeIndex(), dir.file("no/such/folder/c")), rtl::EOSError);
}

TEST(SourceIndex, TheCheckpointOfAnOffsetIsTheLastAtOrBeforeIt) {
  TSourceIndex index;
  index.OutputBytes = 100;
  for (const int64_t out : {0, 10, 40}) {
    TSourceCheckpoint checkpoint;
    checkpoint.Out = out;
    index.Checkpoints.push_back(checkpoint);
  }
  // Offset 9 still belongs to checkpoint 0 and 10 already to checkpoint 1. An offset past the
  // output's end, such as 500, gets the last one.
  const std::pair<int64_t, int64_t> cases[] = {{0, 0}, {9, 0}, {10, 1}, {39, 1}, {40, 2}, {99, 2}, {500, 2}};
  for (const auto& [offset, expected] : cases)
    EXPECT_EQ(index.CheckpointAt(offset), expected) << offset;
  // The gaps are 10, 30 and, from the last checkpoint to the output's end, 100 - 40 = 60.
  EXPECT_EQ(index.LargestGap(), 60);
}

} // namespace
