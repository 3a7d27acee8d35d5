// Test fixtures on disk: a temporary directory removed with everything in it when the fixture
// goes out of scope, and small helpers to write and read whole files.
#pragma once

#include <cstdint>
#include <string>

namespace vandrel_test {

class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return FPath; }
  /// The full name of `_Name` inside the directory; the file need not exist.
  std::string file(const std::string& _Name) const { return FPath + "/" + _Name; }

private:
  std::string FPath;
};

/// Writes `_Bytes` to `_Path`, replacing the file.
void WriteFile(const std::string& _Path, const std::string& _Bytes);
/// The whole content of `_Path`; empty when it cannot be read.
std::string ReadFile(const std::string& _Path);
/// The size of `_Path` in bytes, or -1 when it does not exist.
int64_t FileSizeOf(const std::string& _Path);
bool FileExists(const std::string& _Path);

/// The folder where tests put pictures and other output worth keeping (created on demand).
std::string TestOutputDir();
/// The folder XDG_CONFIG_HOME names while tests run: the test process's own in TestOutputDir,
/// removed when the process ends, so that tests run side by side never share settings.
std::string TestConfigDir();

} // namespace vandrel_test
