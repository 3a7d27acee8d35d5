/*
 * Checks reading of compressed logs in gzip, bzip2, xz and zstd against plain text generated in
 * memory. Each fixture is packed with the format's own library and records where its units start,
 * both in the output and in the compressed bytes. RunPass then decompresses a written file once,
 * collecting the output and the index of checkpoints, and a TSourceReader uses that index to read
 * at any offset. Further tests save and reload the index, use a cached plain copy, damage the
 * bytes at known places, abort a pass and read from two threads. Expected offsets come from the
 * recorded unit starts, so changing a fixture's part sizes moves the checkpoints the tests look
 * for.
 */
#include "source/u_CompressedSource.h"

#include <algorithm>
#include <atomic>
#include <bzlib.h>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <lzma.h>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <zlib.h>
#include <zstd.h>

#include "TempDir.h"

namespace {

using vandrel_test::ReadFile;
using vandrel_test::TempDir;
using vandrel_test::WriteFile;

// Kept at 64 bits so that products such as 64 * MiB need no casts when compared with file offsets.
constexpr int64_t MiB = int64_t(1) << 20;

// Log lines that compress about as real ones do, the same for every run.
std::string LogText(int64_t _Bytes, uint32_t _Seed) {
  std::string text;
  // The loop may overshoot by part of a line, and a line is shorter than 200 characters, so the
  // text never has to be reallocated.
  text.reserve(static_cast<size_t>(_Bytes + 200));
  std::mt19937 random(_Seed);
  const char* levels[] = {"INFO", "WARN", "DEBUG", "ERROR"};
  char line[200];
  while (static_cast<int64_t>(text.size()) < _Bytes) {
    // One draw feeds several fields through different shifts. The remainder by 4 keeps the index
    // within the four levels.
    const unsigned value = static_cast<unsigned>(random());
    const int count = std::snprintf(
        line, sizeof line, "2026-12-26 09:%02u:%02u.%03u %s [worker-%u] request %u took %u ms\n", value % 60,
        (value >> 6) % 60, (value >> 12) % 1000, levels[(value >> 22) % 4], (value >> 24) % 16,
        static_cast<unsigned>(random() % 100000), static_cast<unsigned>(random() % 5000));
    text.append(line, static_cast<size_t>(count));
  }
  // Usually cuts the last line in the middle. The exact length matters more, as tests expect
  // checkpoints at sums of the part sizes, such as 4 MiB.
  text.resize(static_cast<size_t>(_Bytes));
  return text;
}

// A compressed file made of units (gzip members, bzip2 streams, xz blocks, zstd frames), with
// where each starts in the output and in the compressed bytes.
struct TFixture {
  std::string Name;
  std::string Plain;
  std::string Compressed;
  // Runs in parallel with UnitIn: entry i of both belongs to unit i. For gzip parts of 4 MiB, 5
  // MiB, 100000 bytes and 2 MiB, UnitOut holds 0, 4 MiB, 9 MiB and 9 MiB + 100000.
  std::vector<int64_t> UnitOut;
  std::vector<int64_t> UnitIn;
};

// The sizes are noted before anything is appended, which makes them the start of the new unit.
// Appending first would record its end.
void AddUnit(TFixture& _Fixture, const std::string& _Part, const std::string& _Packed) {
  _Fixture.UnitOut.push_back(static_cast<int64_t>(_Fixture.Plain.size()));
  _Fixture.UnitIn.push_back(static_cast<int64_t>(_Fixture.Compressed.size()));
  _Fixture.Plain += _Part;
  _Fixture.Compressed += _Packed;
}

// The seed comes from the number of parts made so far, giving 7, 8, 9 and so on. The parts
// therefore differ, and a read from the wrong unit can't match by chance.
std::vector<std::string> Parts(const std::vector<int64_t>& _Sizes) {
  std::vector<std::string> parts;
  for (const int64_t size : _Sizes)
    parts.push_back(LogText(size, static_cast<uint32_t>(parts.size() + 7)));
  return parts;
}

// Packs one part as a complete gzip member in a single deflate call. With the full header it also
// carries a name, a comment, an extra field and a header CRC, which a decoder has to get past
// before the data.
std::string GzipMember(const std::string& _Part, bool _FullHeader) {
  z_stream z{};
  // The window bits are 15 for a 32 KiB window plus 16, which asks zlib for a gzip wrapper instead
  // of its own.
  EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY), Z_OK);
  gz_header header{};
  // zlib keeps only a pointer to the header, and the header points to these arrays, so they must
  // live until deflate has written it out.
  char name[] = "app.log";
  char comment[] = "rotated";
  Bytef extra[] = {'V', 'd', 2, 0, 1, 2};
  if (_FullHeader) {
    header.name = reinterpret_cast<Bytef*>(name);
    header.comment = reinterpret_cast<Bytef*>(comment);
    header.extra = extra;
    header.extra_len = sizeof extra;
    header.hcrc = 1;
    deflateSetHeader(&z, &header);
  }
  // Asked for after the header is set, so that the bound takes the header into account. The buffer
  // must hold the whole member, because deflate is called only once.
  std::string out(deflateBound(&z, static_cast<uLong>(_Part.size())) + 64, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(_Part.data()));
  z.avail_in = static_cast<uInt>(_Part.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  // Any other result would mean that the member is unfinished, for example because the output was
  // full.
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Four members: the first with every header field, a member start that is a checkpoint (4 MiB),
// block boundaries inside the second that are.
TFixture MakeGzipFixture() {
  TFixture fixture;
  fixture.Name = "gzip";
  // The first size puts the second member at exactly 4 MiB. The second member is long enough to
  // run past 8 MiB, where EachFormatRestartsWhereItCan looks for a checkpoint inside it.
  const std::vector<std::string> parts = Parts({4 * MiB, 5 * MiB, 100000, 2 * MiB});
  for (size_t i = 0; i < parts.size(); ++i)
    AddUnit(fixture, parts[i], GzipMember(parts[i], i == 0));
  return fixture;
}

// Two streams of blocks of 100 k.
TFixture MakeBzip2Fixture() {
  TFixture fixture;
  fixture.Name = "bzip2";
  for (const std::string& part : Parts({700000, 500000})) {
    // bzip2 asks for room of one percent more than the input plus 600 bytes. This gives two
    // percent and 1000.
    std::string out(part.size() + part.size() / 50 + 1000, '\0');
    unsigned outBytes = static_cast<unsigned>(out.size());
    // The 1 selects blocks of 100 k, the smallest bzip2 has. Parts of 700000 and 500000 bytes then
    // make at least 7 + 5 = 12 blocks.
    EXPECT_EQ(BZ2_bzBuffToBuffCompress(out.data(), &outBytes, const_cast<char*>(part.data()),
                                       static_cast<unsigned>(part.size()), 1, 0, 0),
              BZ_OK);
    out.resize(outBytes);
    AddUnit(fixture, part, out);
  }
  return fixture;
}

// One stream of three blocks, each ended by a full flush.
TFixture MakeXzFixture() {
  TFixture fixture;
  fixture.Name = "xz";
  lzma_stream z = LZMA_STREAM_INIT;
  EXPECT_EQ(lzma_easy_encoder(&z, 0, LZMA_CHECK_CRC64), LZMA_OK);
  // Larger than the whole input of about 4.6 million bytes, so the encoder never stops for lack of
  // room.
  std::string out(8 * MiB, '\0');
  // Places the output behind what was already written, so successive calls append to one stream.
  // liblzma reports a finished flush with LZMA_STREAM_END, just as it does the end of the stream,
  // so that status is right for both actions.
  auto run = [&](const std::string& _Bytes, lzma_action _Action) {
    z.next_in = reinterpret_cast<const uint8_t*>(_Bytes.data());
    z.avail_in = _Bytes.size();
    lzma_ret status = LZMA_OK;
    do {
      z.next_out = reinterpret_cast<uint8_t*>(out.data() + z.total_out);
      z.avail_out = out.size() - z.total_out;
      status = lzma_code(&z, _Action);
    } while (status == LZMA_OK);
    EXPECT_EQ(status, LZMA_STREAM_END);
  };
  for (const std::string& part : Parts({MiB, 2 * MiB, 1500000})) {
    // AddUnit does not fit here, as the blocks share one encoder and one buffer. The start in the
    // compressed bytes is the encoder's total so far, which is 0 for the first block because the
    // stream header is not yet written.
    fixture.UnitOut.push_back(static_cast<int64_t>(fixture.Plain.size()));
    fixture.UnitIn.push_back(static_cast<int64_t>(z.total_out));
    fixture.Plain += part;
    run(part, LZMA_FULL_FLUSH);
  }
  // Adds no data, only what closes the stream after its last block. Those bytes therefore lie
  // behind the last recorded unit start.
  run("", LZMA_FINISH);
  out.resize(z.total_out);
  lzma_end(&z);
  fixture.Compressed = out;
  return fixture;
}

std::string ZstdFrame(const std::string& _Part, bool _DeclareSize) {
  ZSTD_CCtx* context = ZSTD_createCCtx();
  // Ends a frame with a checksum of its content. The damage test relies on it when it flips a bit
  // near the end of the file.
  ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
  // Sized for the worst case, so the calls below don't run out of output space.
  std::string out(ZSTD_compressBound(_Part.size()), '\0');
  ZSTD_outBuffer output{out.data(), out.size(), 0};
  // Given in two steps, the frame's header cannot declare its size.
  const size_t first = _DeclareSize ? _Part.size() : _Part.size() / 2;
  ZSTD_inBuffer input{_Part.data(), first, 0};
  ZSTD_compressStream2(context, &output, &input, _DeclareSize ? ZSTD_e_end : ZSTD_e_continue);
  ZSTD_inBuffer rest{_Part.data() + first, _Part.size() - first, 0};
  // A result other than 0 means that the encoder still holds bytes to flush, so the call is
  // repeated until the frame is complete.
  while (ZSTD_compressStream2(context, &output, &rest, ZSTD_e_end) != 0) {
  }
  out.resize(output.pos);
  ZSTD_freeCCtx(context);
  return out;
}

// Three frames with a skippable frame before the second; the third starts a checkpoint.
TFixture MakeZstdFixture() {
  TFixture fixture;
  fixture.Name = "zstd";
  const std::vector<std::string> parts = Parts({MiB, 5 * MiB, 3 * MiB});
  AddUnit(fixture, parts[0], ZstdFrame(parts[0], true));
  // The length is given because the bytes include zeros, at which a plain C string would end: 8
  // bytes and the 5 of "skip!" make 13. They are appended outside AddUnit since they yield no
  // output, so the second unit still starts at its own frame.
  fixture.Compressed += std::string("\x50\x2a\x4d\x18\x05\x00\x00\x00skip!", 13);
  AddUnit(fixture, parts[1], ZstdFrame(parts[1], true));
  AddUnit(fixture, parts[2], ZstdFrame(parts[2], true));
  return fixture;
}

// Made for the cache test: 6 MiB with no second frame at which a reader could restart.
TFixture MakeZstdOneFrameFixture() {
  TFixture fixture;
  fixture.Name = "zstd of one frame";
  const std::string part = LogText(6 * MiB, 3);
  AddUnit(fixture, part, ZstdFrame(part, false));
  return fixture;
}

// Each fixture is made once for all the tests that read it.
const TFixture& GzipFixture() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // for any test.
  static const TFixture fixture = MakeGzipFixture();
  return fixture;
}
const TFixture& Bzip2Fixture() {
  static const TFixture fixture = MakeBzip2Fixture();
  return fixture;
}
const TFixture& XzFixture() {
  static const TFixture fixture = MakeXzFixture();
  return fixture;
}
const TFixture& ZstdFixture() {
  static const TFixture fixture = MakeZstdFixture();
  return fixture;
}
const TFixture& ZstdOneFrameFixture() {
  static const TFixture fixture = MakeZstdOneFrameFixture();
  return fixture;
}

// Hands out copies, so a test that loops over them holds every fixture's plain and compressed
// bytes once more.
std::vector<TFixture> Fixtures() {
  std::vector<TFixture> fixtures;
  fixtures.push_back(GzipFixture());
  fixtures.push_back(Bzip2Fixture());
  fixtures.push_back(XzFixture());
  fixtures.push_back(ZstdFixture());
  fixtures.push_back(ZstdOneFrameFixture());
  return fixtures;
}

// What a pass handed out, and how it ended.
struct TPassResult {
  std::string Output;
  // Stays null when the pass raises, so callers must check Damaged before they use it.
  std::shared_ptr<const TSourceIndex> Index;
  bool Damaged = false;
  ECompressedData::TKind Kind = ECompressedData::cdDamaged;
  int64_t Offset = -1;
  std::string Message;
};

// Runs a whole pass and turns an ECompressedData into plain fields. Output keeps the pieces
// received before the error, which is what the damage test examines. An exception of another type
// goes on to the caller.
TPassResult RunPass(const std::string& _Filename, const std::string& _CacheFolder = "", int64_t _MaxGap = -1) {
  TSourcePass pass(_Filename, _CacheFolder, _MaxGap);
  TPassResult result;
  const std::atomic<bool> abort{false};
  try {
    // Each piece must start where the one before it ended. This catches a gap, an overlap or a
    // repeated piece at the point where it happens.
    result.Index = pass.Run(
        [&](const char* _Bytes, int64_t _Count, int64_t _Offset) {
          EXPECT_EQ(_Offset, static_cast<int64_t>(result.Output.size()));
          result.Output.append(_Bytes, static_cast<size_t>(_Count));
        },
        abort);
  } catch (const ECompressedData& _Error) {
    result.Damaged = true;
    result.Kind = _Error.Kind;
    result.Offset = _Error.Offset;
    result.Message = _Error.what();
  }
  return result;
}

// Reads at every checkpoint, a byte either side of it, across it, backwards and at random, and
// past the end, each compared with the plain bytes.
void ExpectRandomReadsMatch(TSourceReader& _Reader, const TSourceIndex& _Index, const std::string& _Plain,
                            const std::string& _Name) {
  const int64_t size = static_cast<int64_t>(_Plain.size());
  std::vector<std::pair<int64_t, int64_t>> reads;
  // Goes from the last checkpoint to the first, so most of these reads lie behind the one before.
  // The maximum turns offset -1 at the first checkpoint into 0.
  for (auto it = _Index.Checkpoints.rbegin(); it != _Index.Checkpoints.rend(); ++it)
    for (const int64_t delta : {int64_t(-1), int64_t(0), int64_t(1)})
      reads.emplace_back(std::max<int64_t>(0, it->Out + delta), 300);
  // Spans 70000 bytes on either side. For a checkpoint at 4194304 the read covers 4124304 to
  // 4264304, and for the one at 0 it simply starts at 0.
  for (const TSourceCheckpoint& checkpoint : _Index.Checkpoints)
    reads.emplace_back(std::max<int64_t>(0, checkpoint.Out - 70000), 140000);
  std::mt19937_64 random(11);
  // Counts run from 1 to 5000 bytes, and an offset close to the end gives a short read. The
  // remainder needs plain text that is not empty.
  for (int i = 0; i < 40; ++i)
    reads.emplace_back(static_cast<int64_t>(random() % static_cast<uint64_t>(size)), 1 + random() % 5000);
  // Ten bytes are left here, so 10 of the 100 must come back. The read after it starts at the very
  // end and must return 0.
  reads.emplace_back(size - 10, 100);
  reads.emplace_back(size, 100);
  std::string buffer;
  for (const auto& [offset, count] : reads) {
    // Cleared each time, so bytes left by an earlier read can't pass for the result of this one.
    buffer.assign(static_cast<size_t>(count), '\0');
    const int64_t got = _Reader.Read(offset, buffer.data(), count);
    const int64_t expected = std::clamp<int64_t>(size - offset, 0, count);
    // A fatal assertion leaves only this function. The calling test goes on with its next
    // statement.
    ASSERT_EQ(got, expected) << _Name << " at " << offset;
    // Compares inside the condition, so a failure names the fixture and offset instead of printing
    // the data.
    ASSERT_TRUE(
        buffer.compare(0, static_cast<size_t>(got), _Plain, static_cast<size_t>(offset), static_cast<size_t>(got)) == 0)
        << _Name << " at " << offset;
  }
}

TEST(CompressedSource, APassHandsOutTheWholeOutputAndReadsAtAnyOffsetMatchIt) {
  TempDir dir;
  for (const TFixture& fixture : Fixtures()) {
    const std::string name = dir.file("log");
    // The same name without an extension serves for each format, so the format has to be found
    // from the bytes.
    WriteFile(name, fixture.Compressed);
    const TPassResult result = RunPass(name);
    // Fatal, because the index used below is null after a damaged pass.
    ASSERT_FALSE(result.Damaged) << fixture.Name << ": " << result.Message;
    ASSERT_TRUE(result.Output == fixture.Plain) << fixture.Name;
    EXPECT_EQ(result.Index->OutputBytes, static_cast<int64_t>(fixture.Plain.size())) << fixture.Name;
    // A checkpoint at 0 must exist, or a read before the second checkpoint would have nowhere to
    // start.
    EXPECT_EQ(result.Index->Checkpoints.front().Out, 0) << fixture.Name;
    TSourceReader reader(name, result.Index);
    ExpectRandomReadsMatch(reader, *result.Index, fixture.Plain, fixture.Name);
  }
}

TEST(CompressedSource, EachFormatRestartsWhereItCan) {
  TempDir dir;
  struct TCase {
    TFixture Fixture;
    // Output offsets that must have a checkpoint. Others may exist too: the zstd frame at 1 MiB is
    // not asked for, while the one at 1 + 5 = 6 MiB is.
    std::vector<int64_t> AtLeastAt;
    size_t Minimum;
  };
  // Gzip: its first member, the second member's start (4 MiB after it), then a block boundary
  // inside the second; bzip2: every block of its two streams; xz: each block; zstd: the frames
  // 4 MiB apart.
  const TCase cases[] = {{GzipFixture(), {0, 4 * MiB}, 3},
                         {Bzip2Fixture(), {0, 700000}, 12},
                         {XzFixture(), {0, MiB, 3 * MiB}, 3},
                         {ZstdFixture(), {0, 6 * MiB}, 2}};
  for (const TCase& c : cases) {
    WriteFile(dir.file("log"), c.Fixture.Compressed);
    const TPassResult result = RunPass(dir.file("log"));
    ASSERT_FALSE(result.Damaged) << c.Fixture.Name;
    const std::vector<TSourceCheckpoint>& checkpoints = result.Index->Checkpoints;
    EXPECT_GE(checkpoints.size(), c.Minimum) << c.Fixture.Name;
    for (const int64_t out : c.AtLeastAt)
      EXPECT_TRUE(std::any_of(checkpoints.begin(), checkpoints.end(),
                              [&](const TSourceCheckpoint& _Checkpoint) { return _Checkpoint.Out == out; }))
          << c.Fixture.Name << " has no checkpoint at " << out;
  }
  // The loop left the zstd bytes in this file, so the gzip fixture has to be written again.
  WriteFile(dir.file("log"), GzipFixture().Compressed);
  const TPassResult gzip = RunPass(dir.file("log"));
  const auto inside = std::find_if(gzip.Index->Checkpoints.begin(), gzip.Index->Checkpoints.end(),
                                   [](const TSourceCheckpoint& _Checkpoint) { return _Checkpoint.Level == 1; });
  ASSERT_NE(inside, gzip.Index->Checkpoints.end());
  // The second member starts at 4 MiB, and the next checkpoint follows at least 4 MiB later.
  EXPECT_GE(inside->Out, 8 * MiB);
  // Restarting in the middle of a member needs the 32 KiB of output before it, since deflate may
  // refer back that far.
  EXPECT_EQ(inside->WindowBytes, 32768);
  // The stored window is shorter than the length it stands for, so it is kept in a packed form.
  EXPECT_LT(inside->Window.size(), 32768u);
}

TEST(CompressedSource, ReadingOnFromTheLastReadNeedsNoRestart) {
  TempDir dir;
  const TFixture fixture = GzipFixture();
  WriteFile(dir.file("log"), fixture.Compressed);
  const TPassResult result = RunPass(dir.file("log"));
  TSourceReader reader(dir.file("log"), result.Index);
  std::string piece(200, '\0');
  // From the start through the checkpoint at 4 MiB: the decoder that reached it goes on.
  for (int64_t offset = 3 * MiB; offset < 5 * MiB; offset += 200)
    ASSERT_EQ(reader.Read(offset, piece.data(), 200), 200);
  // About 10500 reads of 200 bytes make up the 2 MiB. The one restart counted is the first read,
  // which had no decoder yet.
  EXPECT_EQ(reader.Restarts(), 1);
  reader.Read(MiB, piece.data(), 200);
  EXPECT_EQ(reader.Restarts(), 2) << "a read behind the decoder starts again";
  EXPECT_EQ(piece, fixture.Plain.substr(MiB, 200));
  // The decoder stands just after 1 MiB, and checkpoints at 4 MiB and beyond lie between it and
  // the target. Starting from the nearest saves decoding the stretch in between.
  reader.Read(9 * MiB, piece.data(), 200);
  EXPECT_EQ(reader.Restarts(), 3) << "a read beyond the next checkpoint starts from the one before it";
  EXPECT_EQ(piece, fixture.Plain.substr(9 * MiB, 200));
}

TEST(CompressedSource, SavedCheckpointsServeAReopenedFile) {
  TempDir dir;
  for (const TFixture& fixture : {GzipFixture(), Bzip2Fixture()}) {
    const std::string name = dir.file("log");
    WriteFile(name, fixture.Compressed);
    const TPassResult result = RunPass(name);
    SaveSourceIndex(*result.Index, dir.file("log.Checkpoints"));
    // Takes the compressed file's name as well, because the saved index holds only while that file
    // is unchanged.
    const std::shared_ptr<const TSourceIndex> loaded = LoadSourceCheckpoints(name, dir.file("log.Checkpoints"));
    ASSERT_TRUE(loaded) << fixture.Name;
    TSourceReader reader(name, loaded);
    ExpectRandomReadsMatch(reader, *loaded, fixture.Plain, fixture.Name);
    // The same bytes, touched: the checkpoints no longer vouch for them.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000, 5}};
    // Leaves the access time alone and sets the modification time to a fixed moment. Content and
    // size stay the same, so the time alone must make the load fail.
    ASSERT_EQ(utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
    EXPECT_FALSE(LoadSourceCheckpoints(name, dir.file("log.Checkpoints"))) << fixture.Name;
  }
}

TEST(CompressedSource, OneFrameIsCopiedToTheCacheFolderAndReadFromThere) {
  TempDir dir;
  const TFixture fixture = ZstdOneFrameFixture();
  const std::string name = dir.file("app.log.zst");
  WriteFile(name, fixture.Compressed);
  // The single frame gives 6 MiB without a restart point, more than the gap of 1 MiB allowed here,
  // so the pass must write a plain copy.
  const TPassResult result = RunPass(name, dir.path(), MiB);
  ASSERT_FALSE(result.Damaged);
  ASSERT_FALSE(result.Index->CacheFile.empty());
  EXPECT_EQ(result.Index->CacheFile.rfind(dir.path(), 0), 0u);
  struct stat info;
  ASSERT_EQ(stat(result.Index->CacheFile.c_str(), &info), 0);
  // The copy holds the log's text in the clear, so only its owner may read or write it.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_TRUE(ReadFile(result.Index->CacheFile) == fixture.Plain);
  SaveSourceIndex(*result.Index, dir.file("c"));
  const std::shared_ptr<const TSourceIndex> loaded = LoadSourceCheckpoints(name, dir.file("c"));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->CacheFile, result.Index->CacheFile);
  TSourceReader reader(name, loaded);
  ExpectRandomReadsMatch(reader, *loaded, fixture.Plain, fixture.Name);
  // With the copy at hand, none of the reads above needed a decoder.
  EXPECT_EQ(reader.Restarts(), 0);
  // A copy cut short is not trusted: the reader decompresses instead.
  truncate(result.Index->CacheFile.c_str(), 100);
  // The saved index still names the copy, which is now 100 bytes long. Loading must drop the copy
  // but keep the checkpoints.
  const std::shared_ptr<const TSourceIndex> reloaded = LoadSourceCheckpoints(name, dir.file("c"));
  ASSERT_TRUE(reloaded);
  EXPECT_TRUE(reloaded->CacheFile.empty());
  // Frames close enough together need no copy.
  const TPassResult frames = RunPass(name, dir.path(), 64 * MiB);
  // A gap of 64 MiB is wider than the whole output of 6 MiB, so no copy is due even though a cache
  // folder is given.
  EXPECT_TRUE(frames.Index->CacheFile.empty());
}

// One way to damage a fixture and what must follow from it. The functions receive the fixture
// because the places to hit, and the offsets to expect, are computed from its unit starts.
struct TDamageCase {
  TFixture Fixture;
  const char* What;
  std::function<void(std::string& _Bytes, const TFixture& _Fixture)> Damage;
  // The output that must have come out right before the error, and the error expected.
  std::function<int64_t(const TFixture& _Fixture)> GoodBytes;
  // Any one of these is accepted, as the same corruption may break the decoding itself or show
  // only in a check.
  std::vector<ECompressedData::TKind> Kinds;
  // Zero or more is the exact offset of the error. A negative value gives a lower limit with its
  // sign turned.
  std::function<int64_t(const std::string& _Damaged, const TFixture& _Fixture)> Offset;
};

TEST(CompressedSource, DamageGivesTheBytesBeforeItThenAnErrorSayingWhere) {
  // Keeps the first six tenths, so at least part of the output can still be decoded.
  const auto truncate = [](std::string& _Bytes, const TFixture&) { _Bytes.resize(_Bytes.size() * 6 / 10); };
  const auto corruptLastUnit = [](std::string& _Bytes, const TFixture& _Fixture) {
    // The middle of the last unit's compressed bytes. If that unit starts at 100 in a file of 300
    // bytes, the damage starts at 200, and the units before it stay whole.
    const size_t at = static_cast<size_t>(_Fixture.UnitIn.back()) + (_Bytes.size() - _Fixture.UnitIn.back()) / 2;
    for (size_t i = at; i < at + 8; ++i)
      _Bytes[i] = static_cast<char>(_Bytes[i] ^ 0x5a);
  };
  // A cut file must be reported as ending exactly at its new size.
  const auto atCut = [](const std::string& _Damaged, const TFixture&) { return static_cast<int64_t>(_Damaged.size()); };
  const auto lastUnitOut = [](const TFixture& _Fixture) { return _Fixture.UnitOut.back(); };
  // Negated to mark it as a lower limit. This needs a last unit that starts after byte 0, since 0
  // would be taken for an exact offset.
  const auto lastUnitIn = [](const std::string&, const TFixture& _Fixture) { return -_Fixture.UnitIn.back(); };
  const std::vector<ECompressedData::TKind> damagedOrFailing = {ECompressedData::cdDamaged,
                                                                ECompressedData::cdCheckFails};
  // A gzip member ends with four bytes of CRC-32 and four of length, hence the 8 before the next
  // member. A bzip2 stream ends with 80 bits, or 10 bytes, and less than one byte of padding, so
  // its end marker starts no earlier than 11 bytes before the next stream.
  const std::vector<TDamageCase> cases = {
      {GzipFixture(), "truncated", truncate, nullptr, {ECompressedData::cdEndsEarly}, atCut},
      {Bzip2Fixture(), "truncated", truncate, nullptr, {ECompressedData::cdEndsEarly}, atCut},
      {XzFixture(), "truncated", truncate, nullptr, {ECompressedData::cdEndsEarly}, atCut},
      {ZstdFixture(), "truncated", truncate, nullptr, {ECompressedData::cdEndsEarly}, atCut},
      {GzipFixture(), "corrupt", corruptLastUnit, lastUnitOut, damagedOrFailing, lastUnitIn},
      {Bzip2Fixture(), "corrupt", corruptLastUnit, lastUnitOut, damagedOrFailing, lastUnitIn},
      {XzFixture(), "corrupt", corruptLastUnit, lastUnitOut, damagedOrFailing, lastUnitIn},
      {ZstdFixture(), "corrupt", corruptLastUnit, lastUnitOut, damagedOrFailing, lastUnitIn},
      // The first member's CRC-32, just before the second member: all of the first comes out.
      {GzipFixture(),
       "a CRC-32 that does not match",
       [](std::string& _Bytes, const TFixture& _Fixture) { _Bytes[_Fixture.UnitIn[1] - 8] ^= 1; },
       [](const TFixture& _Fixture) { return _Fixture.UnitOut[1]; },
       {ECompressedData::cdCheckFails},
       [](const std::string&, const TFixture& _Fixture) { return _Fixture.UnitIn[1] - 8; }},
      // The first stream's combined CRC, in its last bytes: the error is at its end marker, 80
      // bits and the padding before the second stream.
      {Bzip2Fixture(),
       "a combined CRC that does not match",
       [](std::string& _Bytes, const TFixture& _Fixture) { _Bytes[_Fixture.UnitIn[1] - 2] ^= 1; },
       [](const TFixture& _Fixture) { return _Fixture.UnitOut[1]; },
       {ECompressedData::cdCheckFails},
       [](const std::string&, const TFixture& _Fixture) { return -(_Fixture.UnitIn[1] - 11); }},
      // The last frame's checksum, its last four bytes: all of the frame came out before it.
      {ZstdFixture(),
       "a checksum that does not match",
       [](std::string& _Bytes, const TFixture&) { _Bytes[_Bytes.size() - 2] ^= 1; },
       [](const TFixture& _Fixture) { return static_cast<int64_t>(_Fixture.Plain.size()); },
       {ECompressedData::cdCheckFails},
       lastUnitIn},
  };
  TempDir dir;
  for (const TDamageCase& c : cases) {
    const std::string label = c.Fixture.Name + " " + c.What;
    std::string bytes = c.Fixture.Compressed;
    // Works on a copy of the bytes, while the fixture beside it keeps the offsets of the undamaged
    // file.
    c.Damage(bytes, c.Fixture);
    WriteFile(dir.file("log"), bytes);
    const TPassResult result = RunPass(dir.file("log"));
    ASSERT_TRUE(result.Damaged) << label;
    EXPECT_NE(std::find(c.Kinds.begin(), c.Kinds.end(), result.Kind), c.Kinds.end()) << label << ": " << result.Message;
    // A negative expected offset is a bound: the error is at or after that byte, not past the end.
    const int64_t offset = c.Offset(bytes, c.Fixture);
    if (offset >= 0)
      EXPECT_EQ(result.Offset, offset) << label;
    else
      EXPECT_TRUE(result.Offset >= -offset && result.Offset <= static_cast<int64_t>(bytes.size()))
          << label << ": " << result.Offset;
    const std::string at = std::to_string(result.Offset);
    if (result.Kind == ECompressedData::cdEndsEarly) {
      EXPECT_EQ(result.Message, "Compressed data ends early at byte " + at) << label;
    }
    // Every byte out before the damage is right; a truncated stream gives nothing wrong at all.
    const int64_t good = c.GoodBytes ? c.GoodBytes(c.Fixture) : static_cast<int64_t>(result.Output.size());
    // More output than this is allowed. A corrupt unit may yield some bytes before the error is
    // noticed, and those are not compared.
    ASSERT_GE(static_cast<int64_t>(result.Output.size()), good) << label;
    EXPECT_GT(result.Output.size(), 0u) << label;
    EXPECT_TRUE(result.Output.compare(0, static_cast<size_t>(good), c.Fixture.Plain, 0, static_cast<size_t>(good)) == 0)
        << label;
  }
}

TEST(CompressedSource, BytesDecodedAlongWithTheDamageComeOutBeforeTheError) {
  // Decoded as a reader decodes it, without stops at block boundaries, a member's last bytes and
  // its trailer come in one call: the bytes first, then its CRC-32's mismatch.
  TempDir dir;
  const TFixture& fixture = GzipFixture();
  std::string bytes = fixture.Compressed;
  bytes[static_cast<size_t>(fixture.UnitIn[1] - 8)] ^= 1;
  WriteFile(dir.file("log"), bytes);
  const int fd = ::open(dir.file("log").c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  // Built by hand with one default checkpoint, enough to start at the beginning. It is declared
  // before the decoder and so outlives it.
  TSourceIndex index;
  index.Format = TSourceFormat::sfGzip;
  index.Checkpoints.emplace_back();
  const std::unique_ptr<TSourceDecoder> decoder =
      NewSourceDecoder(TSourceFormat::sfGzip, fd, static_cast<int64_t>(bytes.size()), nullptr);
  decoder->Start(index, 0);
  std::string output;
  std::string buffer(64 * 1024, '\0');
  try {
    // A count of 0 ends the loop and means the end of the data. Reaching it here would mean that
    // the mismatch went unnoticed.
    while (const int64_t count = decoder->Decode(buffer.data(), static_cast<int64_t>(buffer.size())))
      output.append(buffer.data(), static_cast<size_t>(count));
    ADD_FAILURE() << "no error";
  } catch (const ECompressedData& _Error) {
    EXPECT_EQ(_Error.Kind, ECompressedData::cdCheckFails);
    EXPECT_EQ(_Error.Offset, fixture.UnitIn[1] - 8);
  }
  ::close(fd);
  // All of the first member, 4 MiB, must have come out before the error, and nothing from the
  // second.
  EXPECT_TRUE(output == fixture.Plain.substr(0, static_cast<size_t>(fixture.UnitOut[1]))) << output.size() << " bytes";
}

TEST(CompressedSource, AReadThatMeetsDamageRaisesAndTheNextReadStartsAgain) {
  TempDir dir;
  const TFixture fixture = GzipFixture();
  WriteFile(dir.file("log"), fixture.Compressed);
  const TPassResult result = RunPass(dir.file("log"));
  std::string bytes = fixture.Compressed;
  // Leaves 100 bytes of the fourth member. The index still describes the whole file, so the reader
  // learns of the cut only when it gets there.
  bytes.resize(static_cast<size_t>(fixture.UnitIn[3] + 100));
  WriteFile(dir.file("cut"), bytes);
  TSourceReader reader(dir.file("cut"), result.Index);
  std::string piece(100, '\0');
  // The target lies 1 MiB into the fourth member, far beyond what its remaining 100 bytes can
  // give.
  EXPECT_THROW(reader.Read(fixture.UnitOut[3] + MiB, piece.data(), 100), ECompressedData);
  // The same reader is used again on purpose: the failed decoder must not be carried into this
  // read of the undamaged second member.
  ASSERT_EQ(reader.Read(fixture.UnitOut[1] + 10, piece.data(), 100), 100);
  EXPECT_EQ(piece, fixture.Plain.substr(static_cast<size_t>(fixture.UnitOut[1] + 10), 100));
}

TEST(CompressedSource, AnAbortedPassStopsBeforeTheNextPiece) {
  TempDir dir;
  WriteFile(dir.file("log"), GzipFixture().Compressed);
  TSourcePass pass(dir.file("log"), "");
  std::atomic<bool> abort{false};
  int64_t pieces = 0;
  EXPECT_THROW(pass.Run(
                   [&](const char*, int64_t, int64_t) {
                     ++pieces;
                     // Set during the first piece, so the pass has to look at the flag before it
                     // hands out another.
                     abort = true;
                   },
                   abort),
               rtl::EAbort);
  EXPECT_EQ(pieces, 1);
  // Shows that the pass really stopped, rather than reading the file to its end and raising
  // afterwards.
  EXPECT_LT(pass.CompressedRead(), static_cast<int64_t>(GzipFixture().Compressed.size()));
}

TEST(CompressedSource, ThePassTellsItsProgressInCompressedBytes) {
  TempDir dir;
  for (const TFixture& fixture : {XzFixture(), Bzip2Fixture()}) {
    WriteFile(dir.file("log"), fixture.Compressed);
    TSourcePass pass(dir.file("log"), "");
    const std::atomic<bool> abort{false};
    std::vector<int64_t> progress;
    // Samples the progress from inside the callback, as it would be seen while the pass is under
    // way.
    pass.Run([&](const char*, int64_t, int64_t) { progress.push_back(pass.CompressedRead()); }, abort);
    ASSERT_GT(progress.size(), 2u) << fixture.Name;
    // Equal neighbours are allowed, since one stretch of compressed bytes may yield several
    // pieces. The next check makes sure that the value moves at all.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end())) << fixture.Name;
    EXPECT_LT(progress.front(), progress.back()) << fixture.Name;
    // At the end the count covers the whole file, including the closing bytes of the stream that
    // give no output.
    EXPECT_EQ(pass.CompressedRead(), static_cast<int64_t>(fixture.Compressed.size())) << fixture.Name;
  }
}

TEST(CompressedSource, ReadersOnSeveralThreadsShareOneIndex) {
  TempDir dir;
  for (const TFixture& fixture : {GzipFixture(), XzFixture()}) {
    WriteFile(dir.file("log"), fixture.Compressed);
    const std::shared_ptr<const TSourceIndex> index = RunPass(dir.file("log")).Index;
    // Raised from both threads, hence atomic.
    std::atomic<int64_t> mismatches{0};
    auto readAtRandom = [&](uint64_t _Seed) {
      // Each thread has a reader of its own and shares only the constant index, as a reader keeps
      // its decoder's position between reads.
      TSourceReader reader(dir.file("log"), index);
      std::mt19937_64 random(_Seed);
      std::string piece(200, '\0');
      for (int i = 0; i < 30; ++i) {
        // The largest offset is the size less 201, so 200 bytes are there to read at each one.
        const int64_t offset = static_cast<int64_t>(random() % (fixture.Plain.size() - 200));
        if (reader.Read(offset, piece.data(), 200) != 200 ||
            piece != fixture.Plain.substr(static_cast<size_t>(offset), 200))
          ++mismatches;
      }
    };
    std::thread other(readAtRandom, 1);
    readAtRandom(2);
    // Has to come before the count is read, and before the index and the counter that the thread
    // refers to go out of scope.
    other.join();
    EXPECT_EQ(mismatches, 0) << fixture.Name;
  }
}

} // namespace
