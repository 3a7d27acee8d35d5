// The OS error text of the support library's messages.
#include "u_jxOsError.h"

#include "os/Errors.h"
#include "u_jxTranslator.h"

std::string OsErrorText(uint32_t _ErrorCode) {
  return _ErrorCode != 0 ? os::SysErrorMessage(_ErrorCode) : JxlibGetText("Unknown error");
}
