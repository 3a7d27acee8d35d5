/*
 * Checks reading a large file through one window of W bytes that moves on demand. The test files
 * hold bytes computed from their position, so a window at a wrong offset shows as a wrong value,
 * while the read counter and the window's start and length show when a read took place and what it
 * brought. Two tests change the file while the reader has it open, because the size taken at
 * opening must go on being the limit.
 */
#include "index/u_LargeTextAccess.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <string>

#include "TempDir.h"
#include "rtl/Exceptions.h"

using vandrel_test::TempDir;
using vandrel_test::WriteFile;

namespace {

constexpr int64_t W = TLargeTextAccess::WindowBytes;

// A byte that differs from its neighbours and repeats only every 251 positions.
char ByteAt(int64_t _Pos) { return static_cast<char>(_Pos % 251); }

std::string Pattern(int64_t _Size) {
  std::string bytes(static_cast<size_t>(_Size), '\0');
  for (int64_t i = 0; i < _Size; ++i)
    bytes[static_cast<size_t>(i)] = ByteAt(i);
  return bytes;
}

class LargeTextAccess : public testing::Test {
protected:
  std::string Write(int64_t _Size) {
    WriteFile(FName, Pattern(_Size));
    return FName;
  }
  TempDir FDir;
  // Initialised from FDir, so it has to stay declared after it.
  std::string FName = FDir.file("text.log");
};

} // namespace

TEST_F(LargeTextAccess, OpensWithoutReading) {
  TLargeTextAccess text(Write(1000), TWindowPlacement::wpAfter);
  EXPECT_EQ(1000, text.FileSize());
  EXPECT_EQ(FName, text.Filename());
  // Before the first read the window is [-W, 0), which holds no valid position, so the first
  // access has to read.
  EXPECT_EQ(-W, text.WindowStart());
  EXPECT_EQ(0, text.ReadCount());
}

TEST_F(LargeTextAccess, AMissingFileRaisesTheOsError) {
  try {
    // Only Write creates the file, so nothing exists under this name yet; the code 2 is ENOENT.
    TLargeTextAccess text(FName, TWindowPlacement::wpAfter);
    ADD_FAILURE() << "opened";
  } catch (const rtl::EOSError& e) {
    EXPECT_EQ(2u, e.ErrorCode);
  }
}

TEST_F(LargeTextAccess, PositionsOutOfRangeRaiseWithTheirNumber) {
  struct TCase {
    int64_t Size, Pos;
    const char* Message;
  } cases[] = {{1000, -1, "Index -1 out of range."},
               {1000, 1000, "Index 1000 out of range."},
               {0, 0, "Index 0 out of range."},
               {10, int64_t(1) << 40, "Index 1099511627776 out of range."}};
  // 2^40 cut to 32 bits would be 0, a valid position in a file of 10 bytes, so the last case
  // catches a narrowed position.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Pos);
    TLargeTextAccess text(Write(c.Size), TWindowPlacement::wpAround);
    for (int viaWindow = 0; viaWindow < 2; ++viaWindow) {
      try {
        if (viaWindow)
          text.WindowAt(c.Pos);
        else
          text.Chars(c.Pos);
        ADD_FAILURE() << "no error";
      } catch (const rtl::Exception& e) {
        EXPECT_STREQ(c.Message, e.what());
      }
    }
    EXPECT_EQ(0, text.ReadCount());
  }
}

TEST_F(LargeTextAccess, ReadingInOrderReadsWholeWindowsAndAShortLastOne) {
  const int64_t size = 3 * W + 500;
  TLargeTextAccess text(Write(size), TWindowPlacement::wpAfter);
  for (int64_t pos = 0; pos < size; ++pos)
    ASSERT_EQ(ByteAt(pos), text.Chars(pos)) << pos;
  // Three full windows and one of 500 bytes make 4 reads, and a byte total equal to the size shows
  // that nothing was read twice.
  EXPECT_EQ(4, text.ReadCount());
  EXPECT_EQ(size, text.BytesRead());
  EXPECT_EQ(3 * W, text.WindowStart());
  EXPECT_EQ(500, text.WindowCount());
}

TEST_F(LargeTextAccess, PlacementsPutTheWindowAroundTheRequestedPosition) {
  const int64_t size = 5 * W;
  // The window starts at the position with wpAfter, 131071 bytes before it with wpBefore and 65535
  // before it with wpAround, but never below 0: position 200000 gives 200000, 68929 and 134465.
  // Values outside the enumeration act as wpAround.
  struct TCase {
    TWindowPlacement Placement;
    int64_t Pos, Start;
  } cases[] = {
      {TWindowPlacement::wpAfter, 200000, 200000},
      {TWindowPlacement::wpAfter, 0, 0},
      {TWindowPlacement::wpBefore, 200000, 200000 - 131071},
      {TWindowPlacement::wpBefore, 1000, 0},
      {TWindowPlacement::wpBefore, 131071, 0},
      {TWindowPlacement::wpAround, 200000, 200000 - 65535},
      {TWindowPlacement::wpAround, 65534, 0},
      {static_cast<TWindowPlacement>(3), 200000, 200000 - 65535},
      {static_cast<TWindowPlacement>(255), 200000, 200000 - 65535},
  };
  Write(size);
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.Placement) << " at " << c.Pos);
    TLargeTextAccess text(FName, c.Placement);
    EXPECT_EQ(ByteAt(c.Pos), text.Chars(c.Pos));
    EXPECT_EQ(c.Start, text.WindowStart());
    // The whole window serves without another read; its neighbours need one each.
    EXPECT_EQ(ByteAt(c.Start), text.Chars(c.Start));
    EXPECT_EQ(ByteAt(c.Start + W - 1), text.Chars(c.Start + W - 1));
    EXPECT_EQ(1, text.ReadCount());
    EXPECT_EQ(ByteAt(c.Start + W), text.Chars(c.Start + W));
    EXPECT_EQ(2, text.ReadCount());
    // The read at Start + W has moved the window on, so the byte before the old start costs a
    // third read. At start 0 there is no such byte.
    if (c.Start > 0) {
      EXPECT_EQ(ByteAt(c.Start - 1), text.Chars(c.Start - 1));
      EXPECT_EQ(3, text.ReadCount());
    }
  }
}

TEST_F(LargeTextAccess, WindowAtServesTheWindowFromThePositionOn) {
  const int64_t size = W + 1000;
  TLargeTextAccess text(Write(size), TWindowPlacement::wpBefore);
  std::string_view window = text.WindowAt(200);
  EXPECT_EQ(0, text.WindowStart());
  // The window was clipped to start at 0, so 200 of its W bytes lie before the requested position.
  EXPECT_EQ(static_cast<size_t>(W - 200), window.size());
  EXPECT_EQ(Pattern(W).substr(200), window);
  // The buffer every scan reads into starts on a page boundary.
  EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(text.WindowAt(0).data()) % 4096);

  // Never past the size taken at opening, even when the file has grown since.
  WriteFile(FName, Pattern(3 * W));
  window = text.WindowAt(size - 1);
  EXPECT_EQ(1u, window.size());
  EXPECT_EQ(ByteAt(size - 1), window[0]);
}

TEST_F(LargeTextAccess, BytesThatDidNotArriveAreNeverTakenFromAnOlderWindow) {
  TLargeTextAccess text(Write(3 * W), TWindowPlacement::wpAfter);
  EXPECT_EQ(ByteAt(W), text.Chars(W)); // window [W, 2W)
  ASSERT_EQ(0, truncate(FName.c_str(), W + 1000));

  // A window read at the new end delivers nothing; the old window's bytes are gone with it.
  EXPECT_THROW(text.Chars(2 * W), rtl::EReadError);
  EXPECT_EQ(0, text.WindowCount());
  // This position lay in the old window [W, 2W), so stale bytes would answer it without an error.
  EXPECT_THROW(text.Chars(W + 5000), rtl::EReadError);
  EXPECT_TRUE(text.WindowAt(2 * W + 10).empty());

  // A read across the new end delivers what is still there.
  std::string_view window = text.WindowAt(W + 10);
  // The file now ends at W + 1000, which leaves 990 bytes from W + 10 on.
  EXPECT_EQ(990u, window.size());
  EXPECT_EQ(ByteAt(W + 10), window[0]);
  EXPECT_EQ(ByteAt(W + 999), text.Chars(W + 999));
  EXPECT_EQ(3 * W, text.FileSize());
}
