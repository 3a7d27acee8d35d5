// The exception kinds every unit raises: a message-carrying root and the few kinds the program
// tells apart (OS errors with their code, silent aborts, assertions, reads, conversions, lists).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace rtl {

/// Root of every exception the system raises; what() is the message shown to the user.
class Exception : public std::runtime_error {
public:
  explicit Exception(const std::string& _Message) : std::runtime_error(_Message) {}
  std::string Message() const { return what(); }
};

/// An OS call failed; ErrorCode is the OS error number (Win32 numbering, see os/Errors.h).
class EOSError : public Exception {
public:
  EOSError(const std::string& _Message, uint32_t _ErrorCode) : Exception(_Message), ErrorCode(_ErrorCode) {}
  uint32_t ErrorCode;
};

/// A silent exception: it ends an operation the user asked to stop and is never shown.
class EAbort : public Exception {
public:
  EAbort() : Exception("Operation aborted") {}
  explicit EAbort(const std::string& _Message) : Exception(_Message) {}
};

/// An assertion failed; the message is "<text> (<source>, line <n>)".
class EAssertionFailed : public Exception {
public:
  EAssertionFailed(const std::string& _Text, const std::string& _Source, int _Line);
};

class EReadError : public Exception {
public:
  using Exception::Exception;
};
class EWriteError : public Exception {
public:
  using Exception::Exception;
};
class EConvertError : public Exception {
public:
  using Exception::Exception;
};
class EListError : public Exception {
public:
  using Exception::Exception;
};
class EInvalidCast : public Exception {
public:
  using Exception::Exception;
};
class EInvalidOperation : public Exception {
public:
  using Exception::Exception;
};

/// Raises EAbort, the silent way to end an aborted operation.
[[noreturn]] void Abort();

} // namespace rtl
