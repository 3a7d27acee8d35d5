// Drives the line index engine as the main window does, to time a full scan, a reopening, an
// abort and the read of one line; makes test files of ordinary lines and drops a file from the
// page cache, for a cold scan without root.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "index/u_IndexedLine.h"
#include "index/u_IndexerThread.h"
#include "index/u_TextFileIndexer.h"
#include "rtl/Exceptions.h"
#include "u_jxFile.h"

namespace {

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point _Start) { return std::chrono::duration<double>(TClock::now() - _Start).count(); }

// Ends the program with the scan's error, if it had one.
void CheckScan(const rtl::TThreadPtr<TIndexerThread>& _Thread) {
  if (_Thread->FatalException())
    std::rethrow_exception(_Thread->FatalException());
}

// scan and reopen: the time from creating the indexer until both are freed (the index written);
// bytes are those the scan read from the text file. `_Workers` 0: the indexer's default.
int Scan(const std::string& _File, bool _Fresh, int32_t _Workers) {
  if (_Fresh)
    std::remove(TTextFileIndexer::IndexFilenameOf(_File).c_str());
  TClock::time_point start = TClock::now();
  auto indexer = std::make_unique<TTextFileIndexer>(_File);
  indexer->SetScanWorkers(_Workers);
  rtl::TThreadPtr<TIndexerThread> thread = rtl::MakeThread<TIndexerThread>(*indexer);
  thread->WaitFor();
  CheckScan(thread);
  thread.reset();
  int32_t lines = indexer->LineCount();
  int64_t bytes = indexer->ScanBytesRead();
  bool done = indexer->Done();
  indexer->Close();
  indexer.reset();
  double seconds = SecondsSince(start);
  if (!done)
    throw rtl::Exception("the scan did not reach the end");
  std::printf("lines=%d bytes=%lld seconds=%.3f\n", lines, static_cast<long long>(bytes), seconds);
  return 0;
}

// memory: the index a second opener keeps in memory while another holds the index file; the
// bytes it holds against the file's eight a line.
int ScanInMemory(const std::string& _File) {
  const std::string indexName = TTextFileIndexer::IndexFilenameOf(_File);
  std::remove(indexName.c_str());
  TTextFileIndexer holder(_File);
  TClock::time_point start = TClock::now();
  TTextFileIndexer indexer(_File);
  if (!indexer.IndexFilename().empty())
    throw rtl::Exception("the index was not kept in memory");
  rtl::TThreadPtr<TIndexerThread> thread = rtl::MakeThread<TIndexerThread>(indexer);
  thread->WaitFor();
  CheckScan(thread);
  thread.reset();
  const double seconds = SecondsSince(start);
  const int32_t lines = indexer.LineCount();
  const int64_t bytes = indexer.IndexMemoryBytes();
  holder.Close();
  std::remove(indexName.c_str());
  std::printf("lines=%d memory_bytes=%lld bytes_per_line=%.3f file_bytes=%lld seconds=%.3f\n", lines,
              static_cast<long long>(bytes), static_cast<double>(bytes) / std::max(lines, 1),
              static_cast<long long>(int64_t(lines) * 8), seconds);
  return 0;
}

int AbortAfter(const std::string& _File, int _Milliseconds) {
  std::remove(TTextFileIndexer::IndexFilenameOf(_File).c_str());
  TTextFileIndexer indexer(_File);
  rtl::TThreadPtr<TIndexerThread> thread = rtl::MakeThread<TIndexerThread>(indexer);
  std::this_thread::sleep_for(std::chrono::milliseconds(_Milliseconds));
  TClock::time_point request = TClock::now();
  indexer.RequestAbort();
  thread->WaitFor();
  double ms = SecondsSince(request) * 1000;
  CheckScan(thread);
  thread.reset();
  std::printf("lines=%d abort_ms=%.3f%s\n", indexer.LineCount(), ms,
              indexer.Done() ? " (ended before the request)" : "");
  return 0;
}

int PrintLine(const std::string& _File, int64_t _Number) {
  TTextFileIndexer indexer(_File);
  rtl::TThreadPtr<TIndexerThread> thread = rtl::MakeThread<TIndexerThread>(indexer);
  thread->WaitFor();
  CheckScan(thread);
  thread.reset();
  if (_Number < 1 || _Number > indexer.LineCount())
    throw rtl::Exception("line " + std::to_string(_Number) + " is not in 1.." + std::to_string(indexer.LineCount()));
  TjxFile display(_File);
  display.OpenReadonly();
  // Checked against its entries and bounded as the window's Copy reads a line.
  constexpr int32_t MostLineBytes = int32_t(256) << 20;
  std::string line;
  if (ReadIndexedLine(indexer, display, static_cast<int32_t>(_Number - 1), MostLineBytes, line) != TIndexedLine::Read)
    throw rtl::Exception("line " + std::to_string(_Number) + " does not fit its index entries");
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  return 0;
}

// Lines of `_Min` to `_Max` bytes (LF included) of printable text, the same for the same arguments.
int MakeFile(const std::string& _File, int64_t _Bytes, int _Min, int _Max) {
  if (_Min < 1 || _Max < _Min)
    throw rtl::Exception("line lengths must be 1 <= MIN <= MAX");
  std::ofstream out(_File, std::ios::binary | std::ios::trunc);
  std::mt19937_64 random(20240601);
  std::uniform_int_distribution<int> length(_Min, _Max);
  std::string chunk;
  int64_t written = 0;
  while (written < _Bytes && out) {
    chunk.clear();
    while (chunk.size() < (1 << 20)) {
      int n = length(random);
      for (int i = 0; i + 1 < n; ++i)
        chunk += static_cast<char>(' ' + (random() % 95));
      chunk += '\n';
    }
    int64_t n = std::min<int64_t>(static_cast<int64_t>(chunk.size()), _Bytes - written);
    out.write(chunk.data(), n);
    written += n;
  }
  if (!out)
    throw rtl::Exception("cannot write " + _File);
  return 0;
}

// Drops the file's pages from the page cache (written back first), so that the next read of it
// comes from the disk.
int Evict(const std::string& _File) {
  int fd = open(_File.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0)
    fd = open(_File.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    throw rtl::Exception("cannot open " + _File);
  fdatasync(fd);
  const int error = posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
  close(fd);
  if (error != 0)
    throw rtl::Exception("the OS refused to drop the pages of " + _File);
  return 0;
}

int Usage() {
  std::cerr << "usage: index_bench scan FILE [WORKERS]  fresh index (WORKERS 0 or none: the default);\n"
               "                                       lines=N bytes=<read> seconds=S\n"
               "       index_bench reopen FILE    index kept; the same for the time to Done\n"
               "       index_bench memory FILE    the index held in memory (its file held by another);\n"
               "                                       lines=N memory_bytes=B bytes_per_line=R ...\n"
               "       index_bench abort FILE MS  abort after MS ms; lines=N abort_ms=T\n"
               "       index_bench line FILE N    line N (1-based) as the window reads it\n"
               "       index_bench make FILE BYTES [MIN MAX]  a file of lines of MIN to MAX bytes (40 160)\n"
               "       index_bench evict FILE     drop FILE from the page cache\n";
  return 2;
}

} // namespace

int main(int _Argc, char** _Argv) {
  if (_Argc < 3)
    return Usage();
  std::string command = _Argv[1], file = _Argv[2];
  try {
    if (command == "scan" && (_Argc == 3 || _Argc == 4))
      return Scan(file, true, _Argc == 4 ? std::atoi(_Argv[3]) : 0);
    if (command == "memory" && _Argc == 3)
      return ScanInMemory(file);
    if (command == "reopen" && _Argc == 3)
      return Scan(file, false, 0);
    if (command == "abort" && _Argc == 4)
      return AbortAfter(file, std::atoi(_Argv[3]));
    if (command == "line" && _Argc == 4)
      return PrintLine(file, std::atoll(_Argv[3]));
    if (command == "make" && _Argc == 4)
      return MakeFile(file, std::atoll(_Argv[3]), 40, 160);
    if (command == "make" && _Argc == 6)
      return MakeFile(file, std::atoll(_Argv[3]), std::atoi(_Argv[4]), std::atoi(_Argv[5]));
    if (command == "evict" && _Argc == 3)
      return Evict(file);
  } catch (const std::exception& e) {
    std::cerr << "index_bench: " << e.what() << "\n";
    return 1;
  }
  return Usage();
}
