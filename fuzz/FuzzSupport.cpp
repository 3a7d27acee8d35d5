// The harnesses' check and input reader.
#include "FuzzSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace vandrel_fuzz {

void Check(bool _Holds, const char* _File, int _Line) {
  if (_Holds)
    return;
  std::fprintf(stderr, "check failed at %s:%d\n", _File, _Line);
  std::abort();
}

std::string TFuzzInput::Text(size_t _Count) {
  // Clamping keeps FPos at or below FSize, so the subtraction cannot wrap: with 2 bytes left,
  // Text(5) returns 2, and later calls return "".
  const size_t n = std::min(_Count, FSize - FPos);
  std::string text(reinterpret_cast<const char*>(FData) + FPos, n);
  FPos += n;
  return text;
}

} // namespace vandrel_fuzz
