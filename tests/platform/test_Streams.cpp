/*
 * Holds a file stream and an in-memory string stream to the same contract for reading, writing,
 * seeking and size. Each StreamKind carries a factory, from which the StreamContract fixture
 * builds a fresh, empty stream for every test. Separate tests cover what belongs to one kind:
 * failing OS calls for the handle stream and initial data for the string stream.
 */
#include "rtl/Streams.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "TempDir.h"
#include "rtl/Exceptions.h"

using rtl::TSeekOrigin;
using vandrel_test::TempDir;

namespace {

// A file stream that owns its handle, so both kinds of stream can run the same checks.
class TOwnedHandleStream : public rtl::THandleStream {
public:
  // CREATE_ALWAYS makes the stream start empty, as the contract test expects of both kinds.
  explicit TOwnedHandleStream(const std::string& _Name)
      : THandleStream(os::CreateFile(_Name, os::GENERIC_READ | os::GENERIC_WRITE, 0, nullptr, os::CREATE_ALWAYS,
                                     os::FILE_ATTRIBUTE_NORMAL)) {}
  ~TOwnedHandleStream() override { os::CloseHandle(FHandle); }
};

struct StreamKind {
  const char* Name;
  std::function<std::unique_ptr<rtl::TStream>(const TempDir&)> Make;
};

class StreamContract : public testing::TestWithParam<StreamKind> {
protected:
  // Must stay declared before FStream: the directory then exists when Make creates a file in it,
  // and it is destroyed only after the stream has closed that file.
  TempDir FDir;
  std::unique_ptr<rtl::TStream> FStream = GetParam().Make(FDir);
};

} // namespace

TEST_P(StreamContract, ReadWriteSeekAndSize) {
  rtl::TStream& s = *FStream;
  EXPECT_EQ(0, s.Size());
  EXPECT_EQ(11, s.Write("hello world", 11));
  EXPECT_EQ(11, s.Position());
  EXPECT_EQ(0, s.Write("x", 0));
  EXPECT_EQ(0, s.Write("x", -1));

  s.SetPosition(6);
  // Asking for the size must not move the position, which the next line checks is still 6.
  EXPECT_EQ(11, s.Size());
  EXPECT_EQ(6, s.Position());
  char buffer[16] = {};
  // A short read is no error here: 16 bytes are asked for, 11 - 6 = 5 are left, and the next read
  // at the end gives 0.
  EXPECT_EQ(5, s.Read(buffer, sizeof buffer));
  EXPECT_EQ("world", std::string(buffer, 5));
  EXPECT_EQ(0, s.Read(buffer, sizeof buffer));
  EXPECT_EQ(0, s.Read(buffer, -3));

  // From the end, 11 - 4 = 7; from there, 7 + 2 = 9. The two seeks that would land before the
  // start, at -1 and at 9 - 10, return -1 and leave the position at 9.
  EXPECT_EQ(7, s.Seek(-4, TSeekOrigin::soEnd));
  EXPECT_EQ(9, s.Seek(2, TSeekOrigin::soCurrent));
  EXPECT_EQ(-1, s.Seek(-1, TSeekOrigin::soBeginning));
  EXPECT_EQ(-1, s.Seek(-10, TSeekOrigin::soCurrent));
  EXPECT_EQ(9, s.Position());

  // Past the end: nothing to read; a write there leaves a gap of zeros.
  EXPECT_EQ(13, s.Seek(13, TSeekOrigin::soBeginning));
  EXPECT_EQ(0, s.Read(buffer, 1));
  EXPECT_EQ(1, s.Write("!", 1));
  EXPECT_EQ(14, s.Size());
  s.SetPosition(10);
  s.ReadBuffer(buffer, 4);
  // Byte 10 is the old last letter, 11 and 12 are the gap, 13 is the new byte. The explicit length
  // is needed because the zeros would otherwise end the literal.
  EXPECT_EQ(std::string("d\0\0!", 4), std::string(buffer, 4));
}

// Unlike Read, ReadBuffer raises when it cannot deliver the full count: from position 1 only two
// of the three bytes are left.
TEST_P(StreamContract, ReadBufferRaisesOnAShortRead) {
  rtl::TStream& s = *FStream;
  s.WriteBuffer("abc", 3);
  s.SetPosition(1);
  char buffer[4];
  try {
    s.ReadBuffer(buffer, 3);
    FAIL() << "no EReadError";
  } catch (const rtl::EReadError& e) {
    EXPECT_STREQ("Stream read error", e.what());
  }
  s.SetPosition(0);
  // A count of zero must neither raise nor move the position, or the full read after it would
  // fail.
  s.ReadBuffer(buffer, 0);
  s.ReadBuffer(buffer, 3);
  EXPECT_EQ("abc", std::string(buffer, 3));
}

INSTANTIATE_TEST_SUITE_P(Streams, StreamContract,
                         testing::Values(StreamKind{"Handle",
                                                    [](const TempDir& _Dir) -> std::unique_ptr<rtl::TStream> {
                                                      return std::make_unique<TOwnedHandleStream>(_Dir.file("stream"));
                                                    }},
                                         StreamKind{"String",
                                                    [](const TempDir&) -> std::unique_ptr<rtl::TStream> {
                                                      return std::make_unique<rtl::TStringStream>();
                                                    }}),
                         [](const testing::TestParamInfo<StreamKind>& _Info) { return _Info.param.Name; });

// Read and Write report a failed call as 0 and Seek as -1, with the cause left in GetLastError;
// WriteBuffer turns the same failure into an exception.
TEST(HandleStream, FailedOsCallsGiveZeroOrMinusOne) {
  TempDir dir;
  vandrel_test::WriteFile(dir.file("ro"), "data");
  rtl::THandleStream closed(os::INVALID_HANDLE_VALUE);
  char buffer[4];
  EXPECT_EQ(0, closed.Read(buffer, 4));
  EXPECT_EQ(0, closed.Write("data", 4));
  EXPECT_EQ(-1, closed.Seek(0, TSeekOrigin::soEnd));
  EXPECT_EQ(os::ERROR_INVALID_HANDLE, os::GetLastError());
  EXPECT_THROW(closed.WriteBuffer("data", 4), rtl::EWriteError);

  os::THandle handle = os::CreateFile(dir.file("ro"), os::GENERIC_READ, os::FILE_SHARE_READ, nullptr, os::OPEN_EXISTING,
                                      os::FILE_ATTRIBUTE_NORMAL);
  ASSERT_NE(os::INVALID_HANDLE_VALUE, handle);
  rtl::THandleStream reader(handle);
  EXPECT_EQ(handle, reader.Handle());
  EXPECT_EQ(0, reader.Write("xy", 2));
  EXPECT_EQ(4, reader.Size());
  EXPECT_EQ(4, reader.Read(buffer, 4));
  // A plain THandleStream does not own its handle, so the test closes it, after the last use of
  // reader.
  os::CloseHandle(handle);
}

TEST(StringStream, StartsAtTheBeginningOfItsData) {
  rtl::TStringStream s("line");
  EXPECT_EQ(0, s.Position());
  EXPECT_EQ(4, s.Size());
  s.SetPosition(2);
  // The position starts at 0 even with initial data, so this overwrites bytes 2 and 3 instead of
  // appending: "line" becomes "liks".
  s.WriteBuffer("ks", 2);
  EXPECT_EQ("liks", s.DataString());
}
