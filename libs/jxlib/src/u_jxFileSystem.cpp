// File-system operations: the read-only attribute.
#include "u_jxFileSystem.h"

#include "os/Files.h"
#include "rtl/Format.h"
#include "u_jxFile.h"
#include "u_jxTranslator.h"

bool TFileSystem::ChangeReadonlyFlag(const std::string& _Filename, bool _Set, bool _RaiseException) {
  // A failed read gives all bits set, which is written back unchanged but for the flag.
  os::DWORD attributes = os::GetFileAttributes(_Filename);
  if (_Set)
    attributes |= os::FILE_ATTRIBUTE_READONLY;
  else
    attributes &= ~os::FILE_ATTRIBUTE_READONLY;
  if (os::SetFileAttributes(_Filename, attributes))
    return true;
  if (!_RaiseException)
    return false;
  os::DWORD error = os::GetLastError();
  RaiseOsError(error, rtl::Format(JxlibGetText("Error %%1:s (%%0:d) while changing the readonly flag of \"%s\""),
                                  {EscapeFormatText(_Filename)}));
}
