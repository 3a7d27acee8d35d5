// What the tests of the searches on runs of their own (Find all, the find step) share: a line
// index the test reveals a part at a time, and a fixture with a file and small chunks.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "search/u_FindAll.h"
#include "search/u_Pattern.h"
#include "search/u_SearchRun.h"
#include "text/u_LineText.h"
#include "text/u_TextEncoding.h"

namespace vandrel_test {

constexpr int64_t SmallChunk = 4096;

// A line index over the starts of a text that the test reveals a part at a time, read under a
// lock as the indexer's is. Its lines end at LF code units of `_Unit`.
class TRevealedIndex {
public:
  explicit TRevealedIndex(const std::string& _Text, TCodeUnit _Unit = TCodeUnit::Byte) {
    FStarts.push_back(0);
    const size_t width = static_cast<size_t>(CodeUnitBytes(_Unit));
    for (size_t i = 0; i + width <= _Text.size(); i += width)
      if (IsAsciiUnit(&_Text[i], _Unit, '\n'))
        FStarts.push_back(static_cast<int64_t>(i + width));
  }
  int64_t Start(int32_t _Line) const { return FStarts.at(static_cast<size_t>(_Line)); }
  void Reveal(int32_t _Count, bool _Done) {
    const std::lock_guard<std::mutex> hold(FLock);
    FVisible = std::min(_Count, static_cast<int32_t>(FStarts.size()));
    FDone = _Done;
    FStopped = false;
  }
  /// The index as a scan leaves it that ended early: `_Count` lines, never more.
  void Stop(int32_t _Count) {
    Reveal(_Count, false);
    const std::lock_guard<std::mutex> hold(FLock);
    FStopped = true;
  }
  void RevealAll() { Reveal(static_cast<int32_t>(FStarts.size()), true); }
  TLineIndexSource Source() {
    return {[this] {
              const std::lock_guard<std::mutex> hold(FLock);
              return FDone;
            },
            [this] {
              const std::lock_guard<std::mutex> hold(FLock);
              return FVisible;
            },
            [this](int32_t _Line) {
              const std::lock_guard<std::mutex> hold(FLock);
              EXPECT_LT(_Line, FVisible);
              return FStarts.at(static_cast<size_t>(_Line));
            },
            [this] {
              const std::lock_guard<std::mutex> hold(FLock);
              return FStopped;
            },
            [this](int32_t _First, int32_t _Count, int64_t* _Out) {
              const std::lock_guard<std::mutex> hold(FLock);
              EXPECT_LE(_First + _Count, FVisible);
              std::copy_n(FStarts.begin() + _First, _Count, _Out);
            }};
  }

private:
  std::mutex FLock;
  std::vector<int64_t> FStarts;
  int32_t FVisible = 0;
  bool FDone = false;
  bool FStopped = false;
};

// Polls `_Cond` for up to 10 s: a bound against a hang, not a timing.
inline bool Soon(const std::function<bool()>& _Cond) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!_Cond()) {
    if (std::chrono::steady_clock::now() > until)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

inline bool Ended(const TSearchRun& _Run) { return _Run.State() != TSearchRun::TState::Running; }

// The UTF-16 code units of `_Text` in LE or BE byte order.
inline std::string Utf16(std::u16string_view _Text, bool _BigEndian) {
  std::string bytes;
  for (const char16_t unit : _Text) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += _BigEndian ? high : low;
    bytes += _BigEndian ? low : high;
  }
  return bytes;
}

// Six lines of UTF-16 in LE or BE byte order, a byte order mark first. Line 3's U+010A holds a 0A
// byte, which splits the line for the file search. Line 4 holds "needle"'s bytes a byte off the
// units; line 5 a U+4141 U+4141 a byte off before one on them.
inline std::string Utf16Lines(bool _BigEndian) {
  const auto lines = [&](std::u16string_view _Text) { return Utf16(_Text, _BigEndian); };
  return lines(u"\uFEFFNeedle here\nno match\na needle and NEEDLE\nneedle \u010A needle\n") + " " + lines(u"needle") +
         " " + lines(u"\n") + std::string("\0AAAAAA\0", 8) + lines(u"\nlast\n");
}

class TSearchRunFixture : public ::testing::Test {
protected:
  static TFindAllSettings Small(int32_t _Workers) {
    TFindAllSettings settings;
    settings.Search.ChunkBytes = SmallChunk;
    settings.Search.Workers = _Workers;
    settings.IndexPollMs = 1;
    return settings;
  }
  static std::shared_ptr<const TPattern> Pattern(const std::string& _Pattern, bool _Regex, bool _IgnoreCase) {
    return std::make_shared<const TPattern>(_Pattern, TPatternOptions{_Regex, _IgnoreCase, true});
  }
  std::vector<int32_t> All(const TFindAll& _Search) { return _Search.Lines(0, _Search.Count()); }
  /// Writes the lines of Utf16Lines in LE, then in BE, and calls `_Body` with the whole index over
  /// them and the file's encoding.
  void ForEachUtf16File(const std::function<void(TRevealedIndex& _Index, TTextEncoding _Encoding)>& _Body) {
    for (const bool bigEndian : {false, true}) {
      SCOPED_TRACE(bigEndian ? "BE" : "LE");
      const std::string text = Utf16Lines(bigEndian);
      WriteFile(FFile, text);
      TRevealedIndex index(text, bigEndian ? TCodeUnit::Utf16BE : TCodeUnit::Utf16LE);
      index.RevealAll();
      ASSERT_EQ(Utf16(u"\uFEFFNeedle here\n", bigEndian).size(), static_cast<size_t>(index.Start(1)));
      _Body(index, bigEndian ? TTextEncoding::Utf16BE : TTextEncoding::Utf16LE);
    }
  }

  TempDir FDir;
  const std::string FFile = FDir.file("text.log");
};

} // namespace vandrel_test
