// Fuzzes ReadLineFromStream and ReadLinePrefixFromStream against a reference splitter written
// from their contracts: a line ends at CR, LF, CR LF or the end of the stream, the terminator is
// consumed and not returned, LF CR is two terminators; at the end the result is empty and the
// position stays; the prefix variant keeps at most N bytes, leaves the position inside a longer
// line just after them and reads no more than N + 2 bytes.
//
// Input: the first byte or two choose N (NFromHeader), the next byte the most bytes one Read of
// the stream hands out (0: as many as asked; a stream may return fewer than asked, and a small
// count puts a CR at the end of many reads), the rest is the stream's content.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "FuzzSupport.h"
#include "rtl/Streams.h"
#include "u_jxFile.h"

using vandrel_fuzz::Check;

namespace {

constexpr char CR = 13;
constexpr char LF = 10;

// A string stream that counts the bytes it hands out and hands out at most `_Chunk` per Read.
class TChunkedStream : public rtl::TStringStream {
public:
  TChunkedStream(std::string _Data, int32_t _Chunk) : TStringStream(std::move(_Data)), FChunk(_Chunk) {}

  int32_t Read(void* _Buffer, int32_t _Count) override {
    const int32_t n = TStringStream::Read(_Buffer, FChunk > 0 ? std::min(_Count, FChunk) : _Count);
    FBytesRead += n;
    return n;
  }

  int64_t TakeBytesRead() { return std::exchange(FBytesRead, 0); }

private:
  const int32_t FChunk;
  int64_t FBytesRead = 0;
};

// A cut line is read on in pieces of N bytes; after this many the walk goes to the next line, so
// that a long line and a small N cost no more than a few hundred reads.
constexpr int MaxPiecesPerLine = 64;

struct TRefLine {
  std::string_view Text;
  int64_t Next; // where the following line starts
};

// The line that starts at `_Pos` as the contract describes it.
TRefLine RefLineAt(std::string_view _Data, int64_t _Pos) {
  const auto size = static_cast<int64_t>(_Data.size());
  if (_Pos >= size)
    return {std::string_view(), _Pos};
  int64_t end = _Pos;
  while (end < size && _Data[end] != CR && _Data[end] != LF)
    ++end;
  int64_t next = end;
  if (end < size)
    next = _Data[end] == CR && end + 1 < size && _Data[end + 1] == LF ? end + 2 : end + 1;
  return {_Data.substr(static_cast<size_t>(_Pos), static_cast<size_t>(end - _Pos)), next};
}

// Byte 0: 0..0xDF is N itself; 0xE0..0xEF with byte 1 a bound beyond the reader's first block of
// 4096 bytes; 0xF0..0xFE the negative bounds -1..-15, 0xFF the largest. Returns the header size.
size_t NFromHeader(const uint8_t* _Data, size_t _Size, int32_t& _N) {
  const uint8_t b0 = _Data[0];
  if (b0 < 0xE0) {
    _N = b0;
    return 1;
  }
  if (b0 < 0xF0) {
    _N = (b0 - 0xE0) * 1024 + (_Size > 1 ? _Data[1] : 0);
    return 2;
  }
  _N = b0 == 0xFF ? INT32_MAX : -(b0 - 0xEF);
  return 1;
}

// Reads line after line with ReadLineFromStream until the end; each must match the reference.
void CheckWholeLines(const std::string& _Text, int32_t _Chunk) {
  TChunkedStream stream(_Text, _Chunk);
  std::string line = "stale";
  for (int64_t pos = 0;;) {
    const TRefLine ref = RefLineAt(_Text, pos);
    const int32_t n = ReadLineFromStream(stream, line);
    Check(n == static_cast<int32_t>(line.size()) && line == ref.Text && stream.Position() == ref.Next);
    if (pos >= static_cast<int64_t>(_Text.size()))
      return;
    pos = ref.Next;
  }
}

// Reads with ReadLinePrefixFromStream from where the last call left the position: a cut line is
// read on in pieces. With N = 0 a non-empty line never moves the position; the walk then jumps
// to the next line's start, as it does after MaxPiecesPerLine pieces.
void CheckPrefixes(const std::string& _Text, int32_t _Chunk, int32_t _N) {
  TChunkedStream stream(_Text, _Chunk);
  const int64_t keep = std::max(_N, 0);
  const auto size = static_cast<int64_t>(_Text.size());
  std::string line = "stale";
  int pieces = 0;
  for (int64_t pos = 0;;) {
    stream.SetPosition(pos);
    stream.TakeBytesRead();
    const TRefLine ref = RefLineAt(_Text, pos);
    const int32_t n = ReadLinePrefixFromStream(stream, line, _N);
    const bool fits = static_cast<int64_t>(ref.Text.size()) <= keep;
    Check(n == static_cast<int32_t>(line.size()));
    Check(line == (fits ? ref.Text : ref.Text.substr(0, static_cast<size_t>(keep))));
    Check(stream.Position() == (fits ? ref.Next : pos + keep));
    Check(stream.TakeBytesRead() <= keep + 2);
    if (pos >= size)
      return;
    const bool cut = !fits && stream.Position() > pos && ++pieces < MaxPiecesPerLine;
    if (!cut)
      pieces = 0;
    pos = cut ? stream.Position() : ref.Next;
  }
}

// A position past the end reads as the end: nothing, and the position stays.
void CheckPastTheEnd(const std::string& _Text, int32_t _N) {
  rtl::TStringStream stream(_Text);
  const auto past = static_cast<int64_t>(_Text.size()) + 3;
  std::string line = "stale";
  stream.SetPosition(past);
  Check(ReadLineFromStream(stream, line) == 0 && line.empty() && stream.Position() == past);
  line = "stale";
  Check(ReadLinePrefixFromStream(stream, line, _N) == 0 && line.empty() && stream.Position() == past);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* _Data, size_t _Size) {
  if (_Size < 2)
    return 0;
  int32_t n = 0;
  const size_t header = NFromHeader(_Data, _Size, n);
  if (_Size <= header)
    return 0;
  const int32_t chunk = _Data[header];
  const std::string text(reinterpret_cast<const char*>(_Data) + header + 1, _Size - header - 1);
  CheckWholeLines(text, chunk);
  CheckPrefixes(text, chunk, n);
  CheckPastTheEnd(text, n);
  return 0;
}
