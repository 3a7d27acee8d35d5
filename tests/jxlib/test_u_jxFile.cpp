/*
 * Exercises TjxFile and the two line readers on real files, on /dev/full and on in-memory streams.
 * The file tests set access, sharing and disposition first, then open, and compare the error code
 * and the full message of each failure. Failures that are hard to provoke are injected through
 * process-wide hooks for the open and read calls, which have to be taken out again after use;
 * others come from file size limits, locks or a child process with fewer rights. The line reader
 * tests share tables that give the start position, the expected line and the position afterwards.
 */
#include "u_jxFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "FileSizeLimit.h"
#include "GermanLocale.h"
#include "TempDir.h"
#include "os/Errors.h"
#include "rtl/Exceptions.h"

using vandrel_test::TempDir;
using vandrel_test::TFileSizeLimit;
using vandrel_test::WriteFile;

namespace {

// Used as both the user and the group id when the child gives up root.
constexpr uid_t Nobody = 65534;

// Runs `_Body` without root's power to bypass file permissions (in a child process as user
// nobody when the tests run as root) and returns what it returned, or the escaped exception.
std::string RunUnprivileged(const std::function<std::string()>& _Body) {
  // Turns an exception into text, because text is all that can pass through the pipe, and an
  // exception in the child must not unwind into a second copy of the test runner.
  auto guarded = [&] {
    try {
      return _Body();
    } catch (const std::exception& e) {
      return std::string("exception: ") + e.what();
    }
  };
  if (geteuid() != 0)
    return guarded();
  int fds[2];
  if (pipe(fds) != 0)
    return "no pipe";
  pid_t child = fork();
  // The child has its own copy of the memory, so whatever _Body changes there is lost. Only the
  // returned text and changes to the file system reach the parent.
  if (child == 0) {
    close(fds[0]);
    // The group has to go first: once setuid has given up root, the process may no longer change
    // its group. If either call fails the body is not run, since it would still have root's
    // rights.
    std::string out = setgid(Nobody) == 0 && setuid(Nobody) == 0 ? guarded() : "no setuid";
    ssize_t ignored = write(fds[1], out.data(), out.size());
    (void)ignored;
    // Leaves without running exit handlers or the destructors of objects copied from the parent,
    // which belong to the parent's run.
    _exit(0);
  }
  // While the parent holds a write end of its own, read would wait for more data and never report
  // the end.
  close(fds[1]);
  std::string out;
  char buffer[256];
  // The pipe is drained before the child is waited for. In the other order, a result larger than
  // the pipe's buffer would block the child in write and the parent in waitpid.
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
    out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  waitpid(child, nullptr, 0);
  return out;
}

// A temporary folder that user nobody may enter.
class TSharedTempDir : public TempDir {
public:
  // Others get read and search permission but no write permission, so nobody can reach files in
  // the folder by name but cannot add or remove any.
  TSharedTempDir() { chmod(path().c_str(), 0755); }
  // A file of the given mode, handed to nobody when `_NobodyOwns`.
  std::string File(const std::string& _Name, mode_t _Mode, bool _NobodyOwns) const {
    WriteFile(file(_Name), "content");
    if (_NobodyOwns && geteuid() == 0 && chown(file(_Name).c_str(), Nobody, Nobody) != 0)
      return "";
    chmod(file(_Name).c_str(), _Mode);
    return file(_Name);
  }
};

mode_t ModeOf(const std::string& _Name) {
  struct stat info;
  // The mask drops the file type and keeps the permission bits. A file that cannot be examined
  // also gives 0, the same as mode 0000.
  return stat(_Name.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

std::string OpenMessage(const std::string& _Text, const std::string& _Name) {
  return "Cannot open \"" + _Name + "\": " + _Text + ".";
}

const TFileAccessModeSet ReadWrite{TFileAccessMode::Read, TFileAccessMode::Write};

} // namespace

TEST(jxFile, ANewFileIsClosedWithTheDefaultSettings) {
  TjxFile file("some name");
  EXPECT_EQ("some name", file.Filename());
  EXPECT_EQ(TFileAccessModeSet{TFileAccessMode::Read}, file.AccessMode());
  EXPECT_EQ(TFileAccessModeSet{TFileAccessMode::Read}, file.ShareMode());
  EXPECT_EQ(TCreateDisposition::OpenExisting, file.CreateDisposition());
  EXPECT_EQ(nullptr, file.SecurityAttributes());
  EXPECT_EQ(0x80u, file.FileAttributes());
  EXPECT_EQ(0u, file.FileFlags());
  EXPECT_FALSE(file.ResetReadonly());
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(os::INVALID_HANDLE_VALUE, file.Handle());
  // Closing a file that was never opened is allowed and changes nothing.
  file.Close();
  EXPECT_FALSE(file.IsOpen());
}

TEST(jxFile, OpenReadonlyReadsWhileOthersMayWrite) {
  TempDir dir;
  WriteFile(dir.file("text"), "abc");
  TjxFile reader(dir.file("text"));
  // These three settings are the ones OpenReadonly has to replace. CreateAlways would empty the
  // file if it were still in force, which the size of 3 below rules out.
  reader.SetCreateDisposition(TCreateDisposition::CreateAlways);
  reader.SetShareMode({});
  reader.SetAccessMode(ReadWrite);
  reader.OpenReadonly();
  EXPECT_TRUE(reader.IsOpen());
  EXPECT_EQ(TCreateDisposition::OpenExisting, reader.CreateDisposition());
  EXPECT_EQ(ReadWrite, reader.ShareMode());
  EXPECT_EQ(TFileAccessModeSet{TFileAccessMode::Read}, reader.AccessMode());
  EXPECT_EQ(3, reader.Size());

  TjxFile writer(dir.file("text"));
  writer.SetAccessMode(ReadWrite);
  writer.SetShareMode(ReadWrite);
  EXPECT_TRUE(writer.TryOpen());
  // Sharing both excludes nobody: an exclusive opener (its flock) is not held off by the two,
  // and a reader still opens beside it.
  TjxFile exclusive(dir.file("text"));
  exclusive.SetShareMode({});
  EXPECT_TRUE(exclusive.TryOpen());
  TjxFile second(dir.file("text"));
  second.OpenReadonly();
  EXPECT_TRUE(second.IsOpen());

  reader.Close();
  EXPECT_FALSE(reader.IsOpen());
  EXPECT_EQ(os::INVALID_HANDLE_VALUE, reader.Handle());
}

TEST(jxFile, FailedOpensRaiseTheCodeTheTextAndTheNameUnchanged) {
  TempDir dir;
  // Two of the names contain format directives, which must come out in the message as they are and
  // not be expanded.
  for (const char* base : {"plain.log", "50%d%s.log", "%%1:s %0:d %"}) {
    std::string name = dir.file(base);
    std::remove(name.c_str());
    struct TCase {
      const char* What;
      std::string Name;
      TCreateDisposition Disposition;
      // Exists has the file written before the attempt; HeldExclusively also has another TjxFile
      // keep it open without sharing.
      bool Exists, HeldExclusively;
      uint32_t Code;
      const char* Text;
    } cases[] = {
        {"missing", name, TCreateDisposition::OpenExisting, false, false, 2, "No such file or directory"},
        {"no folder", dir.file("none/") + base, TCreateDisposition::OpenAlways, false, false, 3,
         "No such file or directory"},
        {"second exclusive", name, TCreateDisposition::OpenAlways, true, true, 32,
         "File is locked by another program. Try again once that program has closed it"},
        {"create new", name, TCreateDisposition::CreateNew, true, false, 80, "File exists"},
        {"a folder", dir.path(), TCreateDisposition::OpenExisting, true, false, 5, "Is a directory"},
    };
    // The code is more precise than the text: a missing file gives 2 and a missing folder gives 3,
    // both with the words "No such file or directory".
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.What) + " " + base);
      if (c.Exists)
        WriteFile(name, "x");
      TjxFile holder(name);
      // An empty share mode is what makes the later open by the second object fail with code 32.
      holder.SetShareMode({});
      if (c.HeldExclusively)
        holder.Open();
      TjxFile file(c.Name);
      file.SetAccessMode(ReadWrite);
      file.SetShareMode({});
      file.SetCreateDisposition(c.Disposition);
      try {
        file.Open();
        // Records the failure without leaving the function, so the checks and the removal of the
        // file below still run.
        ADD_FAILURE() << "opened";
      } catch (const rtl::EOSError& e) {
        EXPECT_EQ(c.Code, e.ErrorCode);
        EXPECT_EQ(OpenMessage(c.Text, c.Name), e.what());
      }
      EXPECT_FALSE(file.IsOpen());
      if (c.HeldExclusively) {
        // The holder must let go first, or the second attempt would meet the same lock.
        holder.Close();
        file.Open(); // a failed open leaves the stream ready for another one
        EXPECT_TRUE(file.IsOpen());
      }
      std::remove(name.c_str());
    }
  }
}

TEST(jxFile, OpenReadonlyOnAMissingFileRaisesCode2) {
  TempDir dir;
  TjxFile file(dir.file("missing"));
  try {
    file.OpenReadonly();
    FAIL() << "opened";
  } catch (const rtl::EOSError& e) {
    EXPECT_EQ(2u, e.ErrorCode);
    EXPECT_EQ(OpenMessage("No such file or directory", dir.file("missing")), e.what());
  }
  EXPECT_FALSE(file.IsOpen());
}

TEST(jxFile, WritingAReadonlyFileIsDeniedUnlessResetReadonlyClearsTheFlag) {
  TSharedTempDir dir;
  // When the tests run as root this file stays root's, so nobody may neither write it nor change
  // its mode. The next two belong to nobody, which is what allows the readonly flag to be cleared.
  std::string denied = dir.File("denied", 0444, false);
  std::string retried = dir.File("retried", 0444, true);
  std::string unreadable = dir.File("unreadable", 0000, true);
  std::string result = RunUnprivileged([&] {
    std::string out;
    TjxFile plain(denied);
    plain.SetAccessMode(ReadWrite);
    try {
      plain.Open();
      out += "opened;";
    } catch (const rtl::EOSError& e) {
      out += std::to_string(e.ErrorCode) + " " + e.what() + ";";
    }
    TjxFile reset(retried);
    reset.SetAccessMode(ReadWrite);
    reset.SetResetReadonly(true);
    out += reset.TryOpen() ? "retry opened;" : "retry failed;";
    // Read access: the flag is cleared, but there is no second attempt.
    TjxFile readOnly(unreadable);
    readOnly.SetResetReadonly(true);
    // The error code is fetched right after the failed attempt, before another call can replace
    // it.
    out += readOnly.TryOpen() ? "opened" : std::to_string(os::GetLastError());
    return out;
  });
  // The body's three results joined: code 5 with its message, a retry that worked, and code 5
  // again for the file opened for reading.
  EXPECT_EQ("5 " + OpenMessage("Permission denied", denied) + ";retry opened;5", result);
  EXPECT_EQ(0444u, ModeOf(denied));
  // Clearing the flag adds the owner's write bit, 0200, and leaves the rest: 0444 becomes 0644,
  // and 0000 becomes 0200 below.
  EXPECT_EQ(0644u, ModeOf(retried));
  EXPECT_EQ(0200u, ModeOf(unreadable));
}

TEST(jxFile, WriteCheckedWritesOrRaisesWithTheCounts) {
  TempDir dir;
  std::string name = dir.file("50%d%s.log");
  TjxFile closed(name);
  closed.WriteChecked("abc", 0); // nothing to write: not even a closed stream complains

  TjxFile file(name);
  file.SetAccessMode(ReadWrite);
  file.SetCreateDisposition(TCreateDisposition::CreateNew);
  file.Open();
  file.WriteChecked("abc", 3);
  EXPECT_EQ(3, file.Position());
  std::string page(8192, 'p');
  try {
    // The file already holds 3 bytes, so only 97 of the 8192 fit under a limit of 100. The limit
    // object goes out of scope with the try block, before the handler runs.
    TFileSizeLimit limit(100);
    file.WriteChecked(page.data(), 8192);
    FAIL() << "no short write";
  } catch (const rtl::EOSError& e) {
    EXPECT_EQ(os::ERROR_FILE_TOO_LARGE, e.ErrorCode);
    EXPECT_EQ("Cannot write to \"" + name + "\": File too large (wrote 97 of 8192 bytes).", e.what());
  }
  // The position counts the bytes that did get written, 3 + 97.
  EXPECT_EQ(100, file.Position());
  EXPECT_EQ(100, vandrel_test::FileSizeOf(name));
}

TEST(jxFile, WriteCheckedOnAFullDeviceIsDiskFull) {
  // On Linux this device can be opened like a file but answers each write with "no space left", so
  // a full disk can be tested without filling one.
  TjxFile full("/dev/full");
  full.SetAccessMode({TFileAccessMode::Write});
  full.SetShareMode(ReadWrite);
  full.Open();
  try {
    full.WriteChecked("abc", 3);
    FAIL() << "no error";
  } catch (const rtl::EOSError& e) {
    EXPECT_EQ(112u, e.ErrorCode);
    EXPECT_STREQ("Cannot write to \"/dev/full\": No space left on device (wrote 0 of 3 bytes).", e.what());
  }
}

namespace {

// What the OS calls put in below fail with: for failures no machine has on demand.
int InjectedErrno = 0;

// Every open fails with `_Errno` until SetOpenCall(nullptr).
void RefuseOpens(int _Errno) {
  InjectedErrno = _Errno;
  os::SetOpenCall([](const char*, int, unsigned) {
    errno = InjectedErrno;
    return -1;
  });
}

// Every read fails with `_Errno` until SetReadCall(nullptr).
void FailReads(int _Errno) {
  InjectedErrno = _Errno;
  os::SetReadCall([](os::THandle, void*, uint64_t) -> int64_t {
    errno = InjectedErrno;
    return -1;
  });
}

} // namespace

// Each failure names its file and says what happened in the C library's words in the C locale,
// whatever the process's is (Qt sets it from the user's environment): no Win32 number, no
// doubled full stop, no "Error" glued before the text.
TEST(jxFile, FailuresNameTheFileAndSayWhatHappenedInTheSystemsWords) {
  TempDir dir;
  const std::string plain = dir.file("report 100%.log");
  WriteFile(plain, "some text");
  // 300 characters exceed the 255 bytes that common Linux file systems allow for one name.
  const std::string tooLong = dir.file(std::string(300, 'n'));
  // Only the "locked" case opens it; the end of each round closes it again, so the other cases can
  // open the same file.
  TjxFile holder(plain);
  holder.SetShareMode({});
  const auto open = [](const std::string& _Name) {
    TjxFile file(_Name);
    file.SetShareMode({});
    file.Open();
  };
  struct TCase {
    const char* What;
    // Each action is expected to end in an EOSError. Returning normally counts as a failure of the
    // case.
    std::function<void()> Act;
    uint32_t Code;
    std::string Expected;
  } const cases[] = {
      {"EACCES",
       [&] {
         RefuseOpens(EACCES);
         open(plain);
       },
       os::ERROR_ACCESS_DENIED, "Cannot open \"" + plain + "\": Permission denied."},
      {"ENOSPC creating",
       [&] {
         RefuseOpens(ENOSPC);
         open(plain);
       },
       os::ERROR_DISK_FULL, "Cannot open \"" + plain + "\": No space left on device."},
      {"ENAMETOOLONG", [&] { open(tooLong); }, os::ERROR_FILENAME_EXCED_RANGE,
       "Cannot open \"" + tooLong + "\": File name too long."},
      {"ENOENT", [&] { open(dir.file("missing.log")); }, os::ERROR_FILE_NOT_FOUND,
       "Cannot open \"" + dir.file("missing.log") + "\": No such file or directory."},
      {"locked",
       [&] {
         // The holder has to be open before the second attempt, which then fails on the lock
         // instead of on the name.
         holder.Open();
         open(plain);
       },
       os::ERROR_SHARING_VIOLATION,
       "Cannot open \"" + plain + "\": File is locked by another program. Try again once that program has closed it."},
      {"ENOSPC writing",
       [] {
         TjxFile full("/dev/full");
         full.SetAccessMode({TFileAccessMode::Write});
         full.SetShareMode(ReadWrite);
         full.Open();
         full.WriteChecked("abc", 3);
       },
       os::ERROR_DISK_FULL, "Cannot write to \"/dev/full\": No space left on device (wrote 0 of 3 bytes)."},
      {"EIO reading",
       [&] {
         TjxFile file(plain);
         file.OpenReadonly();
         file.SetPosition(5);
         // Set only after the file is open and positioned, so that the failure belongs to the read
         // and the message can name offset 5.
         FailReads(EIO);
         char buffer[4];
         file.ReadReporting(buffer, 4);
       },
       os::ERROR_IO_DEVICE, "Cannot read \"" + plain + "\" at offset 5: Input/output error."},
      {"truncating a file open for reading",
       [&] {
         TjxFile file(plain);
         file.OpenReadonly();
         file.SetPosition(2);
         file.Truncate();
       },
       os::ERROR_INVALID_PARAMETER, "Cannot truncate \"" + plain + "\" at offset 2: Invalid argument."},
      {"identity of a closed file", [&] { TjxFile(plain).Identity(); }, os::ERROR_INVALID_HANDLE,
       "Cannot tell which file \"" + plain + "\" is: Bad file descriptor."},
  };
  // Without a German locale installed, only the process's own locale is tried.
  for (const bool german : {false, true}) {
    // Stays empty in the first round. In the second it holds the German locale until the round
    // ends, so messages are built while that locale is active.
    std::optional<vandrel_test::TGermanLocale> locale;
    if (german && !locale.emplace(LC_ALL).Active())
      break;
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(c.What) + (german ? " in a German locale" : ""));
      try {
        c.Act();
        ADD_FAILURE() << "no error";
      } catch (const rtl::EOSError& e) {
        EXPECT_EQ(c.Code, e.ErrorCode);
        EXPECT_EQ(c.Expected, e.what());
      }
      // Runs after each case, failed or not. A hook left in place would make the next case's open
      // or read fail with the wrong error.
      os::SetOpenCall(nullptr);
      os::SetReadCall(nullptr);
      holder.Close();
    }
  }
}

TEST(jxFile, ASparseFileAboveFourGiBIsReadAndWrittenPastTwoToThe32) {
  TempDir dir;
  std::string name = dir.file("sparse");
  // The cast comes before the shift because 5 << 30 does not fit an int. With its upper half cut
  // off, the offset below would become 12345, so a 32-bit position anywhere would reach the wrong
  // place.
  const int64_t size = int64_t(5) << 30;
  const int64_t far = (int64_t(1) << 32) + 12345;
  WriteFile(name, "");
  // Extends the empty file to 5 GiB without writing data; the gap reads as zeros and takes next to
  // no disk space.
  ASSERT_EQ(0, truncate(name.c_str(), size));

  TjxFile file(name);
  file.SetAccessMode(ReadWrite);
  file.SetShareMode({});
  file.Open();
  EXPECT_EQ(size, file.Size());
  file.SetPosition(far);
  file.WriteChecked("line one\r\nline two", 18);
  EXPECT_EQ(far + 18, file.Position());
  // Asking for the size must not move the position, hence the same position check before and after
  // it. The size itself stays the same because the write landed inside the file.
  EXPECT_EQ(size, file.Size());
  EXPECT_EQ(far + 18, file.Position());

  // Skips "line one" and its CR LF, 8 + 2 bytes, to the start of "line two".
  file.SetPosition(far + 10);
  char buffer[8];
  file.ReadBuffer(buffer, 8);
  EXPECT_EQ("line two", std::string(buffer, 8));
  EXPECT_EQ(far + 18, file.Seek(0, rtl::TSeekOrigin::soCurrent));
  EXPECT_EQ(size - 1, file.Seek(-1, rtl::TSeekOrigin::soEnd));
  file.Close();

  TjxFile display(name);
  display.OpenReadonly();
  display.SetPosition(far);
  std::string line;
  // The result counts the text without its terminator, yet the position moves past the CR LF, to
  // far + 10.
  EXPECT_EQ(8, ReadLineFromStream(display, line));
  EXPECT_EQ("line one", line);
  EXPECT_EQ(far + 10, display.Position());
}

TEST(jxFile, InitSetsTheErrorModeAndAFileSizeLimitFailsAWriteInsteadOfTheProcess) {
  // Both settings are put to their plain state first, so that what is seen afterwards is the work
  // of InitJxFileUnit. It has to run before the fork, because the child inherits how the signal is
  // handled.
  os::SetErrorMode(0);
  std::signal(SIGXFSZ, SIG_DFL);
  InitJxFileUnit();
  EXPECT_EQ(os::SEM_FAILCRITICALERRORS, os::GetErrorMode());
  // In a child, so that the default action would end that one only.
  vandrel_test::TempDir dir;
  const std::string name = dir.file("limited");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The write of 8192 bytes passes this limit. With the default action, the system would then
    // end the process with SIGXFSZ instead of letting the write fail.
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    TjxFile file(name);
    file.SetAccessMode({TFileAccessMode::Read, TFileAccessMode::Write});
    file.SetCreateDisposition(TCreateDisposition::CreateAlways);
    const std::string bytes(8192, 'x');
    try {
      file.Open();
      file.WriteChecked(bytes.data(), 8192);
    } catch (const rtl::EOSError& e) {
      // The exit status carries the result to the parent: 0 for the expected error, 1 for a
      // different one and 2 for a write that raised nothing.
      _exit(e.ErrorCode == os::ERROR_FILE_TOO_LARGE ? 0 : 1);
    }
    _exit(2);
  }
  int status = 0;
  ASSERT_EQ(child, waitpid(child, &status, 0));
  // A child ended by a signal has no exit status, so this has to hold before the status is read.
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(0, WEXITSTATUS(status));
}

namespace {

// A stream whose reads fail from a given offset on.
class TFailingStream : public rtl::TStringStream {
public:
  TFailingStream(std::string _Data, int64_t _FailAt) : TStringStream(std::move(_Data)), FFailAt(_FailAt) {}
  int32_t Read(void* _Buffer, int32_t _Count) override {
    int64_t position = Position();
    // From the limit on, a read hands out 0 bytes, just as at the end of the data. A read that
    // crosses the limit is shortened to it: with _FailAt 4, a request for 10 bytes at position 0
    // gets 4.
    if (position >= FFailAt)
      return 0;
    return TStringStream::Read(_Buffer, static_cast<int32_t>(std::min<int64_t>(_Count, FFailAt - position)));
  }

private:
  int64_t FFailAt;
};

struct TLineCase {
  const char* What;
  std::string Bytes;
  int64_t Start;
  std::string Line;
  // The position after the call, behind the terminator if there was one.
  int64_t After;
};

std::string As(size_t _Count) { return std::string(_Count, 'a'); }

// CR LF, LF and CR each end a line, and CR LF counts as one terminator even when a block edge
// separates its two bytes. The long cases put terminators around the offsets 4096 and 12288, the
// ends of a first block of 4096 bytes and a second of 8192. A start on the LF of a CR LF gives an
// empty line, and a start past the end leaves the position where it was.
const TLineCase LineCases[] = {
    {"CR LF", "abc\r\ndef", 0, "abc", 5},
    {"LF", "abc\ndef", 0, "abc", 4},
    {"CR", "abc\rdef", 0, "abc", 4},
    {"CR at the end", "abc\r", 0, "abc", 4},
    {"no terminator", "abc", 0, "abc", 3},
    {"LF LF", "\n\nx", 0, "", 1},
    {"LF CR", "\n\r", 0, "", 1},
    {"CR CR", "\r\r", 0, "", 1},
    {"at the end", "abc", 3, "", 3},
    {"past the end", "abc", 7, "", 7},
    {"empty stream", "", 0, "", 0},
    {"from the middle", "abc\ndef\n", 4, "def", 8},
    {"second of CR LF", "abc\r\n", 4, "", 5},
    {"NUL inside", std::string("a\0b\nc", 5), 0, std::string("a\0b", 3), 4},
    {"longer than a block", As(10000) + "\nx", 0, As(10000), 10001},
    {"long, no terminator", As(5000), 0, As(5000), 5000},
    {"CR last in the first block, LF next", As(4095) + "\r\nx", 0, As(4095), 4097},
    {"CR last in the first block, then other", As(4095) + "\rb", 0, As(4095), 4096},
    {"CR last in the first block, then the end", As(4095) + "\r", 0, As(4095), 4096},
    {"CR LF split at the second block's edge", As(12287) + "\r\n", 0, As(12287), 12289},
    {"LF first in the second block", As(4096) + "\nx", 0, As(4096), 4097},
    {"beyond the largest block", As(3 << 20) + "\r\n", 0, As(3 << 20), (3 << 20) + 2},
    {"from a later start across a block edge", "xx\n" + As(4094) + "\r\n", 3, As(4094), 4099},
};

void ExpectLine(rtl::TStream& _Stream, const TLineCase& _Case) {
  SCOPED_TRACE(_Case.What);
  _Stream.SetPosition(_Case.Start);
  // The old content must be replaced, also when the line read is empty.
  std::string line = "junk";
  int32_t length = ReadLineFromStream(_Stream, line);
  EXPECT_EQ(_Case.Line.size(), line.size());
  // Compares inside EXPECT_TRUE so that a mismatch in a line of 3 MiB does not print both texts.
  EXPECT_TRUE(_Case.Line == line);
  EXPECT_EQ(static_cast<int32_t>(_Case.Line.size()), length);
  EXPECT_EQ(_Case.After, _Stream.Position());
}

} // namespace

TEST(ReadLineFromStream, LinesFromAStringStream) {
  for (const TLineCase& c : LineCases) {
    rtl::TStringStream stream(c.Bytes);
    ExpectLine(stream, c);
  }
}

TEST(ReadLineFromStream, LinesFromAFile) {
  TempDir dir;
  for (const TLineCase& c : LineCases) {
    WriteFile(dir.file("lines"), c.Bytes);
    TjxFile file(dir.file("lines"));
    file.OpenReadonly();
    ExpectLine(file, c);
  }
}

TEST(ReadLineFromStream, ConsecutiveCallsWalkTheLines) {
  // LF CR is two terminators, which gives the empty line after "two". In "\r\r\n" the first CR
  // ends "three", and the CR LF after it ends another empty line.
  rtl::TStringStream stream("one\r\ntwo\n\rthree\r\r\nfour");
  std::vector<std::string> lines;
  std::string line;
  // Ends because each call made before the end of the stream consumes at least one byte, if only a
  // terminator.
  while (stream.Position() < stream.Size()) {
    ReadLineFromStream(stream, line);
    lines.push_back(line);
  }
  EXPECT_EQ((std::vector<std::string>{"one", "two", "", "three", "", "four"}), lines);
}

TEST(ReadLineFromStream, AFailedReadCountsAsTheEnd) {
  struct TCase {
    int64_t FailAt;
    std::string Line;
    int64_t After;
  } cases[] = {{3, "abc", 3}, {0, "", 0}, {4, "abc", 4}, {6000, "abc", 5}};
  for (const TCase& c : cases) {
    TFailingStream stream("abc\r\ndef", c.FailAt);
    std::string line;
    EXPECT_EQ(static_cast<int32_t>(c.Line.size()), ReadLineFromStream(stream, line)) << c.FailAt;
    EXPECT_EQ(c.Line, line);
    EXPECT_EQ(c.After, stream.Position());
  }
}

namespace {

// A string stream that counts the bytes its reads hand out.
class TCountingStream : public rtl::TStringStream {
public:
  explicit TCountingStream(std::string _Data) : TStringStream(std::move(_Data)) {}
  int32_t Read(void* _Buffer, int32_t _Count) override {
    int32_t n = TStringStream::Read(_Buffer, _Count);
    // A negative result would stand for an error and must not lower the count.
    FRead += std::max(n, 0);
    return n;
  }
  int64_t BytesRead() const { return FRead; }

private:
  int64_t FRead = 0;
};

struct TPrefixCase {
  const char* What;
  std::string Bytes;
  int64_t Start;
  // Bounds the text of the line only; the terminator is not counted.
  int32_t MaxBytes;
  std::string Line;
  int64_t After;
};

// A cut leaves the position right after the last byte returned, so the rest can be read next. A
// terminator directly at the bound is still consumed: "abc\r\n" with a bound of 3 ends at 5, while
// "abcd\r\n" is cut and stays at 3. A negative bound acts like 0, and a bound of 0 still consumes
// the terminator of an empty line.
const TPrefixCase PrefixCases[] = {
    {"cut, no terminator", "abcdef", 0, 3, "abc", 3},
    {"cut before LF", "abcdef\nx", 0, 3, "abc", 3},
    {"cut one byte before CR LF", "abcd\r\n", 0, 3, "abc", 3},
    {"LF at the bound", "abc\ndef", 0, 3, "abc", 4},
    {"CR at the bound", "abc\rdef", 0, 3, "abc", 4},
    {"CR LF at the bound", "abc\r\ndef", 0, 3, "abc", 5},
    {"CR at the bound, then the end", "abc\r", 0, 3, "abc", 4},
    {"end of stream at the bound", "abc", 0, 3, "abc", 3},
    {"LF before the bound", "ab\ncdef", 0, 3, "ab", 3},
    {"CR before the bound", "a\rbcdef", 0, 3, "a", 2},
    {"CR LF before the bound", "a\r\nbcdef", 0, 3, "a", 3},
    {"CR LF across the bound", "ab\r\ncdef", 0, 3, "ab", 4},
    {"empty line", "\nabc", 0, 3, "", 1},
    {"a bound of 0 on a text", "abc", 0, 0, "", 0},
    {"a bound of 0 on an empty line", "\r\nabc", 0, 0, "", 2},
    {"a negative bound", "abc", 0, -5, "", 0},
    {"at the end", "abc", 3, 10, "", 3},
    {"from a later start", "xx\nabcdef", 3, 2, "ab", 5},
    {"cut at a block's size", As(4096) + "b\n", 0, 4096, As(4096), 4096},
    {"LF just past a block's size", As(4096) + "\n", 0, 4096, As(4096), 4097},
    {"CR LF split after the first block", As(4095) + "\r\nx", 0, 4095, As(4095), 4097},
    {"cut inside the third block", As(3 << 20) + "\n", 0, 10000, As(10000), 10000},
    {"cut past the largest block", As(3 << 20) + "\n", 0, (2 << 20) + 7, As((2 << 20) + 7), (2 << 20) + 7},
};

} // namespace

TEST(ReadLinePrefixFromStream, LinesWithinTheBoundComeBackAsReadLineFromStreamGivesThem) {
  for (const TLineCase& c : LineCases) {
    const int32_t length = static_cast<int32_t>(c.Line.size());
    // The first bound fits the line exactly, so the terminator lies just outside it. INT32_MAX is
    // there because adding even one byte to it in 32 bits would overflow.
    for (int32_t maxBytes : {length, length + 1, length + 5000, INT32_MAX}) {
      SCOPED_TRACE(std::string(c.What) + ", bound " + std::to_string(maxBytes));
      // Two streams over the same bytes, since each reader moves its own position.
      rtl::TStringStream whole(c.Bytes), prefix(c.Bytes);
      whole.SetPosition(c.Start);
      prefix.SetPosition(c.Start);
      std::string wholeLine, prefixLine = "junk";
      EXPECT_EQ(ReadLineFromStream(whole, wholeLine), ReadLinePrefixFromStream(prefix, prefixLine, maxBytes));
      EXPECT_TRUE(wholeLine == prefixLine);
      EXPECT_EQ(whole.Position(), prefix.Position());
    }
  }
}

TEST(ReadLinePrefixFromStream, LongLinesAreCutAndReadingStopsAtTheBound) {
  for (const TPrefixCase& c : PrefixCases) {
    SCOPED_TRACE(c.What);
    TCountingStream stream(c.Bytes);
    stream.SetPosition(c.Start);
    std::string line = "junk";
    EXPECT_EQ(static_cast<int32_t>(c.Line.size()), ReadLinePrefixFromStream(stream, line, c.MaxBytes));
    EXPECT_EQ(c.Line.size(), line.size());
    EXPECT_TRUE(c.Line == line);
    EXPECT_EQ(c.After, stream.Position());
    // Two bytes beyond the bound are allowed, enough to recognise a CR LF that follows the text.
    // Reading the whole line and cutting it afterwards would break this limit on the long cases.
    EXPECT_LE(stream.BytesRead(), int64_t(std::max(c.MaxBytes, 0)) + 2);
  }
}

TEST(ReadLinePrefixFromStream, ACutLineGoesOnWhereTheNextReadStarts) {
  const std::string text = "abcdefghij\r\nnext";
  rtl::TStringStream stream(text);
  std::vector<std::string> pieces;
  std::string piece;
  while (stream.Position() < stream.Size()) {
    // The bound must be above 0 in a loop like this one, since a bound of 0 does not move past
    // text and the loop would never end.
    ReadLinePrefixFromStream(stream, piece, 4);
    pieces.push_back(piece);
  }
  // The pieces end at positions 4, 8, 12 and 16. "ij" is shorter than the bound, so its CR LF is
  // consumed with it and "next" starts cleanly at 12.
  EXPECT_EQ((std::vector<std::string>{"abcd", "efgh", "ij", "next"}), pieces);
}
