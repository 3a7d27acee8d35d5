// What the program keeps between runs besides the window's place, in its settings file.
#include "windows/u_Settings.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "document/u_Marks.h"
#include "os/Errors.h"
#include "rtl/Format.h"
#include "u_jxOsError.h"
#include "u_jxTranslator.h"
#include "windows/u_WindowPlace.h"

namespace {

const char* const VersionKey = "version";
const char* const TextSizeStepsKey = "view/textSizeSteps";
const char* const WrapLinesKey = "view/wrapLines";
const char* const RecentFilesKey = "recentFiles";
const char* const OpenFilesKey = "openFiles";
const char* const FindHistoryKey = "findHistory";
const char* const FilesKey = "files";
const char* const PathKey = "path";
const char* const PatternKey = "pattern";
const char* const LineKey = "line";
const char* const EncodingKey = "encoding";
const char* const FollowKey = "follow";
const char* const MarksKey = "marks";
const char* const LevelColoursKey = "view/levelColours";
const char* const ColourRulesKey = "colourRules";
const char* const NameKey = "name";
const char* const RegexKey = "regex";
const char* const MatchCaseKey = "matchCase";
const char* const ForegroundKey = "foreground";
const char* const BackgroundKey = "background";
const char* const BoldKey = "bold";
const char* const EnabledKey = "enabled";

std::string DamagedText(const std::string& _File) {
  return rtl::Format(_("Settings not read: %s is damaged; using defaults, not saving over it"), {_File});
}

std::string NotReadText(const std::string& _File, const std::string& _Why) {
  return rtl::Format(_("Settings not read: %s: %s; using defaults, not saving over it"), {_File, _Why});
}

std::string NotSavedText(const std::string& _File, const std::string& _Why) {
  return rtl::Format(_("Settings not saved: %s: %s"), {_File, _Why});
}

std::string ErrorText(int _Errno) { return _Errno != 0 ? os::ErrnoText(_Errno) : OsErrorText(0); }

// QSettings tells only that the file could not be read or written, not why: the reason is looked
// for where it would lie.
std::string WhyNotWritten(const std::string& _File) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (fs::is_directory(_File, error))
    return ErrorText(EISDIR);
  if (fs::exists(_File, error))
    return ErrorText(::access(_File.c_str(), W_OK) == 0 ? 0 : errno);
  // The file, and the folders still missing, would be made in the nearest folder that is there.
  fs::path folder = fs::path(_File).parent_path();
  while (!folder.empty() && folder != folder.root_path() && !fs::exists(folder, error))
    folder = folder.parent_path();
  if (!folder.empty() && !fs::is_directory(folder, error))
    return ErrorText(ENOTDIR);
  return ErrorText(::access(folder.c_str(), W_OK) == 0 ? 0 : errno);
}

// Far more than this program writes (FilesKept entries of a few hundred bytes): no settings file.
constexpr int64_t MaxSettingsBytes = 16 << 20;
// Every file's marks at their longest, ten digits and a comma each, leave room to spare.
static_assert(FilesKept * MarksKept * 11 < MaxSettingsBytes / 4);

// QSettings reports a format error only for a section left open; a line that is no section, no
// comment and no key it skips without a word, and so a binary file or garbage reads as no
// settings at all. Such a file is damaged too: what QSettings would write over it is not what the
// user had there.
bool IsDamaged(const std::string& _File) {
  std::error_code error;
  const auto size = std::filesystem::file_size(_File, error);
  if (error)
    return false; // missing, or no file to read
  if (static_cast<int64_t>(size) > MaxSettingsBytes)
    return true;
  std::ifstream in(_File, std::ios::binary);
  std::string line;
  bool continued = false; // a value goes on after a line that ends in a backslash
  while (std::getline(in, line)) {
    if (line.find('\0') != std::string::npos)
      return true;
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    const size_t start = line.find_first_not_of(" \t");
    const bool fits = continued || start == std::string::npos || line[start] == ';' || line[start] == '#' ||
                      (line[start] == '[' && line.find(']', start) != std::string::npos) ||
                      line.find('=') != std::string::npos;
    if (!fits)
      return true;
    continued =
        !line.empty() && line.back() == '\\' && (continued || (start != std::string::npos && line[start] != '['));
  }
  return false;
}

std::string Absolute(const std::string& _Path) {
  if (_Path.empty())
    return _Path;
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(_Path, error);
  return error ? _Path : path.string();
}

// Text where it can be, so that the file reads well; bytes that are no UTF-8 as a byte array.
QVariant BytesValue(const std::string& _Bytes) {
  const auto size = static_cast<qsizetype>(_Bytes.size());
  if (IsWellFormedUtf8(_Bytes.data(), static_cast<int64_t>(_Bytes.size())))
    return QString::fromUtf8(_Bytes.data(), size);
  return QByteArray(_Bytes.data(), size);
}

std::optional<std::string> BytesOf(const QVariant& _Value) {
  QByteArray bytes;
  if (_Value.typeId() == QMetaType::QString)
    bytes = _Value.toString().toUtf8();
  else if (_Value.typeId() == QMetaType::QByteArray)
    bytes = _Value.toByteArray();
  else
    return std::nullopt; // a list (an unquoted comma), a number of another writer
  return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

std::optional<std::string> AbsolutePathOf(const QVariant& _Value) {
  std::optional<std::string> path = BytesOf(_Value);
  if (path && (path->empty() || path->front() != '/'))
    return std::nullopt;
  return path;
}

// A value read from the file is text; one set since by this process is still of its own type.
std::optional<int64_t> IntegerOf(const QVariant& _Value) {
  if (_Value.typeId() == QMetaType::Bool || _Value.typeId() == QMetaType::QStringList)
    return std::nullopt;
  bool ok = false;
  const qlonglong value = _Value.toLongLong(&ok);
  return ok ? std::optional<int64_t>(value) : std::nullopt;
}

std::optional<bool> BoolOf(const QVariant& _Value) {
  if (_Value.typeId() == QMetaType::Bool)
    return _Value.toBool();
  if (_Value.typeId() != QMetaType::QString)
    return std::nullopt;
  const QString text = _Value.toString().trimmed().toLower();
  if (text == "true" || text == "1")
    return true;
  if (text == "false" || text == "0")
    return false;
  return std::nullopt;
}

std::optional<TTextEncoding> EncodingOf(const QVariant& _Value) {
  const std::optional<std::string> name = BytesOf(_Value);
  if (name)
    for (TTextEncoding encoding : TextEncodings)
      if (EncodingName(encoding) == *name)
        return encoding;
  return std::nullopt;
}

// Marks written by hand without quotes come as a list, split at their commas.
std::vector<int32_t> MarksOf(const QVariant& _Value) {
  std::optional<std::string> text = BytesOf(_Value);
  if (!text && _Value.typeId() == QMetaType::QStringList)
    text = _Value.toStringList().join(',').toStdString();
  return text ? TMarks::FromText(*text, static_cast<int64_t>(MarksKept)).Lines() : std::vector<int32_t>();
}

// "#rrggbb", in either case.
std::optional<TRgb> ColourOf(const QVariant& _Value) {
  const std::optional<std::string> text = BytesOf(_Value);
  if (!text || text->size() != 7 || (*text)[0] != '#')
    return std::nullopt;
  bool ok = false;
  const unsigned value = QString::fromStdString(text->substr(1)).toUInt(&ok, 16);
  if (!ok || text->find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
    return std::nullopt;
  return TRgb{static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
}

QString ColourText(TRgb _Colour) {
  return QString::asprintf("#%02x%02x%02x", _Colour.Red, _Colour.Green, _Colour.Blue);
}

// Calls `_Read` inside each numbered entry of the array `_Array`, in the order of their numbers;
// "size" is not trusted, so that entries edited by hand still count.
void ForEachEntry(QSettings& _Settings, const char* _Array, const std::function<void()>& _Read) {
  _Settings.beginGroup(_Array);
  std::map<int, QString> entries;
  for (const QString& group : _Settings.childGroups()) {
    bool ok = false;
    const int number = group.toInt(&ok);
    if (ok && number >= 1)
      entries.emplace(number, group);
  }
  for (const auto& [number, group] : entries) {
    _Settings.beginGroup(group);
    _Read();
    _Settings.endGroup();
  }
  _Settings.endGroup();
}

// The values `_Key` of the entries of `_Array` that `_ValueOf` finds usable, at most `_Max`, and without
// duplicates when `_Unique`.
std::vector<std::string> ReadList(QSettings& _Settings, const char* _Array, const char* _Key, size_t _Max, bool _Unique,
                                  const std::function<std::optional<std::string>(const QVariant&)>& _ValueOf) {
  std::vector<std::string> list;
  ForEachEntry(_Settings, _Array, [&] {
    std::optional<std::string> value = _ValueOf(_Settings.value(_Key));
    if (value && list.size() < _Max && (!_Unique || std::find(list.begin(), list.end(), *value) == list.end()))
      list.push_back(std::move(*value));
  });
  return list;
}

void WriteList(QSettings& _Settings, const char* _Array, const char* _Key, const std::vector<std::string>& _List) {
  _Settings.remove(_Array);
  _Settings.beginWriteArray(_Array, static_cast<int>(_List.size()));
  for (size_t i = 0; i < _List.size(); ++i) {
    _Settings.setArrayIndex(static_cast<int>(i));
    _Settings.setValue(_Key, BytesValue(_List[i]));
  }
  _Settings.endArray();
}

// `_List` without `_Value`, then with it first, at most `_Max` long.
void PutFirst(std::vector<std::string>& _List, const std::string& _Value, size_t _Max) {
  _List.erase(std::remove(_List.begin(), _List.end(), _Value), _List.end());
  _List.insert(_List.begin(), _Value);
  if (_List.size() > _Max)
    _List.resize(_Max);
}

// The file's name as the file system has it: a folder's name need not be UTF-8.
std::string FileOf(const QSettings& _Settings) { return QFile::encodeName(_Settings.fileName()).toStdString(); }

bool IsDamaged(const QSettings& _Settings) {
  return _Settings.status() == QSettings::FormatError || IsDamaged(FileOf(_Settings));
}

} // namespace

TSettings::TSettings() { Read(); }

void TSettings::Read() {
  QSettings settings(SettingsOrganization, SettingsApplication);
  const std::string file = FileOf(settings);
  std::error_code error;
  if (IsDamaged(settings)) {
    FKeepFile = true;
    FProblem = DamagedText(file);
    return;
  }
  if (settings.status() != QSettings::NoError) {
    // A file there that cannot be read stays as it is; a folder where the file should be, or
    // none where its folder should be, only keeps the settings from being saved.
    if (std::filesystem::is_regular_file(file, error)) {
      FKeepFile = true;
      FProblem = NotReadText(file, ErrorText(::access(file.c_str(), R_OK) == 0 ? 0 : errno));
    } else
      FProblem = NotSavedText(file, WhyNotWritten(file));
    return;
  }
  if (const std::optional<int64_t> steps = IntegerOf(settings.value(TextSizeStepsKey));
      steps && *steps >= -MaxTextSizeSteps && *steps <= MaxTextSizeSteps)
    FTextSizeSteps = static_cast<int>(*steps);
  FWrapLines = BoolOf(settings.value(WrapLinesKey)).value_or(false);
  FRecentFiles = ReadList(settings, RecentFilesKey, PathKey, RecentFilesKept, true, AbsolutePathOf);
  FOpenFiles = ReadList(settings, OpenFilesKey, PathKey, FilesKept, false, AbsolutePathOf);
  FFindHistory = ReadList(settings, FindHistoryKey, PatternKey, FindHistoryKept, true,
                          [](const QVariant& _Value) -> std::optional<std::string> {
                            std::optional<std::string> pattern = BytesOf(_Value);
                            return pattern && !pattern->empty() ? pattern : std::nullopt;
                          });
  ForEachEntry(settings, FilesKey, [&] {
    const std::optional<std::string> path = AbsolutePathOf(settings.value(PathKey));
    if (!path || FFiles.size() >= FilesKept || File(*path))
      return;
    TFileSettings kept;
    if (const std::optional<int64_t> line = IntegerOf(settings.value(LineKey)); line && *line >= 1)
      kept.Line = *line;
    kept.Encoding = EncodingOf(settings.value(EncodingKey));
    kept.Follow = BoolOf(settings.value(FollowKey)).value_or(false);
    kept.Marks = MarksOf(settings.value(MarksKey));
    FFiles.emplace_back(*path, kept);
  });
  FLevelColours = BoolOf(settings.value(LevelColoursKey)).value_or(true);
  ForEachEntry(settings, ColourRulesKey, [&] {
    const std::optional<std::string> pattern = BytesOf(settings.value(PatternKey));
    if (!pattern || pattern->empty() || FColourRules.size() >= ColourRulesKept)
      return;
    TColourRule rule;
    rule.Name = BytesOf(settings.value(NameKey)).value_or("");
    rule.Pattern = {*pattern, BoolOf(settings.value(RegexKey)).value_or(false),
                    BoolOf(settings.value(MatchCaseKey)).value_or(false)};
    rule.Foreground = ColourOf(settings.value(ForegroundKey));
    rule.Background = ColourOf(settings.value(BackgroundKey));
    rule.Bold = BoolOf(settings.value(BoldKey)).value_or(false);
    rule.Enabled = BoolOf(settings.value(EnabledKey)).value_or(true);
    FColourRules.push_back(std::move(rule));
  });
}

void TSettings::SetTextSizeSteps(int _Steps) {
  FTextSizeSteps = std::clamp(_Steps, -MaxTextSizeSteps, MaxTextSizeSteps);
}

void TSettings::AddRecentFile(const std::string& _Path) {
  if (!_Path.empty())
    PutFirst(FRecentFiles, Absolute(_Path), RecentFilesKept);
}

void TSettings::SetOpenFiles(const std::vector<std::string>& _Paths) {
  FOpenFiles.clear();
  for (const std::string& path : _Paths)
    if (!path.empty() && FOpenFiles.size() < FilesKept)
      FOpenFiles.push_back(Absolute(path));
}

void TSettings::SetFindHistory(const std::vector<std::string>& _Patterns) {
  FFindHistory.clear();
  for (const std::string& pattern : _Patterns)
    if (!pattern.empty() && FFindHistory.size() < FindHistoryKept &&
        std::find(FFindHistory.begin(), FFindHistory.end(), pattern) == FFindHistory.end())
      FFindHistory.push_back(pattern);
}

void TSettings::SetColourRules(const TColourRules& _Rules) {
  const std::vector<TColourRule>& rules = _Rules.Rules();
  FColourRules.assign(rules.begin(),
                      rules.begin() + static_cast<std::ptrdiff_t>(std::min(rules.size(), ColourRulesKept)));
}

std::optional<TFileSettings> TSettings::File(const std::string& _Path) const {
  const std::string path = Absolute(_Path);
  for (const auto& [kept, file] : FFiles)
    if (kept == path)
      return file;
  return std::nullopt;
}

void TSettings::SetFile(const std::string& _Path, const TFileSettings& _File) {
  if (_Path.empty())
    return;
  const std::string path = Absolute(_Path);
  std::erase_if(FFiles, [&](const auto& _Kept) { return _Kept.first == path; });
  TFileSettings file = _File;
  file.Line = std::max<int64_t>(1, file.Line);
  file.Marks = TMarks(std::move(file.Marks)).Lines();
  if (file.Marks.size() > MarksKept)
    file.Marks.resize(MarksKept);
  FFiles.emplace(FFiles.begin(), path, file);
  if (FFiles.size() > FilesKept)
    FFiles.resize(FilesKept);
}

void TSettings::Save() {
  if (FKeepFile)
    return;
  QSettings settings(SettingsOrganization, SettingsApplication);
  const std::string file = FileOf(settings);
  // Damaged since it was read (by hand, by another program): it stays for the user to repair.
  if (IsDamaged(settings)) {
    FKeepFile = true;
    FProblem = DamagedText(file);
    return;
  }
  settings.setValue(VersionKey, SettingsVersion);
  settings.setValue(TextSizeStepsKey, FTextSizeSteps);
  settings.setValue(WrapLinesKey, FWrapLines);
  WriteList(settings, RecentFilesKey, PathKey, FRecentFiles);
  WriteList(settings, OpenFilesKey, PathKey, FOpenFiles);
  WriteList(settings, FindHistoryKey, PatternKey, FFindHistory);
  settings.remove(FilesKey);
  settings.beginWriteArray(FilesKey, static_cast<int>(FFiles.size()));
  for (size_t i = 0; i < FFiles.size(); ++i) {
    const auto& [path, kept] = FFiles[i];
    settings.setArrayIndex(static_cast<int>(i));
    settings.setValue(PathKey, BytesValue(path));
    settings.setValue(LineKey, static_cast<qlonglong>(kept.Line));
    if (kept.Encoding)
      settings.setValue(EncodingKey, QString::fromUtf8(EncodingName(*kept.Encoding)));
    settings.setValue(FollowKey, kept.Follow);
    if (!kept.Marks.empty())
      settings.setValue(MarksKey, QString::fromStdString(TMarks(kept.Marks).ToText()));
  }
  settings.endArray();
  settings.setValue(LevelColoursKey, FLevelColours);
  settings.remove(ColourRulesKey);
  settings.beginWriteArray(ColourRulesKey, static_cast<int>(FColourRules.size()));
  for (size_t i = 0; i < FColourRules.size(); ++i) {
    const TColourRule& rule = FColourRules[i];
    settings.setArrayIndex(static_cast<int>(i));
    settings.setValue(NameKey, BytesValue(rule.Name));
    settings.setValue(PatternKey, BytesValue(rule.Pattern.Pattern));
    settings.setValue(RegexKey, rule.Pattern.Regex);
    settings.setValue(MatchCaseKey, rule.Pattern.MatchCase);
    if (rule.Foreground)
      settings.setValue(ForegroundKey, ColourText(*rule.Foreground));
    if (rule.Background)
      settings.setValue(BackgroundKey, ColourText(*rule.Background));
    settings.setValue(BoldKey, rule.Bold);
    settings.setValue(EnabledKey, rule.Enabled);
  }
  settings.endArray();
  settings.sync();
  if (settings.status() == QSettings::FormatError) {
    FKeepFile = true;
    FProblem = DamagedText(file);
  } else
    FProblem = settings.status() == QSettings::NoError ? std::string() : NotSavedText(file, WhyNotWritten(file));
}
