/*
 * Feeds RaiseOsError a code, a template and an argument, then checks the code and text of the
 * rtl::EOSError it raises. In the templates %0:s takes the system's text and %1:s the argument.
 */
#include "u_jxOsError.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "os/Errors.h"
#include "rtl/Exceptions.h"

namespace {

TEST(jxOsError, RaiseOsErrorPutsTheSystemsTextAndTheArgumentsInOneStep) {
  // With the last error cleared, the expected codes can come only from the argument.
  os::SetLastError(os::ERROR_SUCCESS);
  struct TCase {
    uint32_t Code;
    const char* Template;
    std::string Argument, Expected;
  } const cases[] = {
      {2, "Cannot open \"%1:s\": %0:s.", "a.log", "Cannot open \"a.log\": No such file or directory."},
      {0, "%1:s: %0:s.", "a.log", "a.log: Unknown error."},
      {4711, "[%0:s] %1:s", "x", "[Unknown OS error 4711] x"},
      // A name that looks like a template is not read as one.
      {32, "%1:s: %0:s", "50%d%s %0:s %%", "50%d%s %0:s %%: File is locked by another program"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Expected);
    try {
      RaiseOsError(c.Code, c.Template, c.Argument);
    } catch (const rtl::EOSError& e) {
      EXPECT_EQ(c.Code, e.ErrorCode);
      EXPECT_EQ(c.Expected, e.what());
      // Skips the failure below, which is reached only when nothing was raised.
      continue;
    }
    ADD_FAILURE() << "nothing was raised";
  }
}

} // namespace
