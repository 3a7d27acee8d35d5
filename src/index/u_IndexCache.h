// Where the index of a text goes when the text's folder cannot hold it: the user's cache folder,
// one index per text file, named from the text's absolute path.
#pragma once

#include <string>

/// The folder for indexes: "$XDG_CACHE_HOME/vandrel" when XDG_CACHE_HOME is an absolute path,
/// else "$HOME/.cache/vandrel"; "" when HOME is not set either.
std::string CacheFolder();

/// The index of `_Filename` in CacheFolder(): the text's base name, a dash, 16 hex digits of a
/// hash of its absolute path (links resolved when the text exists), and ".LineIndex", so that
/// texts of one name in two folders never share an index. A name is read to its first NUL, as the
/// system reads it. "" when there is no cache folder.
std::string CacheIndexFilenameOf(const std::string& _Filename);

/// Creates CacheFolder() and any missing folder above it with mode 0700. Raises EOSError naming
/// the folder when it cannot be made, when there is none, and when it is a symbolic link,
/// anything but a folder, or a folder of another user (an index written there could be read or
/// replaced by that user). A folder of the user's that others may enter is narrowed to 0700.
void MakeCacheFolder();
