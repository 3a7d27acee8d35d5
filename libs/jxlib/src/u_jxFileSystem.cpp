// File-system operations: the read-only attribute.
#include "u_jxFileSystem.h"

#include "os/Files.h"
#include "u_jxOsError.h"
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
  RaiseOsError(error,
               _Set ? JxlibGetText("Cannot make \"%1:s\" read-only: %0:s.")
                    : JxlibGetText("Cannot make \"%1:s\" writable: %0:s."),
               _Filename);
}
