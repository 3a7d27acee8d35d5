// The program's command line: `vandrel [FILE]`, `--help`, `--version`; read before any window or
// display is needed, so help and version work in a terminal without one.
//
// Folder app/, the top folder: main() and the command line, which may use every other folder.
#pragma once

#include <string>
#include <vector>

/// What the command line asks for.
struct TCommandLine {
  enum class TAction { Run, Help, Version, ListMenus, UsageError };
  TAction Action = TAction::Run;
  /// The file to show at once (Run); empty: the open dialog comes first.
  std::string File;
  /// The one-line message for a UsageError.
  std::string Error;
};

/// Reads the arguments after the program's name. "--help" or "-h", "--version" and the hidden
/// "--list-menus" (for the install check: the main window's menu items and their keys, one a line) win over
/// everything after them; "--" ends the options, so a file whose name starts with "-" can be
/// given after it; a lone "-" is a file name. Any other argument starting with "-" is an unknown
/// option, and a second file is an error too (UsageError with its message).
TCommandLine ParseCommandLine(const std::vector<std::string>& _Args);

/// The text of --help: the usage, the options and the keys of the main window.
std::string HelpText();
/// The text of --version: "vandrel <version>", the version of the build.
std::string VersionText();
