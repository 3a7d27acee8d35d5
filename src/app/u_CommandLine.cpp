// The command line's reading and its texts.
#include "app/u_CommandLine.h"

#ifndef VANDREL_VERSION
#define VANDREL_VERSION "unknown"
#endif

namespace {

TCommandLine UsageError(const std::string& _Message) {
  TCommandLine line;
  line.Action = TCommandLine::TAction::UsageError;
  line.Error = "vandrel: " + _Message + " (try 'vandrel --help')";
  return line;
}

} // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& _Args) {
  TCommandLine line;
  bool options = true;
  for (const std::string& arg : _Args) {
    const bool option = options && arg.size() > 1 && arg[0] == '-';
    if (option && arg == "--") {
      options = false;
    } else if (option && (arg == "--help" || arg == "-h")) {
      line.Action = TCommandLine::TAction::Help;
      return line;
    } else if (option && arg == "--version") {
      line.Action = TCommandLine::TAction::Version;
      return line;
    } else if (option && arg == "--list-menus") {
      line.Action = TCommandLine::TAction::ListMenus;
      return line;
    } else if (option) {
      return UsageError("unknown option '" + arg + "'");
    } else if (!line.File.empty()) {
      return UsageError("only one file can be shown, but '" + line.File + "' and '" + arg + "' were given");
    } else {
      line.File = arg;
    }
  }
  return line;
}

std::string HelpText() {
  // Every description starts in the same column; a key list wider than its column has its
  // description on the next line.
  return "Usage: vandrel [FILE]\n"
         "Shows a text file of any size: its lines are indexed in the background, the index kept\n"
         "beside the file as FILE.LineIndex, or in $XDG_CACHE_HOME/vandrel/ (~/.cache/vandrel/)\n"
         "when that folder cannot be written, or in memory when neither can take it. Without FILE,\n"
         "the open dialog comes first.\n"
         "\n"
         "Options:\n"
         "  -h, --help          show this text and end\n"
         "      --version       show the version and end\n"
         "  --                  what follows is the file, even when it starts with '-'\n"
         "\n"
         "Keys:\n"
         "  Ctrl+O              open a file (File > Open)\n"
         "  Ctrl+G              go to a line (Line > Goto)\n"
         "  Ctrl+C              copy the selected lines (Line > Copy)\n"
         "  Ctrl+F              the search test window (Line > Find)\n"
         "  Ctrl+Shift+F, /     search the file: the find bar (Line > Search file)\n"
         "  F3, Shift+F3        the next, the previous match (Enter, Shift+Enter in the bar)\n"
         "  Esc                 close the find bar\n"
         "  F                   follow the end of a growing file, on and off (View > Follow end)\n"
         "  F5                  reload: look at the file at once (View > Reload)\n"
         "  Ctrl+Plus, Ctrl+=   larger text (View > Larger text)\n"
         "  Ctrl+Minus          smaller text (View > Smaller text)\n"
         "  Ctrl+0              text at the desktop's size (View > Normal size)\n"
         "  arrows, Page Up, Page Down, Ctrl+Home, Ctrl+End\n"
         "                      move through the lines\n"
         "  Shift with a move, Shift+click\n"
         "                      select lines\n"
         "  Home, End           scroll to the start or the end of the current line\n"
         "  Shift+wheel         scroll sideways, as a tilted wheel does\n"
         "\n"
         "The encoding is found by itself or chosen in View > Encoding; File > Exit ends.\n";
}

std::string VersionText() { return std::string("vandrel ") + VANDREL_VERSION + "\n"; }
