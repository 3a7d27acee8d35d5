// The search for line starts in a block of bytes: every LF ends a line, and the line after it
// starts after the LF's code unit (a byte, or two in UTF-16). Pure functions over memory; the
// indexer feeds them its windows.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "text/u_TextEncoding.h"

/// A collector writes, for each LF in `_Bytes[0, _Count)`, the start of the line after it
/// (`_Base` + the LF's index + 1) to `_Starts`, which has room for one per byte, in ascending
/// order, and returns how many it wrote. It looks at `_Abort` after each LF: a set flag ends the
/// search with `_Aborted` set and the starts written so far (the one after that LF included).
/// A collector for UTF-16 takes an LF only as a whole code unit at an even offset of the file
/// (`_Base` + its index), and the start after it 2 bytes on; a unit cut by either edge of the
/// bytes is not seen, so a caller hands it blocks that start and end at even offsets but for the
/// end of the text.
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

/// Every collector built into the program for code units `_Unit` ("plain", and on x86-64 "sse2"
/// and "avx2").
const std::vector<TLineStartCollector>& LineStartCollectors(TCodeUnit _Unit = TCodeUnit::Byte);

/// The fastest collector the CPU supports for bytes, chosen once at start-up.
extern const TCollectLineStarts CollectLineStarts;
/// The fastest collector the CPU supports for `_Unit` (CollectLineStarts for bytes).
TCollectLineStarts LineStartCollectorFor(TCodeUnit _Unit);
