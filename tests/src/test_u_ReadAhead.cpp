#include "work/u_ReadAhead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "TempDir.h"
#include "os/Files.h"
#include "rtl/Exceptions.h"
#include "work/u_OrderedWork.h"

namespace {

using vandrel_test::TempDir;
using vandrel_test::WriteFile;

// Bytes that differ from piece to piece, so that a piece put in the wrong place shows.
std::string Numbered(int64_t _Bytes) {
  std::string text;
  for (int64_t i = 0; static_cast<int64_t>(text.size()) < _Bytes; ++i)
    text += std::to_string(i * 7919) + (i % 13 == 0 ? "\n" : " ");
  text.resize(static_cast<size_t>(_Bytes));
  return text;
}

const std::function<bool()> NeverStop = [] { return false; };

class ReadAhead : public ::testing::Test {
protected:
  TempDir FDir;
  const std::string FFile = FDir.file("text.log");
};

// Ranges of several pieces, across the file's end and past it, read in the order queued.
TEST_F(ReadAhead, RangesArriveInTheirBuffersUpToTheFilesEnd) {
  const int64_t size = 3 * ChunkPieceBytes + 12345;
  const std::string text = Numbered(size);
  WriteFile(FFile, text);
  struct TCase {
    int64_t From;
    int64_t To;
    int64_t Expected; // where the bytes end
  };
  const TCase cases[] = {
      {0, 2 * ChunkPieceBytes + 7, 2 * ChunkPieceBytes + 7},
      {ChunkPieceBytes - 5, ChunkPieceBytes + 5, ChunkPieceBytes + 5},
      {size - 100, size + 4096, size},
      {size + 10, size + 20, size + 10},
      {4096, 4096, 4096},
  };
  TReadAhead ahead(FFile);
  std::vector<std::string> buffers;
  buffers.reserve(std::size(cases)); // a short string's bytes move with it
  std::vector<int64_t> ranges;
  for (const TCase& c : cases) {
    buffers.emplace_back(static_cast<size_t>(c.To - c.From), '\0');
    ranges.push_back(ahead.Queue(buffers.back().data(), c.From, c.To));
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TCase& c = cases[i];
    SCOPED_TRACE(i);
    // Halfway first: a wait for part of a range gives at least that part.
    const int64_t half = c.From + (c.Expected - c.From) / 2;
    EXPECT_GE(ahead.Wait(ranges[i], half, NeverStop), half);
    ASSERT_EQ(c.Expected, ahead.Wait(ranges[i], c.To, NeverStop));
    const auto arrived = static_cast<size_t>(c.Expected - c.From);
    EXPECT_EQ(text.substr(std::min(static_cast<size_t>(c.From), text.size()), arrived), buffers[i].substr(0, arrived));
  }
}

int64_t FailingRead(os::THandle, void*, uint64_t) {
  errno = EIO;
  return -1;
}

// The reader of the range tells a failure from the end itself: the range only stops short.
TEST_F(ReadAhead, AFailedReadEndsTheRangeWhereItFailed) {
  WriteFile(FFile, Numbered(3 * ChunkPieceBytes));
  TReadAhead ahead(FFile);
  std::string buffer(static_cast<size_t>(2 * ChunkPieceBytes), '\0');
  os::SetReadCall(FailingRead);
  const int64_t range = ahead.Queue(buffer.data(), ChunkPieceBytes, 3 * ChunkPieceBytes);
  const int64_t reached = ahead.Wait(range, 3 * ChunkPieceBytes, NeverStop);
  os::SetReadCall(nullptr);
  EXPECT_EQ(ChunkPieceBytes, reached);
}

// A read that waits at a gate the test opens, so that a range is surely in its first piece, and
// the ranges after it not started, when Clear is called.
std::atomic<bool> GateEntered{false};
std::atomic<bool> GateOpen{false};

int64_t GatedRead(os::THandle _Handle, void* _Buffer, uint64_t _Count) {
  GateEntered = true;
  while (!GateOpen)
    std::this_thread::yield();
  return ::read(_Handle, _Buffer, _Count);
}

// Clear drops the ranges not started and ends the one being read after its piece; then their
// buffers are the caller's again, and the ranges queued after still arrive.
TEST_F(ReadAhead, ClearedRangesAreNoLongerWrittenAndTheNextRangesStillArrive) {
  const int64_t size = 4 * ChunkPieceBytes;
  const std::string text = Numbered(size);
  WriteFile(FFile, text);
  TReadAhead ahead(FFile);
  std::string first(static_cast<size_t>(size), '\0'), second(static_cast<size_t>(size), '\0');
  GateEntered = false;
  GateOpen = false;
  os::SetReadCall(GatedRead);
  const int64_t reading = ahead.Queue(first.data(), 0, size);
  const int64_t waiting = ahead.Queue(second.data(), 0, size);
  while (!GateEntered)
    std::this_thread::yield();
  {
    // Clear waits for the piece being read: the gate opens once it is called (all but surely).
    const std::jthread opener([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      GateOpen = true;
    });
    ahead.Clear();
  }
  os::SetReadCall(nullptr);
  EXPECT_EQ(0, ahead.Wait(waiting, size, NeverStop)) << "the range not started yet is dropped unread";
  // What arrived before is the file's; nothing arrives after.
  for (const auto& [range, buffer] : {std::pair{reading, &first}, std::pair{waiting, &second}}) {
    const int64_t reached = ahead.Wait(range, size, NeverStop);
    ASSERT_LE(reached, size);
    EXPECT_EQ(text.substr(0, static_cast<size_t>(reached)), buffer->substr(0, static_cast<size_t>(reached)));
    buffer->assign(buffer->size(), 'X');
  }
  std::string third(static_cast<size_t>(size), '\0');
  const int64_t after = ahead.Queue(third.data(), 0, size);
  ASSERT_EQ(size, ahead.Wait(after, size, NeverStop));
  EXPECT_EQ(text, third);
  EXPECT_EQ(std::string(first.size(), 'X'), first);
  EXPECT_EQ(std::string(second.size(), 'X'), second);
}

// A wait the caller stops returns with what arrived, even while a read hangs.
TEST_F(ReadAhead, AStoppedWaitReturnsWhatArrivedSoFar) {
  const int64_t size = 2 * ChunkPieceBytes;
  WriteFile(FFile, std::string(static_cast<size_t>(size), 'a'));
  std::string buffer(static_cast<size_t>(size), '\0');
  TReadAhead ahead(FFile);
  GateEntered = false;
  GateOpen = false;
  os::SetReadCall(GatedRead);
  const int64_t range = ahead.Queue(buffer.data(), 0, size);
  while (!GateEntered)
    std::this_thread::yield();
  EXPECT_EQ(0, ahead.Wait(range, size, [] { return true; }));
  GateOpen = true;
  EXPECT_EQ(size, ahead.Wait(range, size, NeverStop));
  os::SetReadCall(nullptr);
}

} // namespace
