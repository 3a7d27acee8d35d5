// The file system's watch on a file shown.
#include "windows/u_FileWatch.h"

#include <filesystem>

#include <QFileSystemWatcher>

TFileWatch::TFileWatch(QObject* _Owner, std::function<void()> _OnChange) : FWatcher(new QFileSystemWatcher(_Owner)) {
  // A change comes as the writer writes; the look it leads to costs one stat while nothing is
  // scanned, and a scan's end looks again.
  QObject::connect(FWatcher, &QFileSystemWatcher::fileChanged, _Owner, [_OnChange] { _OnChange(); });
  QObject::connect(FWatcher, &QFileSystemWatcher::directoryChanged, _Owner, [_OnChange] { _OnChange(); });
}

void TFileWatch::Watch(const std::string& _Filename) {
  const QString file = QString::fromStdString(_Filename);
  const QString folder = QString::fromStdString(std::filesystem::path(_Filename).parent_path().string());
  if (!FWatcher->files().contains(file))
    FWatcher->addPath(file);
  if (!folder.isEmpty() && !FWatcher->directories().contains(folder))
    FWatcher->addPath(folder);
}

void TFileWatch::Stop() {
  if (!FWatcher->files().isEmpty())
    FWatcher->removePaths(FWatcher->files());
  if (!FWatcher->directories().isEmpty())
    FWatcher->removePaths(FWatcher->directories());
}
