// Temporary directories and file helpers for tests.
#include "TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <unistd.h>

namespace vandrel_test {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vandrel-test-XXXXXX").string();
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("cannot create a temporary directory");
  FPath = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::permissions(FPath, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(FPath, ignored);
}

void WriteFile(const std::string& _Path, const std::string& _Bytes) {
  std::ofstream out(_Path, std::ios::binary | std::ios::trunc);
  out.write(_Bytes.data(), static_cast<std::streamsize>(_Bytes.size()));
  if (!out)
    throw std::runtime_error("cannot write " + _Path);
}

std::string ReadFile(const std::string& _Path) {
  std::ifstream in(_Path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

int64_t FileSizeOf(const std::string& _Path) {
  std::error_code error;
  auto size = std::filesystem::file_size(_Path, error);
  return error ? -1 : static_cast<int64_t>(size);
}

bool FileExists(const std::string& _Path) {
  std::error_code error;
  return std::filesystem::exists(_Path, error);
}

std::string TestOutputDir() {
  const char* configured = std::getenv("TEST_OUTPUT_DIR");
  std::filesystem::path dir = configured && *configured ? configured : "test-output";
  std::filesystem::create_directories(dir);
  return std::filesystem::absolute(dir).string();
}

std::string TestConfigDir() { return TestOutputDir() + "/config/" + std::to_string(getpid()); }

namespace {

// Tests never write into the user's own cache or settings: an index that goes to the cache
// lands in a folder of the test run's (texts in temporary folders give every index a name of its
// own there), and the settings a window keeps in one of the process's.
[[maybe_unused]] const bool CacheOfTheRun = [] {
  setenv("XDG_CACHE_HOME", (TestOutputDir() + "/cache").c_str(), 1);
  return true;
}();

struct TSettingsOfTheProcess {
  TSettingsOfTheProcess() { setenv("XDG_CONFIG_HOME", TestConfigDir().c_str(), 1); }
  ~TSettingsOfTheProcess() {
    std::error_code ignored;
    std::filesystem::remove_all(TestConfigDir(), ignored);
  }
  TSettingsOfTheProcess(const TSettingsOfTheProcess&) = delete;
  TSettingsOfTheProcess& operator=(const TSettingsOfTheProcess&) = delete;
};
[[maybe_unused]] const TSettingsOfTheProcess SettingsOfTheProcess;

} // namespace

} // namespace vandrel_test
