// The file-open dialog over QFileDialog.
#include "gui/Dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QWidget>

#include "gui/Controls.h"

namespace gui {
namespace {

// Empty parts are kept, so that descriptions and masks stay paired by position: "a||b" gives "a",
// "" and "b". After a bar at the very end, start equals the size and one last empty part is added.
std::vector<std::string> SplitBars(const std::string& _Text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= _Text.size()) {
    size_t bar = _Text.find('|', start);
    if (bar == std::string::npos) {
      parts.push_back(_Text.substr(start));
      break;
    }
    parts.push_back(_Text.substr(start, bar - start));
    start = bar + 1;
  }
  return parts;
}

} // namespace

std::function<bool(TOpenDialog&)> TOpenDialog::ExecuteHook;

TOpenDialog::TOpenDialog(QWidget* _Owner) : QObject(_Owner), FOwner(_Owner) {}

QStringList TOpenDialog::MaskPatterns(const std::string& _Mask) {
  QStringList patterns;
  for (const QString& part : QStr(_Mask).split(u';', Qt::SkipEmptyParts)) {
    QString pattern = part.trimmed();
    if (pattern.isEmpty())
      continue;
    // Only a pattern that is exactly "*.*" is widened; "a*.*" stays as it is.
    patterns << (pattern == QLatin1String("*.*") ? QStringLiteral("*") : pattern);
  }
  return patterns;
}

QStringList TOpenDialog::QtNameFilters(const std::string& _Filter) {
  QStringList filters;
  std::vector<std::string> parts = SplitBars(_Filter);
  // Steps over whole pairs, so a last description without a mask is ignored.
  // "Logs|*.log;*.txt|All|*.*" gives "Logs (*.log *.txt)" and "All (*)".
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns = MaskPatterns(parts[i + 1]);
    if (patterns.isEmpty())
      continue;
    // Qt takes the patterns from the last parentheses and, with HideNameFilterDetails, shows
    // only what comes before them: the description the program gave.
    filters << QStr(parts[i]) + QStringLiteral(" (") + patterns.join(u' ') + u')';
  }
  return filters;
}

std::vector<std::string> TOpenDialog::Files() const {
  // FFiles is filled only by the real dialog; after a hook, or before any Execute, the single
  // FFileName stands in for it.
  if (!FFiles.empty())
    return FFiles;
  return FFileName.empty() ? std::vector<std::string>() : std::vector<std::string>{FFileName};
}

bool TOpenDialog::Execute() {
  // Cleared before the hook or dialog runs, so that a cancelled run does not leave the files of an
  // earlier one. FFileName stays, as it is the proposal.
  FFiles.clear();
  if (ExecuteHook)
    return ExecuteHook(*this);
  QFileDialog dialog(FOwner ? FOwner->window() : nullptr, QStr(FTitle));
  dialog.setObjectName(objectName().isEmpty() ? QStringLiteral("TheOpenDialog") : objectName());
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setOption(QFileDialog::HideNameFilterDetails, true);
  if (FSaving) {
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
  } else {
    dialog.setFileMode(FMultiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
  }
  QStringList filters = QtNameFilters(FFilter);
  if (!filters.isEmpty())
    dialog.setNameFilters(filters);
  // The initial directory wins over the proposed file's own. Only the bare name is selected below,
  // so "/tmp/a.log" with the initial directory "/logs" proposes a.log in /logs.
  if (!FInitialDir.empty())
    dialog.setDirectory(QStr(FInitialDir));
  else if (!FFileName.empty())
    dialog.setDirectory(QFileInfo(QStr(FFileName)).absolutePath());
  if (!FFileName.empty())
    dialog.selectFile(QFileInfo(QStr(FFileName)).fileName());
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
    return false;
  // Reached only on acceptance, so cancelling leaves the proposed name untouched.
  FFileName = StdStr(dialog.selectedFiles().first());
  for (const QString& file : dialog.selectedFiles())
    FFiles.push_back(StdStr(file));
  return true;
}

} // namespace gui
