/*
 * Runs the scan of a text file on a thread of its own and checks how it ends: at the end of the
 * text, by an abort asked before or during it, or by an error that the thread keeps. A test writes
 * FText, builds an indexer over it, makes the thread with that indexer, and reads the results from
 * the indexer once the thread has ended. Tests that steer the timing replace the read call through
 * os::SetReadCall and put it back with nullptr after the thread has ended.
 */
#include "index/u_IndexerThread.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "os/Files.h"
#include "rtl/Exceptions.h"

using vandrel_test::TempDir;
using vandrel_test::WriteFile;

namespace {

// `_Bytes` bytes of lines of 40 to 160 bytes: one block of them repeated.
std::string Text(size_t _Bytes) {
  std::string block;
  // i * 53 % 120 is taken before the 40 is added, so lengths jump about: 40, 93, 146, 79 and so
  // on, plus the line feed.
  for (int i = 0; block.size() < 65536; ++i)
    block += std::string(static_cast<size_t>(40 + i * 53 % 120), static_cast<char>('a' + i % 26)) + "\n";
  std::string text;
  // The loop overshoots by less than one block, so this room is enough without growing again.
  text.reserve(_Bytes + block.size());
  while (text.size() < _Bytes)
    text += block;
  // The cut may fall inside a line, so the text need not end in a line feed.
  text.resize(_Bytes);
  return text;
}

// One more than the number of line feeds, the way the indexer counts: "a\nb\n" has 3 lines and an
// empty text has 1.
int32_t LinesOf(const std::string& _Text) {
  int32_t lines = 1;
  for (const char *p = _Text.data(), *end = p + _Text.size();
       (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))); ++p)
    ++lines;
  return lines;
}

// Linux keeps at most 15 characters of a thread's name, and "TIndexerThread" has 14, so it can be
// compared whole. A thread that ends during the listing gives no line and is passed over.
bool SomeThreadIsNamed(const std::string& _Name) {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string seen;
    if (std::getline(comm, seen) && seen == _Name)
      return true;
  }
  return false;
}

class IndexerThread : public testing::Test {
protected:
  // Declared first because the two names below are built from it in the order of declaration.
  TempDir FDir;
  std::string FText = FDir.file("text.log");
  std::string FIndex = FText + ".LineIndex";
};

} // namespace

// Reads wait here while HeldReads is set, which holds the scan on its thread.
std::atomic<bool> HeldReads{false};

int64_t HeldRead(os::THandle _Handle, void* _Buffer, uint64_t _Count) {
  while (HeldReads.load())
    std::this_thread::yield();
  return read(_Handle, _Buffer, _Count);
}

TEST_F(IndexerThread, IsNamedAfterItsClassAndAnnouncesItOnItsOwnThread) {
  WriteFile(FText, "a\nb\n");
  TTextFileIndexer indexer(FText);
  // Set before the thread is made, so that its first read cannot slip past.
  HeldReads = true;
  os::SetReadCall(HeldRead);
  rtl::TThreadPtr<TIndexerThread> thread = rtl::MakeThread<TIndexerThread>(indexer);
  EXPECT_EQ("TIndexerThread", thread->Name());
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool named = false;
  while (!(named = SomeThreadIsNamed("TIndexerThread")) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  EXPECT_TRUE(named);
  // Must come before WaitFor, which would otherwise wait for a read that is still held.
  HeldReads = false;
  thread->WaitFor();
  os::SetReadCall(nullptr);
  EXPECT_EQ(3, indexer.LineCount());
}

TEST_F(IndexerThread, ReleasingTheThreadWithoutAbortWaitsForTheWholeScan) {
  std::string text = Text(3 << 20);
  WriteFile(FText, text);
  TTextFileIndexer indexer(FText);
  rtl::TThreadPtr<TIndexerThread> thread = rtl::MakeThread<TIndexerThread>(indexer);
  // Nothing waits explicitly here: reset itself must block until the scan is over, or the checks
  // below would see a part of it.
  thread.reset();
  EXPECT_TRUE(indexer.Done());
  EXPECT_EQ(LinesOf(text), indexer.LineCount());
  EXPECT_EQ(static_cast<int64_t>(text.size()), indexer.ScanBytesRead());
}

// Every read takes a millisecond more, so a scan of many reads is still running when asked to stop.
int64_t SlowRead(os::THandle _Handle, void* _Buffer, uint64_t _Count) {
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return read(_Handle, _Buffer, _Count);
}

TEST_F(IndexerThread, AnAbortDuringTheScanEndsItSilentlyKeepingTheLinesFound) {
  std::string text = Text(64 << 20);
  WriteFile(FText, text);
  int32_t found = 0;
  {
    TTextFileIndexer indexer(FText);
    os::SetReadCall(SlowRead);
    rtl::TThreadPtr<TIndexerThread> thread = rtl::MakeThread<TIndexerThread>(indexer);
    // The count grows while the scan runs, read from this thread under the indexer's lock.
    while (indexer.LineCount() < 1000 && !thread->Finished())
      std::this_thread::yield();
    // The loop also ends when the thread has finished, so a scan that ended too early fails at
    // Done below instead of leaving the test spinning.
    indexer.RequestAbort();
    thread->WaitFor();
    os::SetReadCall(nullptr);
    EXPECT_FALSE(thread->FatalException());
    ASSERT_FALSE(indexer.Done()) << "the scan ended before the abort was asked";
    found = indexer.LineCount();
    EXPECT_GE(found, 1000);
    EXPECT_LT(found, LinesOf(text));
    // The thread goes before the indexer it works on is closed.
    thread.reset();
    indexer.Close();
  }
  EXPECT_EQ(8, vandrel_test::FileSizeOf(FIndex) % 8192); // whole pages and the trailer

  // The next opening finds the lines kept and completes them.
  TTextFileIndexer indexer(FText);
  EXPECT_EQ(found, indexer.LineCount());
  // Releasing the thread at once waits for the rest of the scan, as tested above.
  rtl::MakeThread<TIndexerThread>(indexer).reset();
  EXPECT_TRUE(indexer.Done());
  EXPECT_EQ(LinesOf(text), indexer.LineCount());
}

TEST_F(IndexerThread, AnAbortAskedBeforeTheStartStopsTheScanAtOnce) {
  WriteFile(FText, Text(1 << 20));
  TTextFileIndexer indexer(FText);
  // The request is kept in the indexer, so it holds for a thread made later.
  indexer.RequestAbort();
  rtl::TThreadPtr<TIndexerThread> thread = rtl::MakeThread<TIndexerThread>(indexer);
  thread->WaitFor();
  EXPECT_FALSE(thread->FatalException());
  EXPECT_FALSE(indexer.Done());
  EXPECT_EQ(1, indexer.LineCount());
  EXPECT_EQ(0, indexer.ScanBytesRead());
}

TEST_F(IndexerThread, AFailingScanEndsTheThreadKeepingItsErrorWithDoneFalse) {
  WriteFile(FText, "a\nb\n");
  TTextFileIndexer indexer(FText);
  std::remove(FText.c_str()); // gone before the scan opens it
  rtl::TThreadPtr<TIndexerThread> thread = rtl::MakeThread<TIndexerThread>(indexer);
  thread->WaitFor();
  EXPECT_FALSE(indexer.Done());
  EXPECT_EQ(0, indexer.LineCount());
  // Asserted, because rethrowing a null exception_ptr is undefined.
  ASSERT_TRUE(thread->FatalException());
  try {
    std::rethrow_exception(thread->FatalException());
  } catch (const rtl::EOSError& e) {
    EXPECT_EQ(2u, e.ErrorCode);
  }
}
