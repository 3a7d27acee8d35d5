// The support library's OS errors: the system's text for an error code and the EOSError raised
// with it, below the file stream and the file-system operations that both report through them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/Exceptions.h"
#include "rtl/Format.h"

/// The system's text for `_ErrorCode` as a message puts it after a colon (os::SysErrorMessage:
/// "Permission denied"), or "Unknown error" for code 0, a failure the OS gave no reason for.
std::string OsErrorText(uint32_t _ErrorCode);

/// Raises EOSError with `_ErrorCode` and the message `_Format` filled in one step: "%0:s" is
/// OsErrorText of the code, "%1:s" and on are `_Args`. Text put in is never read as a template,
/// so a file name with percent signs comes out unchanged.
template <typename... TArgs>
[[noreturn]] void RaiseOsError(uint32_t _ErrorCode, std::string_view _Format, const TArgs&... _Args) {
  throw rtl::EOSError(rtl::Format(_Format, {rtl::TVarRec(OsErrorText(_ErrorCode)), rtl::TVarRec(_Args)...}),
                      _ErrorCode);
}
