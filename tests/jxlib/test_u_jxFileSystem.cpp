/*
 * Runs TFileSystem::ChangeReadonlyFlag on paths in a TempDir and checks the permission bits it
 * leaves and the errors it reports. The last argument decides whether a failure raises
 * rtl::EOSError or just returns false.
 */
#include "u_jxFileSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TempDir.h"
#include "rtl/Exceptions.h"

using vandrel_test::TempDir;

namespace {

// A failed stat yields 0, which matches none of the modes expected below.
mode_t ModeOf(const std::string& _Name) {
  struct stat info;
  return stat(_Name.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

} // namespace

TEST(jxFileSystem, ChangeReadonlyFlagSetsAndClearsTheWritePermission) {
  TempDir dir;
  std::string name = dir.file("f");
  vandrel_test::WriteFile(name, "x");
  chmod(name.c_str(), 0664);
  EXPECT_TRUE(TFileSystem::ChangeReadonlyFlag(name, true, true));
  EXPECT_EQ(0444u, ModeOf(name));
  EXPECT_TRUE(TFileSystem::ChangeReadonlyFlag(name, true, false));
  EXPECT_EQ(0444u, ModeOf(name));
  EXPECT_TRUE(TFileSystem::ChangeReadonlyFlag(name, false, true));
  // Only the owner's write bit comes back: 0664 went to 0444 and ends as 0644.
  EXPECT_EQ(0644u, ModeOf(name));
}

TEST(jxFileSystem, AFailureRaisesOnlyWhenAskedAndShowsTheNameUnchanged) {
  TempDir dir;
  // The second name holds printf directives, so using it as a format would garble the message.
  for (const char* base : {"missing", "50%d%s.log"}) {
    std::string name = dir.file(base);
    EXPECT_FALSE(TFileSystem::ChangeReadonlyFlag(name, true, false));
    for (const bool set : {false, true}) {
      try {
        TFileSystem::ChangeReadonlyFlag(name, set, true);
        ADD_FAILURE() << "no error for " << name;
      } catch (const rtl::EOSError& e) {
        EXPECT_EQ(2u, e.ErrorCode);
        EXPECT_EQ("Cannot make \"" + name + (set ? "\" read-only" : "\" writable") + ": No such file or directory.",
                  e.what());
      }
    }
  }
  // A missing directory gives code 3, a missing file code 2.
  try {
    TFileSystem::ChangeReadonlyFlag(dir.file("none/f"), true, true);
    ADD_FAILURE() << "no error";
  } catch (const rtl::EOSError& e) {
    EXPECT_EQ(3u, e.ErrorCode);
  }
}
