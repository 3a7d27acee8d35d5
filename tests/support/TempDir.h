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

  const std::string& path() const { return m_path; }
  /// The full name of `name` inside the directory; the file need not exist.
  std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
  std::string m_path;
};

/// Writes `bytes` to `path`, replacing the file.
void WriteFile(const std::string& path, const std::string& bytes);
/// The whole content of `path`; empty when it cannot be read.
std::string ReadFile(const std::string& path);
/// The size of `path` in bytes, or -1 when it does not exist.
int64_t FileSizeOf(const std::string& path);
bool FileExists(const std::string& path);

/// The folder where tests put pictures and other output worth keeping (created on demand).
std::string TestOutputDir();

} // namespace vandrel_test
