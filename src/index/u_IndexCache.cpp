// The cache folder for indexes and the names of the indexes in it.
#include "index/u_IndexCache.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "os/Errors.h"
#include "os/Files.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "u_jxFile.h"
#include "u_jxStrUtils.h"
#include "u_jxTranslator.h"

namespace {

// A base name this long still leaves room for the hash and the suffix in a 255-byte name.
constexpr size_t MostBaseNameBytes = 200;

std::string Environment(const char* _Name) {
  const char* value = std::getenv(_Name);
  return value ? value : "";
}

std::string AbsolutePath(const std::string& _Filename) {
  char resolved[PATH_MAX];
  if (realpath(_Filename.c_str(), resolved))
    return resolved;
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(_Filename, error);
  return error ? _Filename : absolute.lexically_normal().string();
}

[[noreturn]] void RaiseFolderError(const std::string& _Folder, const std::string& _Why, os::DWORD _Code) {
  throw rtl::EOSError(rtl::Format(_("Cannot keep indexes in the folder \"%s\": %s."), {_Folder, _Why}), _Code);
}

// The error errno holds for `_Folder`.
[[noreturn]] void RaiseFolderErrno(const std::string& _Folder) {
  const int error = errno;
  RaiseFolderError(_Folder, os::ErrnoText(error), os::ErrorFromErrno(error));
}

// Makes `_Folder` and the folders above it that are missing, each with mode 0700.
void MakeFolders(const std::string& _Folder) {
  struct stat info;
  if (lstat(_Folder.c_str(), &info) == 0 || errno != ENOENT)
    return; // there: what it is, is checked by the caller
  std::filesystem::path parent = std::filesystem::path(_Folder).parent_path();
  if (!parent.empty() && parent != std::filesystem::path(_Folder))
    MakeFolders(parent.string());
  if (mkdir(_Folder.c_str(), 0700) != 0 && errno != EEXIST)
    RaiseFolderErrno(_Folder);
}

// Our folder, but others may look in or write to it: it becomes the user's alone. Through a handle
// of the folder itself, so that a name swapped for a link meanwhile changes nothing elsewhere.
void NarrowFolder(const std::string& _Folder) {
  const int fd = open(_Folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    RaiseFolderErrno(_Folder);
  struct stat info;
  const bool narrowed = fstat(fd, &info) == 0 && info.st_uid == geteuid() && fchmod(fd, 0700) == 0;
  const int error = errno;
  close(fd);
  if (!narrowed) {
    errno = error;
    RaiseFolderErrno(_Folder);
  }
}

} // namespace

std::string CacheFolder() {
  std::string cacheHome = Environment("XDG_CACHE_HOME");
  if (!cacheHome.empty() && cacheHome.front() == '/')
    return cacheHome + "/vandrel";
  std::string home = Environment("HOME");
  return home.empty() ? "" : home + "/.cache/vandrel";
}

std::string CacheIndexFilenameOf(const std::string& _Filename) {
  const std::string folder = CacheFolder();
  if (folder.empty())
    return "";
  // The system reads a name to its first NUL: past it, the path and the base name would disagree
  // with realpath's, and a NUL in the index's name would cut it short where it is opened.
  const std::string path = AbsolutePath(_Filename.substr(0, _Filename.find('\0')));
  std::string base = std::filesystem::path(path).filename().string().substr(0, MostBaseNameBytes);
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(StableHash(path)));
  return folder + "/" + base + "-" + hash + ".LineIndex";
}

void MakeCacheFolder() {
  const std::string folder = CacheFolder();
  if (folder.empty())
    RaiseFolderError("~/.cache/vandrel", _("neither XDG_CACHE_HOME nor HOME is set"), os::ERROR_PATH_NOT_FOUND);
  MakeFolders(folder);
  struct stat info;
  if (lstat(folder.c_str(), &info) != 0)
    RaiseFolderErrno(folder);
  if (!S_ISDIR(info.st_mode))
    RaiseFolderError(folder, rtl::Format(_("it is %s, not a folder"), {FileKindText(os::FileKindOf(folder, false))}),
                     os::ERROR_BAD_FILE_TYPE);
  if (info.st_uid != geteuid())
    RaiseFolderError(folder, _("it belongs to another user"), os::ERROR_ACCESS_DENIED);
  if ((info.st_mode & 077) != 0)
    NarrowFolder(folder);
}
