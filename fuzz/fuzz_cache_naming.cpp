// Fuzzes the name of a text's index in the cache folder (CacheIndexFilenameOf) for any text name
// and any XDG_CACHE_HOME and HOME: the index lies directly in CacheFolder(), its name a single
// component (no '/', not "." or "..", no NUL, at most 255 bytes) ending in ".LineIndex", the same
// name every time; "" exactly when there is no cache folder.
//
// Input: byte 0 how the environment is set (bits 0-1 XDG_CACHE_HOME: unset, the first value,
// the first value after a '/', empty; bit 2 HOME: the second value or unset), then the values and
// the text's name, separated by NUL bytes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "index/u_IndexCache.h"

using vandrel_fuzz::Check;

namespace {

constexpr size_t MostComponentBytes = 255;
constexpr std::string_view Suffix = ".LineIndex";

void SetEnvironment(const char* _Name, bool _Set, const std::string& _Value) {
  if (_Set)
    setenv(_Name, _Value.c_str(), 1);
  else
    unsetenv(_Name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _Data, size_t _Size) {
  if (_Size < 1)
    return 0;
  const uint8_t mode = _Data[0];
  std::vector<std::string> parts(1);
  for (size_t i = 1; i < _Size; ++i) {
    if (_Data[i] == 0 && parts.size() < 3)
      parts.emplace_back();
    else
      parts.back() += static_cast<char>(_Data[i]);
  }
  parts.resize(3);
  const std::string& filename = parts[2];
  // An environment value ends at its first NUL; the name may hold one (a caller's string).
  const std::string xdg = parts[0].substr(0, parts[0].find('\0'));
  const std::string home = parts[1].substr(0, parts[1].find('\0'));
  switch (mode & 3) {
  case 0:
    SetEnvironment("XDG_CACHE_HOME", false, "");
    break;
  case 1:
    SetEnvironment("XDG_CACHE_HOME", true, xdg);
    break;
  case 2:
    SetEnvironment("XDG_CACHE_HOME", true, "/" + xdg);
    break;
  default:
    SetEnvironment("XDG_CACHE_HOME", true, "");
    break;
  }
  SetEnvironment("HOME", mode & 4, home);

  const std::string folder = CacheFolder();
  const std::string index = CacheIndexFilenameOf(filename);
  Check(CacheIndexFilenameOf(filename) == index);
  if (folder.empty()) {
    Check(index.empty());
    return 0;
  }
  Check(index.size() > folder.size() && index.compare(0, folder.size(), folder) == 0 && index[folder.size()] == '/');
  const std::string base = index.substr(folder.size() + 1);
  Check(base.find('/') == std::string::npos && base.find('\0') == std::string::npos);
  Check(base != "." && base != "..");
  Check(base.size() <= MostComponentBytes && base.size() > Suffix.size() && base.ends_with(Suffix));
  return 0;
}
