// The command line's reading and its texts.
#include "app/u_CommandLine.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <string_view>

#ifndef VANDREL_VERSION
// Turns the program's arguments into a TCommandLine and supplies the help and version texts.
// ParseCommandLine walks the arguments once, from left to right, and hands encodings, +commands
// and joined short options to helpers that write into the line and return a message, empty when
// all went well. The first message or ending option stops the walk, so the order of the arguments
// decides which one counts. Option names are looked up in constant tables, and the encoding names
// in the help and in the error message come from the same list that the reading accepts.
#define VANDREL_VERSION "unknown"
#endif

namespace {

using TAction = TCommandLine::TAction;

// Starts from a fresh line, so files and options read before the fault do not reach the caller.
TCommandLine UsageError(const std::string& _Message) {
  TCommandLine line;
  line.Action = TAction::UsageError;
  line.Error = "vandrel: " + _Message + " (try 'vandrel --help')";
  return line;
}

// The options that end the reading: what follows them is not looked at.
struct TEndingOption {
  // 0 stands for an option without a short form; FindOption never matches it.
  char Short;
  std::string_view Long;
  TAction Action;
};
constexpr TEndingOption EndingOptions[] = {
    {'h', "--help", TAction::Help}, {0, "--version", TAction::Version}, {0, "--list-menus", TAction::ListMenus}};

struct TSwitchOption {
  char Short;
  std::string_view Long;
  // Gives a reference into the line passed in, so one table entry serves any line and the caller
  // sets the switch by assigning true.
  bool& (*Field)(TCommandLine& _Line);
};
constexpr TSwitchOption SwitchOptions[] = {
    {'f', "--follow", [](TCommandLine& _Line) -> bool& { return _Line.Open.Follow; }},
    {'i', "--ignore-case", [](TCommandLine& _Line) -> bool& { return _Line.Open.IgnoreCase; }},
    {0, "--regex", [](TCommandLine& _Line) -> bool& { return _Line.Open.Regex; }},
    {0, "--restore", [](TCommandLine& _Line) -> bool& { return _Line.Restore; }}};

// The option of `_Options` whose short form is `_Short` or whose long one is `_Long` (0 and ""
// match none); null for none.
template <class TOption, size_t Count>
const TOption* FindOption(const TOption (&_Options)[Count], char _Short, std::string_view _Long) {
  // Both guards matter, since callers look up by one form and leave the other blank. Without the
  // test for 0, a search for an unknown long name would match the first entry that has no short
  // form, such as "--version".
  for (const TOption& option : _Options)
    if ((_Short != 0 && option.Short == _Short) || (!_Long.empty() && option.Long == _Long))
      return &option;
  return nullptr;
}

constexpr std::string_view EncodingOption = "--encoding";
constexpr std::string_view AutoEncoding = "Auto";

// What spellings of one encoding's name share: its letters and digits, in lower case ("UTF-16
// LE", "utf16le" and "UTF_16-LE" are one name). ASCII only, so that no locale has a say.
std::string NameKey(std::string_view _Name) {
  std::string key;
  // Blanks, '-' and '_' vanish and other characters, each byte of a non-ASCII one included, become
  // '?'. "UTF-16 LE" gives "utf16le", while "utf.8" gives "utf?8" and matches nothing.
  for (const char c : _Name)
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))
      key += c;
    else if (c >= 'A' && c <= 'Z')
      key += static_cast<char>(c - 'A' + 'a');
    else if (c != ' ' && c != '-' && c != '_')
      key += '?'; // no name has it: "utf.8" is no spelling of UTF-8
  return key;
}

struct TEncodingAlias {
  std::string_view Key;
  TTextEncoding Encoding;
};
// Keys are compared with the result of NameKey as they stand, so a new one must already be in that
// form: lower case letters and digits only.
constexpr TEncodingAlias EncodingAliases[] = {{"latin1", TTextEncoding::Iso8859_1},
                                              {"latin9", TTextEncoding::Iso8859_15},
                                              {"cp1252", TTextEncoding::Windows1252}};

// "Auto, UTF-8, Windows-1252, ..., UTF-16 BE": every name --encoding takes as the menu lists it.
std::string EncodingNames() {
  std::string names(AutoEncoding);
  for (const TTextEncoding encoding : TextEncodings)
    names += ", " + std::string(EncodingName(encoding));
  return names;
}

// Sets `_Line`'s encoding to the one named `_Name`; the fault's message when there is none.
std::string ReadEncoding(const std::string& _Name, TCommandLine& _Line) {
  const std::string key = NameKey(_Name);
  if (key == NameKey(AutoEncoding)) {
    // An empty encoding means automatic choice, so a later "--encoding=Auto" takes back an
    // encoding named earlier.
    _Line.Open.Encoding.reset();
    return {};
  }
  for (const TTextEncoding encoding : TextEncodings)
    if (key == NameKey(EncodingName(encoding))) {
      _Line.Open.Encoding = encoding;
      return {};
    }
  for (const TEncodingAlias& alias : EncodingAliases)
    if (key == alias.Key) {
      _Line.Open.Encoding = alias.Encoding;
      return {};
    }
  return "unknown encoding '" + _Name + "' for '" + std::string(EncodingOption) + "'; it takes " + EncodingNames();
}

// Reads the +command `_Arg` ("+N", "+G", "+/PATTERN") into `_Line`, in place of any before it;
// the fault's message when it is none of them.
std::string ReadStartCommand(const std::string& _Arg, TCommandLine& _Line) {
  const std::string_view command = std::string_view(_Arg).substr(1);
  _Line.Open.Line = 0;
  _Line.Open.AtEnd = false;
  _Line.Open.Pattern.clear();
  if (command == "G") {
    _Line.Open.AtEnd = true;
  } else if (!command.empty() && command[0] == '/') {
    if (command.size() == 1)
      return "'" + _Arg + "': the pattern to find is empty";
    _Line.Open.Pattern = command.substr(1);
  } else if (!command.empty() &&
             std::all_of(command.begin(), command.end(), [](char _C) { return _C >= '0' && _C <= '9'; })) {
    // Only digits get here, so a sign or trailing text cannot occur. On overflow from_chars leaves
    // Line at the 0 set above, which is why the range error is tested before the zero; the other
    // way round, a huge number would be reported as less than 1.
    const auto [end, fault] = std::from_chars(command.data(), command.data() + command.size(), _Line.Open.Line);
    if (fault == std::errc::result_out_of_range)
      return "'" + _Arg + "': the line number is too large";
    if (_Line.Open.Line == 0)
      return "'" + _Arg + "': the line number must be 1 or more";
  } else {
    return "'" + _Arg + "': '+' takes a line number, G or /PATTERN";
  }
  return {};
}

// Reads the joined short options of `_Arg` ("-f", "-fi") into `_Line`; an ending one sets its
// action and stops. The fault's message for a letter that is no option.
std::string ReadShortOptions(const std::string& _Arg, TCommandLine& _Line) {
  // Letters take effect in turn: "-fi" sets Follow, then IgnoreCase. In "-hx" the 'h' returns at
  // once and the unknown 'x' is never reported, while "-xh" fails at 'x'.
  for (const char letter : std::string_view(_Arg).substr(1)) {
    if (const TEndingOption* ending = FindOption(EndingOptions, letter, {})) {
      _Line.Action = ending->Action;
      return {};
    }
    const TSwitchOption* option = FindOption(SwitchOptions, letter, {});
    if (option == nullptr)
      return "unknown option '-" + std::string(1, letter) + "'" + (_Arg.size() > 2 ? " in '" + _Arg + "'" : "");
    option->Field(_Line) = true;
  }
  return {};
}

} // namespace

// Each argument goes through one chain of cases that either changes the line or sets a fault, and
// both outcomes are checked at the end of every round. "--help --bogus" therefore gives the help,
// and "--bogus --help" a usage error.
TCommandLine ParseCommandLine(const std::vector<std::string>& _Args) {
  TCommandLine line;
  bool options = true;
  for (size_t i = 0; i < _Args.size(); ++i) {
    const std::string& arg = _Args[i];
    std::string fault;
    if (options && arg == "--") {
      // From here on the cases that test this flag are passed over, so "-f" or "+5" is taken as a
      // file name.
      options = false;
    } else if (options && arg.rfind("--", 0) == 0) {
      // Without '=' this is npos, and the substr below then takes the whole argument as the name.
      const size_t equals = arg.find('=');
      const std::string name = arg.substr(0, equals);
      const TEndingOption* ending = FindOption(EndingOptions, 0, name);
      const TSwitchOption* option = FindOption(SwitchOptions, 0, name);
      if (name == EncodingOption) {
        // The value may be joined by '=' or be the next argument, which ++i consumes so that it is
        // not read again as a file. That argument is taken whatever it looks like: "--encoding
        // --follow" complains of an unknown encoding "--follow". "--encoding=" and a final
        // "--encoding" both give an empty value and the message below.
        const bool next = equals == std::string::npos && i + 1 < _Args.size();
        const std::string value = next ? _Args[++i] : equals == std::string::npos ? "" : arg.substr(equals + 1);
        fault = value.empty() ? "option '" + name + "' needs the name of an encoding" : ReadEncoding(value, line);
      } else if (ending == nullptr && option == nullptr) {
        fault = "unknown option '" + name + "'";
      } else if (equals != std::string::npos) {
        fault = "option '" + name + "' takes no value";
      } else if (ending != nullptr) {
        line.Action = ending->Action;
      } else {
        option->Field(line) = true;
      }
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      // The length test in this case keeps a lone "-" out, so that it falls through to the files
      // as standard input.
      fault = ReadShortOptions(arg, line);
    } else if (options && arg[0] == '+') {
      fault = ReadStartCommand(arg, line);
    } else if (arg.empty()) {
      fault = "'' is no file name";
    } else if (arg == "-" && std::count(line.Files.begin(), line.Files.end(), arg) > 0) {
      // Tested whether or not "--" came before, because "-" is kept in Files in the same form
      // either way.
      fault = "'-' (standard input) is given twice";
    } else {
      line.Files.push_back(arg);
    }
    if (!fault.empty())
      return UsageError(fault);
    if (line.Action != TAction::Run) {
      // Only the action is passed on; files and switches read before the ending option are
      // dropped.
      TCommandLine ended;
      ended.Action = line.Action;
      return ended;
    }
  }
  return line;
}

bool ReadsStandardInputImplicitly(int _Fd) {
  struct stat status {};
  // Only a pipe or a socket counts. A terminal, a regular file redirected to the descriptor, or a
  // descriptor that fstat cannot examine gives false.
  return fstat(_Fd, &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
}

// Joined from two runs of literals around EncodingNames(), so an encoding added to TextEncodings
// appears here by itself. The keys and options are plain text and must be changed by hand along
// with the code that handles them.
std::string HelpText() {
  // Every description starts in the same column; a key list wider than its column has its
  // description on the next line.
  return "Usage: vandrel [OPTION]... [+N | +G | +/PATTERN] [FILE]...\n"
         "Shows text files of any size, each in a tab of its own: a file's lines are indexed in the\n"
         "background, the index kept beside it as FILE.LineIndex, or in $XDG_CACHE_HOME/vandrel/\n"
         "(~/.cache/vandrel/) when that folder cannot be written, or in memory when neither can take it.\n"
         "FILE '-' is standard input, and so is a pipe when no FILE is named (command | vandrel): what\n"
         "arrives is kept in $XDG_CACHE_HOME/vandrel/, shown as it grows and followed. Without either,\n"
         "the open dialog comes first.\n"
         "\n"
         "Options:\n"
         "  +N                    open each file at line N\n"
         "  +G                    open each file at its last line\n"
         "  +/PATTERN             open each file at the first line PATTERN matches\n"
         "  -i, --ignore-case     PATTERN matches letters of either case\n"
         "      --regex           PATTERN is a regular expression, not plain text\n"
         "  -f, --follow          follow the end of each file from the start (as F does)\n"
         "      --encoding=NAME   read each file in NAME instead of the encoding found by itself\n"
         "      --restore         first reopen the files open when Vandrel last closed\n"
         "  -h, --help            show this text and end\n"
         "      --version         show the version and end\n"
         "  --                    what follows are files, even those starting with '-' or '+'\n"
         "\n"
         "NAME, in any case: " +
         EncodingNames() +
         ";\n"
         "also without blanks or dashes (utf8, UTF-16LE), and latin1, latin9, cp1252.\n"
         "\n"
         "Keys:\n"
         "  Ctrl+O                open a file (File > Open)\n"
         "  Ctrl+W                close the tab (File > Close)\n"
         "  Ctrl+Shift+S          save the text read from standard input (File > Save as)\n"
         "  Ctrl+Tab, Ctrl+PageDown\n"
         "                        the next tab\n"
         "  Ctrl+Shift+Tab, Ctrl+PageUp\n"
         "                        the previous tab\n"
         "  middle click on a tab\n"
         "                        close that tab\n"
         "  Ctrl+G                go to a line (Line > Goto)\n"
         "  Ctrl+C                copy the selected lines (Line > Copy)\n"
         "  Ctrl+F                the search test window (Line > Find)\n"
         "  Ctrl+Shift+F, /       search the file: the find bar (Line > Search file)\n"
         "  F3, Shift+F3          the next, the previous match (Enter, Shift+Enter in the bar)\n"
         "  Ctrl+F2, a click on a line's number\n"
         "                        mark the line, or take its mark away (Line > Mark line)\n"
         "  F2, Shift+F2          the next, the previous marked line (Line > Next mark, Previous mark)\n"
         "  Ctrl+Shift+L          show only the lines that match, hide some (View > Filter lines)\n"
         "  Ctrl+L                the filtered view and back (View > Filtered view)\n"
         "  Esc                   close the find bar\n"
         "  F                     follow the end of a growing file, on and off (View > Follow end)\n"
         "  W                     wrap long lines, on and off (View > Wrap long lines)\n"
         "  F5                    reload: look at the file at once (View > Reload)\n"
         "  Ctrl+Plus, Ctrl+=     larger text (View > Larger text)\n"
         "  Ctrl+Minus            smaller text (View > Smaller text)\n"
         "  Ctrl+0                text at the desktop's size (View > Normal size)\n"
         "  arrows, Page Up, Page Down, Ctrl+Home, Ctrl+End\n"
         "                        move through the lines\n"
         "  Shift with a move, Shift+click\n"
         "                        select lines\n"
         "  Home, End             scroll to the start or the end of the current line\n"
         "  a drag inside a line  select part of it, for Copy\n"
         "  Shift+wheel           scroll sideways, as a tilted wheel does\n"
         "\n"
         "File > Recent files reopens one of the last ten files shown (Clear forgets them). The\n"
         "encoding is found by itself or chosen in View > Encoding; File > Exit ends. The settings\n"
         "are kept in $XDG_CONFIG_HOME/vandrel/vandrel.conf (~/.config/vandrel/vandrel.conf).\n";
}

// The std::string comes first because two string literals cannot be added with '+'.
std::string VersionText() { return std::string("vandrel ") + VANDREL_VERSION + "\n"; }
