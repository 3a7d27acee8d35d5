#include "u_IndexerThread.h"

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

// `bytes` bytes of lines of 40 to 160 bytes: one block of them repeated.
std::string Text(size_t bytes) {
  std::string block;
  for (int i = 0; block.size() < 65536; ++i)
    block += std::string(static_cast<size_t>(40 + i * 53 % 120), static_cast<char>('a' + i % 26)) + "\n";
  std::string text;
  text.reserve(bytes + block.size());
  while (text.size() < bytes)
    text += block;
  text.resize(bytes);
  return text;
}

int32_t LinesOf(const std::string& text) {
  int32_t lines = 1;
  for (const char* p = text.data(), *end = p + text.size();
       (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))); ++p)
    ++lines;
  return lines;
}

bool SomeThreadIsNamed(const std::string& name) {
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::ifstream comm(task.path() / "comm");
    std::string seen;
    if (std::getline(comm, seen) && seen == name)
      return true;
  }
  return false;
}

class IndexerThread : public testing::Test {
protected:
  TempDir m_dir;
  std::string m_text = m_dir.file("text.log");
  std::string m_index = m_text + ".LineIndex";
};

} // namespace

// Reads wait here while HeldReads is set, which holds the scan on its thread.
std::atomic<bool> HeldReads{false};

int64_t HeldRead(os::THandle handle, void* buffer, uint64_t count) {
  while (HeldReads.load())
    std::this_thread::yield();
  return read(handle, buffer, count);
}

TEST_F(IndexerThread, IsNamedAfterItsClassAndAnnouncesItOnItsOwnThread) {
  WriteFile(m_text, "a\nb\n");
  TTextFileIndexer indexer(m_text);
  HeldReads = true;
  os::SetReadCall(HeldRead);
  rtl::TThreadPtr<TIndexerThread> thread = rtl::MakeThread<TIndexerThread>(indexer);
  EXPECT_EQ("TIndexerThread", thread->Name());
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool named = false;
  while (!(named = SomeThreadIsNamed("TIndexerThread")) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  EXPECT_TRUE(named);
  HeldReads = false;
  thread->WaitFor();
  os::SetReadCall(nullptr);
  EXPECT_EQ(3, indexer.LineCount());
}

TEST_F(IndexerThread, ReleasingTheThreadWithoutAbortWaitsForTheWholeScan) {
  std::string text = Text(3 << 20);
  WriteFile(m_text, text);
  TTextFileIndexer indexer(m_text);
  rtl::TThreadPtr<TIndexerThread> thread = rtl::MakeThread<TIndexerThread>(indexer);
  thread.reset();
  EXPECT_TRUE(indexer.Done());
  EXPECT_EQ(LinesOf(text), indexer.LineCount());
  EXPECT_EQ(static_cast<int64_t>(text.size()), indexer.ScanBytesRead());
}

TEST_F(IndexerThread, AnAbortDuringTheScanEndsItSilentlyKeepingTheLinesFound) {
  std::string text = Text(64 << 20);
  WriteFile(m_text, text);
  int32_t found = 0;
  {
    TTextFileIndexer indexer(m_text);
    rtl::TThreadPtr<TIndexerThread> thread = rtl::MakeThread<TIndexerThread>(indexer);
    // The count grows while the scan runs, read from this thread under the indexer's lock.
    while (indexer.LineCount() < 1000 && !thread->Finished())
      std::this_thread::yield();
    indexer.RequestAbort();
    thread->WaitFor();
    EXPECT_FALSE(thread->FatalException());
    if (indexer.Done())
      GTEST_SKIP() << "the scan ended before the abort was asked";
    found = indexer.LineCount();
    EXPECT_GE(found, 1000);
    EXPECT_LT(found, LinesOf(text));
    thread.reset();
    indexer.Close();
  }
  EXPECT_EQ(8, vandrel_test::FileSizeOf(m_index) % 8192); // whole pages and the trailer

  // The next opening finds the lines kept and completes them.
  TTextFileIndexer indexer(m_text);
  EXPECT_EQ(found, indexer.LineCount());
  rtl::MakeThread<TIndexerThread>(indexer).reset();
  EXPECT_TRUE(indexer.Done());
  EXPECT_EQ(LinesOf(text), indexer.LineCount());
}

TEST_F(IndexerThread, AnAbortAskedBeforeTheStartStopsTheScanAtOnce) {
  WriteFile(m_text, Text(1 << 20));
  TTextFileIndexer indexer(m_text);
  indexer.RequestAbort();
  rtl::TThreadPtr<TIndexerThread> thread = rtl::MakeThread<TIndexerThread>(indexer);
  thread->WaitFor();
  EXPECT_FALSE(thread->FatalException());
  EXPECT_FALSE(indexer.Done());
  EXPECT_EQ(1, indexer.LineCount());
  EXPECT_EQ(0, indexer.ScanBytesRead());
}

TEST_F(IndexerThread, AFailingScanEndsTheThreadKeepingItsErrorWithDoneFalse) {
  TTextFileIndexer indexer(m_text); // the text file does not exist
  rtl::TThreadPtr<TIndexerThread> thread = rtl::MakeThread<TIndexerThread>(indexer);
  thread->WaitFor();
  EXPECT_FALSE(indexer.Done());
  EXPECT_EQ(0, indexer.LineCount());
  ASSERT_TRUE(thread->FatalException());
  try {
    std::rethrow_exception(thread->FatalException());
  } catch (const rtl::EOSError& e) {
    EXPECT_EQ(2u, e.ErrorCode);
  }
}
