// The search for line starts in a block of bytes: every LF byte ends a line, and the line after
// it starts at the next byte. Pure functions over memory; the indexer feeds them its windows.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

/// A collector writes, for each LF in `_Bytes[0, _Count)`, the start of the line after it
/// (`_Base` + the LF's index + 1) to `_Starts`, which has room for one per byte, in ascending
/// order, and returns how many it wrote. It looks at `_Abort` after each LF: a set flag ends the
/// search with `_Aborted` set and the starts written so far (the one after that LF included).
using TCollectLineStarts = size_t (*)(const char* _Bytes, size_t _Count, int64_t _Base, int64_t* _Starts,
                                      const std::atomic<bool>& _Abort, bool& _Aborted);

/// One collector for each instruction set; `Supported` is false where the CPU lacks it, and
/// its function must not be called then.
struct TLineStartCollector {
  std::string_view Name;
  TCollectLineStarts Collect;
  bool Supported;
};

/// The byte-by-byte loop, which every other collector must agree with.
size_t CollectLineStartsPlain(const char* _Bytes, size_t _Count, int64_t _Base, int64_t* _Starts,
                              const std::atomic<bool>& _Abort, bool& _Aborted);

/// Every collector built into the program ("plain", and on x86-64 "sse2" and "avx2").
const std::vector<TLineStartCollector>& LineStartCollectors();

/// The fastest collector the CPU supports, chosen once at start-up.
extern const TCollectLineStarts CollectLineStarts;
