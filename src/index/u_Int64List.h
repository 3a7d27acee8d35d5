// What the line index asks of the list that holds its line starts, wherever the list lives: in
// an index file, or in memory for a session when no file can be kept.
#pragma once

#include <cstdint>

/// A list of signed 64-bit values appended at its end and read back by index. Not safe for
/// concurrent use.
class IjxInt64List {
public:
  virtual ~IjxInt64List() = default;

  /// Appends `_Value` and returns its index (the old Count). Raises Exception when the list is
  /// full; Count is unchanged after any error.
  virtual int64_t Add(int64_t _Value) = 0;
  /// Appends `_Count` values as that many Add calls would; after an error the values appended
  /// before it are kept (Count tells how many).
  virtual void AddRange(const int64_t* _Values, int64_t _Count) = 0;
  /// The value at `_Idx`; raises Exception "List index out of bounds (<index>) (Count=<count>)"
  /// for an index below 0 or at or above Count.
  virtual int64_t Items(int64_t _Idx) = 0;
  virtual int64_t Count() const = 0;
  /// Copies entries [_First, _First + _Count) to `_Out`, as that many Items calls would but
  /// without writing anything; the range must lie within Count.
  virtual void ReadEntries(int64_t _First, int64_t _Count, int64_t* _Out) = 0;
  /// True for a list that may be read, not changed.
  virtual bool ReadOnly() const = 0;
  /// Empties the list.
  virtual void Clear() = 0;
  /// Makes what the list holds last, where it can; afterwards the list may only be destroyed.
  virtual void Close() = 0;
  /// For a list that moves elsewhere: gives back what it holds outside memory, writing nothing,
  /// and closes it; failures are lost. Afterwards the list may only be destroyed.
  virtual void Discard() noexcept = 0;
  /// The bytes of memory the list holds.
  virtual int64_t MemoryBytes() const = 0;
};
