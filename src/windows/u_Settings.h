// What the program keeps between runs besides the window's place: the text size, the files
// opened last and those open when it closed, the find history, and the line, encoding and
// following of each file shown. All of it lives in the settings file u_WindowPlace names
// (QSettings(SettingsOrganization, SettingsApplication)), beside the window's keys, which it
// leaves alone.
//
// The file, an INI file, holds:
//   version                  SettingsVersion, written on every save
//   view/textSizeSteps       the text size in steps from the desktop's
//   recentFiles/N/path       most recent first (N from 1, as QSettings writes arrays)
//   openFiles/N/path         in the order of the tabs
//   findHistory/N/pattern    most recent first
//   files/N/path, line, encoding, follow, marks   the file used last first; marks as
//                            TMarks::ToText writes them (1-based, "12,40-45,100"), none without
//   view/levelColours        whether the log levels colour their lines (true when missing)
//   colourRules/N/name, pattern, regex, matchCase, foreground, background, bold, enabled
//                            in their order; a colour as #rrggbb, none when missing
// A path or a pattern is kept as text when its bytes are well-formed UTF-8, else as QSettings'
// byte array (@ByteArray(...)): any bytes come back exactly, newlines, '=', '%', '/' and '\'
// included, as they are values, never keys. The entries of a list are read by their numbers,
// whatever "size" says, so that a file edited by hand still reads.
//
// A file of another version is read as far as it can be: unknown keys are ignored (and kept by a
// save, but for those inside the lists, which are written anew), and a value of the wrong type or
// out of range gives its default for that value alone (an entry without a usable path is dropped).
//
// A damaged file (one QSettings cannot parse, or with a line that is no section, comment or key,
// which QSettings would drop without a word: garbage, a binary file) or one that cannot be read
// gives the defaults and a Problem, and is never written by this object, even when repaired
// meanwhile: the user may want to repair it, and the next run reads it again.
// A save that fails (a read-only folder, a folder where the file should be, a file where the
// folder should be) gives a Problem, which the next save that succeeds clears; a folder where the
// file should be gives it from the start, as nothing can be read there either.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/u_ColourRules.h"
#include "text/u_TextEncoding.h"

/// What is kept of one file between runs.
struct TFileSettings {
  int64_t Line = 1;                      // the current line, 1-based
  std::optional<TTextEncoding> Encoding; // chosen by hand; none: found by itself
  bool Follow = false;
  std::vector<int32_t> Marks{}; // the marked lines, 0-based, ascending, at most MarksKept

  bool operator==(const TFileSettings&) const = default;
};

/// The settings' layout this program writes; a file of another version is read as far as it can be.
inline constexpr int SettingsVersion = 1;
/// The text size's steps from the desktop's go no further either way: the view's sizes lie
/// between 4 and 96, so steps beyond could never be taken.
inline constexpr int MaxTextSizeSteps = 96;
inline constexpr size_t RecentFilesKept = 10;
/// The files whose line, encoding and following are kept: those used last. It bounds the open
/// files kept too, as a tab beyond it would come back without its line.
inline constexpr size_t FilesKept = 200;
/// The marks kept of one file, its first lines': far more than anyone sets by hand, and few
/// enough that FilesKept files of marks on lines of ten digits stay a small settings file.
inline constexpr size_t MarksKept = 1000;
/// As many patterns as the find bar's list holds.
inline constexpr size_t FindHistoryKept = 20;
/// Far more rules than a paint of the lines wants to try; the dialog adds no more.
inline constexpr size_t ColourRulesKept = 100;

class TSettings {
public:
  /// Reads the settings file now; a file that is missing gives the defaults and no Problem.
  TSettings();

  /// One note for the status bar when the file could not be read (damaged: defaults are used) or
  /// cannot be written; "" when all is well. Never raises anywhere: a bad file never stops the program.
  std::string Problem() const { return FProblem; }
  /// True when the file was found damaged or unreadable: nothing may write it in this run, the
  /// window's place neither (a QSettings that saves rewrites the file with what it could parse).
  bool LeavesFileAsItIs() const { return FKeepFile; }

  int TextSizeSteps() const { return FTextSizeSteps; }
  /// 0 is the desktop's size; clamped to +-MaxTextSizeSteps.
  void SetTextSizeSteps(int _Steps);

  /// Long lines are wrapped in every view (off at first).
  bool WrapLines() const { return FWrapLines; }
  void SetWrapLines(bool _Wrap) { FWrapLines = _Wrap; }

  /// Most recent first, at most RecentFilesKept, absolute paths, no duplicates.
  std::vector<std::string> RecentFiles() const { return FRecentFiles; }
  /// Puts `_Path` (made absolute) first, moving it there when it was listed; "" is no file.
  void AddRecentFile(const std::string& _Path);
  void ClearRecentFiles() { FRecentFiles.clear(); }

  /// The files open when the program last closed, in the order of their tabs: absolute paths, at
  /// most FilesKept (a file open in two tabs is listed twice).
  std::vector<std::string> OpenFiles() const { return FOpenFiles; }
  /// Each path made absolute; "" dropped.
  void SetOpenFiles(const std::vector<std::string>& _Paths);

  /// Most recent first, at most FindHistoryKept, no duplicates, each pattern's bytes as given.
  std::vector<std::string> FindHistory() const { return FFindHistory; }
  /// `_Patterns` most recent first; a later copy of a pattern and the empty pattern are dropped.
  void SetFindHistory(const std::vector<std::string>& _Patterns);

  /// What was kept of the file at `_Path` (made absolute); none when nothing was.
  std::optional<TFileSettings> File(const std::string& _Path) const;
  /// Keeps `_File` (a line below 1 as 1; its marks sorted, each once, none negative, the first
  /// MarksKept of them) for `_Path` (made absolute; "" is no file) as the file
  /// used last; the one used longest ago goes when more than FilesKept are kept.
  void SetFile(const std::string& _Path, const TFileSettings& _File);

  /// The user's colour rules in their order, at most ColourRulesKept; a rule read without a
  /// pattern is dropped, a colour that does not read as #rrggbb is none.
  TColourRules ColourRules() const { return TColourRules(FColourRules); }
  /// Keeps the first ColourRulesKept of `_Rules`, in their order.
  void SetColourRules(const TColourRules& _Rules);
  /// Whether the log levels colour their lines (LevelColourRules); on by default.
  bool LevelColours() const { return FLevelColours; }
  void SetLevelColours(bool _On) { FLevelColours = _On; }

  /// Writes the changes, leaving the window's keys and unknown keys as they are; a failure
  /// becomes Problem(), never an exception. Writes nothing when the file was found damaged or
  /// unreadable, or is found damaged now.
  void Save();

private:
  void Read();

  std::string FProblem;
  // The file was damaged or could not be read: it stays as it is.
  bool FKeepFile = false;
  int FTextSizeSteps = 0;
  bool FWrapLines = false;
  std::vector<std::string> FRecentFiles;
  std::vector<std::string> FOpenFiles;
  std::vector<std::string> FFindHistory;
  std::vector<std::pair<std::string, TFileSettings>> FFiles; // the one used last first
  std::vector<TColourRule> FColourRules;
  bool FLevelColours = true;
};
