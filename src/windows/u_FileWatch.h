// The file system's watch (inotify) on the name and the folder of a file shown: each change it
// tells is only a cue to look, the document finds out what changed. A watch ends with the file it
// watched (a rename, a removal), so it is set again after every look.
#pragma once

#include <functional>
#include <string>

class QFileSystemWatcher;
class QObject;

class TFileWatch {
public:
  /// The watcher is a child of `_Owner`, and `_OnChange` is called for every change it tells.
  TFileWatch(QObject* _Owner, std::function<void()> _OnChange);
  /// Watches `_Filename` and its folder as they are now; what is watched already stays.
  void Watch(const std::string& _Filename);
  /// Watches nothing.
  void Stop();

private:
  QFileSystemWatcher* FWatcher; // Qt child of the owner
};
