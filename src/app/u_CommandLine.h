// The program's command line: `vandrel [OPTION]... [+N | +G | +/PATTERN] [FILE]...`, `--help`,
// `--version`; read before any window or display is needed, so help and version work in a
// terminal without one.
//
// Folder app/, the top folder: main() and the command line, which may use every other folder.
#pragma once

#include <string>
#include <vector>

#include "document/u_OpenOptions.h"

/// What the command line asks for.
struct TCommandLine {
  enum class TAction { Run, Help, Version, ListMenus, UsageError };
  TAction Action = TAction::Run;
  /// The files to show, one tab each, in order; "-" is standard input (at most once).
  std::vector<std::string> Files;
  /// How each named file is first shown: +N (Line, 1-based), +G (AtEnd), +/PATTERN (Pattern,
  /// shaped by --regex and --ignore-case or -i), -f or --follow (Follow), --encoding NAME or
  /// --encoding=NAME (Encoding; none, also for "Auto": each file's own is found).
  TOpenOptions Open;
  bool Restore = false; // --restore: first reopen the files open when Vandrel last closed
  /// The one-line message for a UsageError.
  std::string Error;
};

/// Reads the arguments after the program's name, from left to right. "--help" or "-h",
/// "--version" and the hidden "--list-menus" (for the install check: the main window's menu items
/// and their keys, one a line) win over everything after them, not over a fault before them.
/// "--" ends the options, so that a file whose name starts with "-" or "+" can be given after it;
/// a lone "-" is standard input. Short options may be joined ("-fi"). Of several +commands the
/// last counts, as of several --encoding. --encoding takes the next argument or what follows its
/// "=": a name EncodingName gives or "Auto" (no encoding: each file's own), in any case and with
/// or without its blanks, dashes and underscores ("utf8", "UTF-16LE"), or "latin1", "latin9",
/// "cp1252". A fault is a UsageError whose message names the
/// argument: an unknown option, a value given to an option that takes none, --encoding without a
/// name or with one no encoding has, a +command that is not a line number from 1 to 2^63-1, "G"
/// or "/" and a pattern, an empty file name, and "-" given twice.
TCommandLine ParseCommandLine(const std::vector<std::string>& _Args);

/// True when standard input, open as `_Fd`, is to be read though no file was named: when it is
/// a pipe or a socket (`producer | vandrel`). Never a terminal, /dev/null (what a desktop
/// launcher gives), a regular file or a descriptor that is not open.
bool ReadsStandardInputImplicitly(int _Fd);

/// The text of --help: the usage, the options, standard input, the keys of the main window and
/// where the settings are kept.
std::string HelpText();
/// The text of --version: "vandrel <version>", the version of the build.
std::string VersionText();
