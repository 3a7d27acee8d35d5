// The file-open dialog: a filter of "description|mask" pairs, the chosen file name, and a hook
// through which tests pick a file or cancel without a modal dialog.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

namespace gui {

class TOpenDialog : public QObject {
  Q_OBJECT

public:
  explicit TOpenDialog(QWidget* _Owner);

  /// "description|mask|description|mask..."; masks may hold several patterns separated by ';'.
  std::string Filter() const { return FFilter; }
  void SetFilter(const std::string& _Filter) { FFilter = _Filter; }
  /// The chosen file after a successful Execute; the proposed one before.
  std::string FileName() const { return FFileName; }
  void SetFileName(const std::string& _FileName) { FFileName = _FileName; }
  std::string InitialDir() const { return FInitialDir; }
  void SetInitialDir(const std::string& _Dir) { FInitialDir = _Dir; }
  std::string Title() const { return FTitle; }
  void SetTitle(const std::string& _Title) { FTitle = _Title; }
  /// Several files may be chosen at once (VCL's ofAllowMultiSelect).
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool _Value) { FMultiSelect = _Value; }
  /// Every file chosen by the last successful Execute, in the dialog's order (FileName is the
  /// first); FileName alone when a hook chose only that.
  std::vector<std::string> Files() const;

  /// Runs the dialog modally (Qt's own file dialog, named "TheOpenDialog" unless the component
  /// has a name); true with FileName set when the user chose an existing file, false when cancelled.
  bool Execute();
  /// A save dialog (TSaveDialog): any name may be chosen, an existing file only once the user
  /// agreed to replace it.
  bool Saving() const { return FSaving; }

  /// When set, Execute calls it instead of showing a dialog; it may set FileName and returns
  /// the result. For tests.
  static std::function<bool(TOpenDialog& _Dialog)> ExecuteHook;

  /// The filter as Qt name filters: "*.*" becomes "*", so that it matches every name, also names
  /// without a dot (most log files); descriptions stay as given.
  static QStringList QtNameFilters(const std::string& _Filter);
  /// The patterns of one mask as QDir name filters ("*.*" as "*").
  static QStringList MaskPatterns(const std::string& _Mask);

protected:
  bool FSaving = false;

private:
  QPointer<QWidget> FOwner;
  std::string FFilter;
  std::string FFileName;
  std::string FInitialDir;
  std::string FTitle;
  bool FMultiSelect = false;
  std::vector<std::string> FFiles;
};

/// The file dialog that asks where to save (VCL's TSaveDialog); Execute, FileName and the hook as
/// TOpenDialog's.
class TSaveDialog : public TOpenDialog {
  Q_OBJECT

public:
  explicit TSaveDialog(QWidget* _Owner) : TOpenDialog(_Owner) { FSaving = true; }
};

} // namespace gui
