// The file stream every file access goes through: open settings chosen before opening, failures
// raised as EOSError naming the file, checked writes; and the line reader over any stream.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "rtl/Exceptions.h"
#include "rtl/Streams.h"

/// Members of an access or share set.
enum class TFileAccessMode : uint8_t { Read, Write };

/// A set of TFileAccessMode members; empty by default.
class TFileAccessModeSet {
public:
  constexpr TFileAccessModeSet() = default;
  constexpr TFileAccessModeSet(std::initializer_list<TFileAccessMode> _Members) {
    for (TFileAccessMode member : _Members)
      FBits |= Bit(member);
  }
  constexpr bool Contains(TFileAccessMode _Member) const { return (FBits & Bit(_Member)) != 0; }
  constexpr bool IsEmpty() const { return FBits == 0; }
  constexpr bool operator==(const TFileAccessModeSet&) const = default;

private:
  static constexpr uint8_t Bit(TFileAccessMode _Member) { return uint8_t(1u << uint8_t(_Member)); }
  uint8_t FBits = 0;
};

enum class TCreateDisposition : uint8_t { CreateNew, CreateAlways, OpenExisting, OpenAlways, TruncateExisting };

/// A seekable stream over an OS file. It is closed after construction; the settings take effect
/// at the next open. Not safe for concurrent use.
class TjxFile : public rtl::THandleStream {
public:
  /// Stores the name and the default settings; does not open.
  explicit TjxFile(const std::string& _Filename);
  /// Closes the file if it is open.
  ~TjxFile() override;

  const std::string& Filename() const { return FFilename; }
  TFileAccessModeSet AccessMode() const { return FAccessMode; }
  void SetAccessMode(TFileAccessModeSet _Value) { FAccessMode = _Value; }
  /// What others may do while the file is open; empty: nobody else may open it.
  TFileAccessModeSet ShareMode() const { return FShareMode; }
  void SetShareMode(TFileAccessModeSet _Value) { FShareMode = _Value; }
  TCreateDisposition CreateDisposition() const { return FCreateDisposition; }
  void SetCreateDisposition(TCreateDisposition _Value) { FCreateDisposition = _Value; }
  os::TSecurityAttributes* SecurityAttributes() const { return FSecurityAttributes; }
  void SetSecurityAttributes(os::TSecurityAttributes* _Value) { FSecurityAttributes = _Value; }
  uint32_t FileAttributes() const { return FFileAttributes; }
  void SetFileAttributes(uint32_t _Value) { FFileAttributes = _Value; }
  uint32_t FileFlags() const { return FFileFlags; }
  void SetFileFlags(uint32_t _Value) { FFileFlags = _Value; }
  /// On a failed open, clear the read-only attribute and, with write access, try once more.
  bool ResetReadonly() const { return FResetReadonly; }
  void SetResetReadonly(bool _Value) { FResetReadonly = _Value; }

  bool IsOpen() const { return FHandle != os::INVALID_HANDLE_VALUE; }
  /// Closes the handle; does nothing when closed.
  void Close();
  /// Opens with the current settings; false on failure, with the reason in os::GetLastError
  /// and the stream closed. Never raises.
  bool TryOpen();
  /// TryOpen, raising EOSError "Cannot open "<name>": <text>." on failure (a file locked by
  /// another program adds what to do), or, for a name refused by FILE_FLAG_REGULAR_ONLY,
  /// EOSError 222 "Cannot open "<name>": it is <kind>, not a regular file.".
  void Open();
  /// Open for reading, others may read and write, and only a regular file (a link to one is
  /// followed; a FIFO fails at once instead of waiting): the settings stay changed afterwards.
  void OpenReadonly();
  /// Read, for callers that must tell a failing file from its end: raises EOSError "Cannot read
  /// "<name>" at offset <position>: <text>." when the OS read fails, even after some bytes
  /// arrived (those are lost with the position). Fewer bytes than `_Count` without an error mean
  /// the end of the file.
  int32_t ReadReporting(void* _Buffer, int32_t _Count);
  /// Writes `_Count` bytes; a count of 0 writes nothing. Raises EOSError "Cannot write to
  /// "<name>": <text> (wrote <n> of <count> bytes)." when fewer went; the position is then where
  /// the partial write left it.
  void WriteChecked(const void* _Buffer, int32_t _Count);
  /// Cuts the file at the position. Raises EOSError "Cannot truncate "<name>" at offset
  /// <position>: <text>." when the OS refuses.
  void Truncate();
  /// Which file is open (device, inode, links); raises EOSError "Cannot tell which file
  /// "<name>" is: <text>." when the OS cannot say.
  os::TFileIdentity Identity() const;

private:
  const std::string FFilename;
  TFileAccessModeSet FAccessMode{TFileAccessMode::Read};
  TFileAccessModeSet FShareMode{TFileAccessMode::Read};
  TCreateDisposition FCreateDisposition = TCreateDisposition::OpenExisting;
  os::TSecurityAttributes* FSecurityAttributes = nullptr;
  uint32_t FFileAttributes = os::FILE_ATTRIBUTE_NORMAL;
  uint32_t FFileFlags = 0;
  bool FResetReadonly = false;
};

/// What a file of kind `_Kind` is, for messages: "a folder", "a FIFO (named pipe)", ...
std::string FileKindText(os::TFileKind _Kind);

/// Reads the line at the stream's position into `_Line` and returns its length. A line ends at
/// CR, LF, the pair CR LF or the end of the stream; the terminator is consumed but not returned
/// (LF CR is two terminators: the CR starts the next, empty line). At the end of the stream: empty, 0, position
/// unchanged. A failed read counts as the end of the stream; nothing is raised. A line longer than 2^31 - 1 bytes comes
/// back cut to that length (the position still moves past its terminator).
int32_t ReadLineFromStream(rtl::TStream& _Stream, std::string& _Line);

/// ReadLineFromStream for a caller that needs only the start of the line, such as one drawing
/// it: `_Line` gets at most `_MaxBytes` bytes of the line (none for 0 or less) and the count is
/// returned. A line of at most `_MaxBytes` bytes comes back exactly as ReadLineFromStream gives
/// it, with the position at the next line's start. A longer line comes back cut, and the
/// position is left just after the bytes returned, inside the line. Whatever the line's length,
/// no more than `_MaxBytes` + 2 bytes are read from the stream.
int32_t ReadLinePrefixFromStream(rtl::TStream& _Stream, std::string& _Line, int32_t _MaxBytes);

/// The unit's start-up: sets the process error mode so that the system shows no critical-error
/// boxes, and ignores SIGXFSZ so that a write past the file-size limit fails with an error
/// instead of ending the process. Called once by main() before any file is opened.
void InitJxFileUnit();
