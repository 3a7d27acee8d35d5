// The main of a harness built without libFuzzer: runs LLVMFuzzerTestOneInput once on every file
// named on the command line or found under a named folder, so the committed corpus is a test.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _Data, size_t _Size);

namespace {

namespace fs = std::filesystem;

// The files of `_Arg`, sorted so that a failure names the same input on every run.
std::vector<fs::path> InputsOf(const fs::path& _Arg) {
  std::vector<fs::path> files;
  if (fs::is_directory(_Arg)) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(_Arg))
      if (entry.is_regular_file())
        files.push_back(entry.path());
  } else if (fs::is_regular_file(_Arg)) {
    files.push_back(_Arg);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// A buffer of exactly the file's size, so that AddressSanitizer sees a read past its end.
bool RunOne(const fs::path& _File) {
  std::ifstream in(_File, std::ios::binary);
  const auto size = static_cast<size_t>(fs::file_size(_File));
  std::unique_ptr<uint8_t[]> data(new uint8_t[size]);
  if (!in.read(reinterpret_cast<char*>(data.get()), static_cast<std::streamsize>(size))) {
    std::fprintf(stderr, "cannot read %s\n", _File.c_str());
    return false;
  }
  LLVMFuzzerTestOneInput(data.get(), size);
  return true;
}

} // namespace

int main(int _Argc, char** _Argv) {
  size_t replayed = 0;
  for (int k = 1; k < _Argc; ++k) {
    const std::vector<fs::path> files = InputsOf(_Argv[k]);
    if (files.empty()) {
      std::fprintf(stderr, "no input in %s\n", _Argv[k]);
      return 1;
    }
    for (const fs::path& file : files) {
      std::fprintf(stderr, "replaying %s\n", file.c_str());
      if (!RunOne(file))
        return 1;
      ++replayed;
    }
  }
  std::fprintf(stderr, "%zu input(s) replayed\n", replayed);
  return replayed > 0 ? 0 : 1;
}
