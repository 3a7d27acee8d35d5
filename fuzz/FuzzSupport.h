// What the harnesses share: the check that ends a run on a broken property, and a reader that
// hands out the fuzz input piece by piece.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace vandrel_fuzz {

/// Aborts, naming the harness line, when `_Holds` is false: libFuzzer keeps the input as a crash.
/// (The builtins, not std::source_location, which clang 14 lacks over libstdc++ 12.)
void Check(bool _Holds, const char* _File = __builtin_FILE(), int _Line = __builtin_LINE());

/// Hands out the input's bytes in order; zeros once it is used up, so any input decodes.
class TFuzzInput {
public:
  TFuzzInput(const uint8_t* _Data, size_t _Size) : FData(_Data), FSize(_Size) {}

  bool AtEnd() const { return FPos >= FSize; }
  uint8_t Byte() { return FPos < FSize ? FData[FPos++] : 0; }
  /// The next sizeof(T) bytes as a T, in the host's byte order.
  template <typename T> T Value() {
    unsigned char bytes[sizeof(T)] = {};
    for (unsigned char& b : bytes)
      b = Byte();
    T value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }
  /// The next `_Count` bytes, fewer at the end.
  std::string Text(size_t _Count);
  /// Everything not handed out yet.
  std::string Rest() { return Text(FSize - FPos); }

private:
  const uint8_t* FData;
  size_t FSize;
  size_t FPos = 0;
};

} // namespace vandrel_fuzz
