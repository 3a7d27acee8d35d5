/*
 * Checks command-line parsing, the standard-input rule and the help and version texts by comparing
 * plain values. The parsing tests run ParseCommandLine on tables of arguments. Describe turns the
 * parsed fields into one short string, so a field set by mistake shows up as extra text. The help
 * tests parse HelpText itself: HelpOptions pulls out the listed options and feeds them back to the
 * parser, so the two can't drift apart. The standard-input test opens real descriptors, which
 * TDescriptors closes when the test ends.
 */
#include "app/u_CommandLine.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using TAction = TCommandLine::TAction;

// The fields of `_Line` that differ from a command line without arguments, in one line ("" for
// none; the error's message left out), so that a table's row says only what matters to it.
std::string Describe(const TCommandLine& _Line) {
  // Indexed by the numeric value of TAction, so the order here must follow the order of its
  // enumerators. The first entry is empty because an ordinary run adds no word.
  const char* const actions[] = {"", "help", "version", "list-menus", "usage-error"};
  std::string text = actions[static_cast<int>(_Line.Action)];
  // Puts a space before a field only when something stands before it, so "+5 a.log" gives
  // "files=a.log line=5" with no stray blanks to upset the comparison.
  const auto add = [&text](bool _Set, const std::string& _Field) {
    if (_Set)
      text += (text.empty() ? "" : " ") + _Field;
  };
  // Joined with commas in the order given, so a lost, reordered or merged file changes the text:
  // two times "a.log" must read "a.log,a.log".
  std::string files;
  for (const std::string& file : _Line.Files)
    files += (files.empty() ? "" : ",") + file;
  add(!_Line.Files.empty(), "files=" + files);
  // Zero stands for no line number. That is unambiguous because the parser refuses "+0".
  add(_Line.Open.Line != 0, "line=" + std::to_string(_Line.Open.Line));
  add(_Line.Open.AtEnd, "end");
  add(!_Line.Open.Pattern.empty(), "pattern=" + _Line.Open.Pattern);
  add(_Line.Open.Regex, "regex");
  add(_Line.Open.IgnoreCase, "icase");
  add(_Line.Open.Follow, "follow");
  // Both arguments are evaluated before add looks at its flag, so the conditional inside the text
  // is what keeps an empty optional from being dereferenced.
  add(_Line.Open.Encoding.has_value(),
      "encoding=" + std::string(_Line.Open.Encoding ? EncodingName(*_Line.Open.Encoding) : ""));
  add(_Line.Restore, "restore");
  return text;
}

TEST(CommandLine, ReadsFilesOptionsAndStartCommandsInAnyOrderTheLastOfEachCounting) {
  struct TCase {
    std::vector<std::string> Args;
    // In the form Describe returns: the action's word first, then the fields in its fixed order,
    // whatever the order of the arguments.
    std::string Expected;
  } cases[] = {
      {{}, ""},
      {{"/var/log/syslog"}, "files=/var/log/syslog"},
      {{"b.log", "-", "a.log"}, "files=b.log,-,a.log"},
      {{"a.log", "a.log"}, "files=a.log,a.log"},
      // After "--" only files, and "-" is still standard input.
      {{"--", "-odd name", "+5", "--help", "-"}, "files=-odd name,+5,--help,-"},
      {{"--", "--list-menus"}, "files=--list-menus"},
      {{"+5", "a.log", "b.log"}, "files=a.log,b.log line=5"},
      {{"a.log", "+007"}, "files=a.log line=7"},
      {{"+9223372036854775807"}, "line=9223372036854775807"},
      {{"+G", "a.log"}, "files=a.log end"},
      {{"+/ERROR [db]", "--regex", "-i"}, "pattern=ERROR [db] regex icase"},
      {{"+//usr/lib=x"}, "pattern=/usr/lib=x"},
      {{"+/-f", "-f"}, "pattern=-f follow"},
      {{"+5", "+G"}, "end"},
      {{"+G", "+/a", "+3"}, "line=3"},
      {{"+3", "+/a"}, "pattern=a"},
      // Without +/ they shape nothing, and are no fault.
      {{"--regex", "--ignore-case"}, "regex icase"},
      {{"-f", "--follow"}, "follow"},
      {{"-if", "a.log"}, "files=a.log icase follow"},
      {{"--restore"}, "restore"},
      {{"--encoding", "utf8", "a.log"}, "files=a.log encoding=UTF-8"},
      {{"--encoding=UTF-16LE"}, "encoding=UTF-16 LE"},
      {{"--encoding=utf_16 be"}, "encoding=UTF-16 BE"},
      {{"--encoding", "WINDOWS-1252"}, "encoding=Windows-1252"},
      {{"--encoding=cp1252"}, "encoding=Windows-1252"},
      {{"--encoding=Latin1"}, "encoding=ISO-8859-1"},
      {{"--encoding=latin9"}, "encoding=ISO-8859-15"},
      {{"--encoding=iso8859_15"}, "encoding=ISO-8859-15"},
      {{"--encoding=ISO-8859-1", "--encoding", "ISO-8859-15"}, "encoding=ISO-8859-15"},
      {{"--encoding=UTF-8", "--encoding=AUTO"}, ""},
      // The ending options win over what follows them, and say nothing of what came before.
      {{"--help"}, "help"},
      {{"a.log", "-f", "-h", "--bogus"}, "help"},
      {{"-fh"}, "help"},
      {{"+5", "a.log", "--version", "+0"}, "version"},
      {{"--list-menus", "a.log"}, "list-menus"},
  };
  for (const TCase& c : cases) {
    // Adds the row's arguments to a failure's message, as the line number is the same for the
    // whole table.
    SCOPED_TRACE(testing::PrintToString(c.Args));
    EXPECT_EQ(c.Expected, Describe(ParseCommandLine(c.Args)));
  }
}

TEST(CommandLine, TakesEveryEncodingByItsNameInAnyCaseAsTheNextArgumentOrAfterAnEqualsSign) {
  for (const TTextEncoding encoding : TextEncodings) {
    const std::string name(EncodingName(encoding));
    std::string lower = name;
    // Lowers the letters A to Z by arithmetic, so the result does not depend on the locale.
    // Digits, hyphens and blanks stay as they are: "UTF-16 LE" becomes "utf-16 le".
    for (char& c : lower)
      c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    // The listed spelling goes in as a separate argument, the lowered one after the equals sign.
    // The file behind the second form shows that the option does not swallow the argument after
    // it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--encoding", name}, std::vector<std::string>{"--encoding=" + lower, "a.log"}}) {
      SCOPED_TRACE(testing::PrintToString(args));
      const TCommandLine line = ParseCommandLine(args);
      EXPECT_EQ(TAction::Run, line.Action) << line.Error;
      // Compares a plain value with an optional, so an encoding that was never set fails here as
      // well as a wrong one.
      EXPECT_EQ(encoding, line.Open.Encoding);
    }
  }
}

TEST(CommandLine, AFaultIsAUsageErrorOfOneLineNamingTheArgument) {
  // Shared by the rows about unknown encodings. It is compared word for word, so a new encoding or
  // another order in the parser's message has to be repeated here.
  const std::string encodings = "it takes Auto, UTF-8, Windows-1252, ISO-8859-1, ISO-8859-15, UTF-16 LE, UTF-16 BE";
  struct TCase {
    std::vector<std::string> Args;
    // Only the middle of the error. The loop adds the program's name in front and the hint about
    // --help behind it.
    std::string Message;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--bogus=1", "a.log"}, "unknown option '--bogus'"},
      {{"--Follow"}, "unknown option '--Follow'"},
      {{"-x", "a.log"}, "unknown option '-x'"},
      {{"-fx"}, "unknown option '-x' in '-fx'"},
      {{"-E"}, "unknown option '-E'"},
      {{"--follow=yes"}, "option '--follow' takes no value"},
      {{"--help=me"}, "option '--help' takes no value"},
      {{"--restore="}, "option '--restore' takes no value"},
      {{"--encoding"}, "option '--encoding' needs the name of an encoding"},
      {{"--encoding="}, "option '--encoding' needs the name of an encoding"},
      {{"--encoding", ""}, "option '--encoding' needs the name of an encoding"},
      {{"--encoding", "utf-16"}, "unknown encoding 'utf-16' for '--encoding'; " + encodings},
      {{"--encoding=utf.8"}, "unknown encoding 'utf.8' for '--encoding'; " + encodings},
      {{"--encoding=UTF-8x"}, "unknown encoding 'UTF-8x' for '--encoding'; " + encodings},
      // The next argument is the name, whatever it looks like.
      {{"--encoding", "--help"}, "unknown encoding '--help' for '--encoding'; " + encodings},
      {{"+0"}, "'+0': the line number must be 1 or more"},
      {{"+000"}, "'+000': the line number must be 1 or more"},
      {{"+9223372036854775808"}, "'+9223372036854775808': the line number is too large"},
      {{"+123456789012345678901234567890"}, "'+123456789012345678901234567890': the line number is too large"},
      {{"+"}, "'+': '+' takes a line number, G or /PATTERN"},
      {{"+-5"}, "'+-5': '+' takes a line number, G or /PATTERN"},
      {{"++5"}, "'++5': '+' takes a line number, G or /PATTERN"},
      {{"+5x"}, "'+5x': '+' takes a line number, G or /PATTERN"},
      {{"+ 5"}, "'+ 5': '+' takes a line number, G or /PATTERN"},
      {{"+g"}, "'+g': '+' takes a line number, G or /PATTERN"},
      {{"+GG"}, "'+GG': '+' takes a line number, G or /PATTERN"},
      {{"+/"}, "'+/': the pattern to find is empty"},
      {{"-", "a.log", "-"}, "'-' (standard input) is given twice"},
      {{"-", "--", "-"}, "'-' (standard input) is given twice"},
      {{""}, "'' is no file name"},
      // A fault before an ending option is not passed over.
      {{"--bogus", "--help"}, "unknown option '--bogus'"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    const TCommandLine line = ParseCommandLine(c.Args);
    EXPECT_EQ(TAction::UsageError, line.Action);
    EXPECT_EQ("vandrel: " + c.Message + " (try 'vandrel --help')", line.Error);
    EXPECT_EQ(std::string::npos, line.Error.find('\n'));
    // Describe returns the bare word only if the remaining fields hold their defaults. For "-",
    // "a.log", "-" the files read before the fault must therefore be gone from the result.
    EXPECT_EQ("usage-error", Describe(line)) << "nothing else";
  }
}

// The descriptors of a test, closed at its end.
class TDescriptors {
public:
  TDescriptors() = default;
  // A copy would close the same descriptors a second time, when their numbers may already belong
  // to other files.
  TDescriptors(const TDescriptors&) = delete;
  TDescriptors& operator=(const TDescriptors&) = delete;
  // Runs too when a fatal assertion leaves the test early, so the descriptors kept until then are
  // still closed.
  ~TDescriptors() {
    for (const int fd : FFds)
      close(fd);
  }
  // Returns the descriptor it was given, so a call that opens one can be wrapped in place. A
  // negative one is reported but does not stop the test.
  int Keep(int _Fd) {
    EXPECT_GE(_Fd, 0);
    FFds.push_back(_Fd);
    return _Fd;
  }

private:
  std::vector<int> FFds;
};

TEST(CommandLine, StandardInputIsReadUnaskedFromAPipeOrASocketOnly) {
  TDescriptors fds;
  // Filled twice, first by pipe and then by socketpair, so both ends of the pipe must be handed to
  // Keep before the second call overwrites them.
  int ends[2] = {-1, -1};
  ASSERT_EQ(0, pipe(ends));
  const int pipeEnd = fds.Keep(ends[0]);
  fds.Keep(ends[1]);
  ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, ends));
  const int socketEnd = fds.Keep(ends[0]);
  fds.Keep(ends[1]);
  const int devNull = fds.Keep(open("/dev/null", O_RDONLY));
  // Closing the stream also closes its own descriptor. The duplicate keeps the temporary file open
  // for the check.
  FILE* const regular = tmpfile();
  ASSERT_NE(nullptr, regular);
  const int regularFile = fds.Keep(dup(fileno(regular)));
  fclose(regular);
  // Yields a number that was valid a moment ago and is no longer open. The system hands out the
  // lowest free number, so nothing may be opened between here and the end of the loop below.
  const int closed = dup(devNull);
  ASSERT_EQ(0, close(closed));

  struct TCase {
    const char* Name;
    int Fd;
    bool Reads;
  } cases[] = {
      {"pipe", pipeEnd, true},      {"socket", socketEnd, true}, {"/dev/null", devNull, false},
      {"file", regularFile, false}, {"closed", closed, false},   {"no descriptor", -1, false},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(c.Reads, ReadsStandardInputImplicitly(c.Fd)) << c.Name;

  // A terminal, where the system can make one.
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  // Without a pseudo-terminal the call returns a negative number and the check is skipped rather
  // than failed.
  if (terminal >= 0) {
    fds.Keep(terminal);
    EXPECT_FALSE(ReadsStandardInputImplicitly(terminal)) << "terminal";
  }
}

TEST(CommandLine, HelpNamesTheUsageTheEncodingsTheKeysAndTheSettingsAndVersionTheBuild) {
  const std::string help = HelpText();
  // Searching backwards from position 0 can match only at the very start, so this is a test for a
  // prefix.
  EXPECT_EQ(0u, help.rfind("Usage: vandrel [OPTION]... [+N | +G | +/PATTERN] [FILE]...\n", 0));
  for (const TTextEncoding encoding : TextEncodings)
    EXPECT_NE(std::string::npos, help.find(std::string(EncodingName(encoding)))) << EncodingName(encoding);
  for (const char* text : {"Ctrl+O", "Ctrl+W", "Ctrl+Shift+S", "Ctrl+Tab, Ctrl+PageDown", "Ctrl+Shift+Tab, Ctrl+PageUp",
                           "middle click on a tab", "File > Close", "File > Save as", "File > Recent files", "Clear",
                           "Home, End", "Ctrl+Plus", "Ctrl+Minus", "Ctrl+0", "$XDG_CACHE_HOME/vandrel/",
                           "$XDG_CONFIG_HOME/vandrel/vandrel.conf", "~/.config/vandrel/"})
    EXPECT_NE(std::string::npos, help.find(text)) << text;
  EXPECT_EQ(std::string::npos, help.find("--list-menus")) << "the install check's own option";
  EXPECT_EQ(0u, VersionText().rfind("vandrel ", 0));
  EXPECT_NE("vandrel unknown\n", VersionText());
}

// The options of the help's list, each as it would be given ("--encoding=NAME" with a name).
std::vector<std::string> HelpOptions() {
  // Reads the help line by line. Options are collected from the line after "Options:" up to the
  // next empty line.
  std::istringstream help(HelpText());
  std::vector<std::string> options;
  std::string line;
  bool inList = false;
  while (std::getline(help, line)) {
    if (line == "Options:") {
      inList = true;
    } else if (line.empty()) {
      inList = false;
    } else if (inList) {
      // Cuts the line at the first double space after its indent, where the description begins.
      // From "  -f, --follow  text" the part "  -f, --follow" remains. A line without such a gap
      // is taken whole.
      std::istringstream words(line.substr(0, line.find("  ", line.find_first_not_of(' '))));
      std::string option;
      while (words >> option) {
        // Extraction succeeds only with at least one character, so back() is valid here.
        if (option.back() == ',')
          option.pop_back();
        // Swaps a placeholder for a value the parser accepts: "--encoding=NAME" becomes
        // "--encoding=utf8", "+/PATTERN" becomes "+/x" and "+N" becomes "+1".
        for (const auto& [placeholder, value] :
             {std::pair<std::string, std::string>{"=NAME", "=utf8"}, {"/PATTERN", "/x"}, {"+N", "+1"}})
          if (const size_t at = option.find(placeholder); at != std::string::npos)
            option.replace(at, placeholder.size(), value);
        options.push_back(option);
      }
    }
  }
  return options;
}

TEST(CommandLine, EveryOptionTheHelpListsIsTaken) {
  const std::vector<std::string> options = HelpOptions();
  // Short and long spellings count separately. The fixed number also keeps the test from passing
  // when the list was not found and the loop has nothing to do.
  EXPECT_EQ(14u, options.size()) << testing::PrintToString(options);
  for (const std::string& option : options) {
    SCOPED_TRACE(option);
    const TCommandLine line = ParseCommandLine({option, "a.log"});
    EXPECT_NE(TAction::UsageError, line.Action) << line.Error;
    // Options that end the run, such as help, have another action and are left out. "--" is left
    // out because it rightly leaves nothing but the file.
    if (line.Action == TAction::Run && option != "--") {
      EXPECT_NE("files=a.log", Describe(line)) << "an option that does nothing";
    }
  }
}

// Walks the two lists with a small state: inside a list or not, and whether the last line held
// keys that still wait for their description.
TEST(CommandLine, HelpDescribesEachOptionAndKeyInOneColumn) {
  // The column of every description: the first one's.
  size_t Column = 0;
  std::istringstream help(HelpText());
  std::string line;
  bool inList = false;
  bool keysOnly = false; // the line before named keys only
  int described = 0;
  while (std::getline(help, line)) {
    SCOPED_TRACE(line);
    if (line == "Options:" || line == "Keys:") {
      inList = true;
      continue;
    }
    if (line.empty()) {
      EXPECT_FALSE(keysOnly) << "keys without a description";
      inList = false;
      continue;
    }
    if (!inList)
      continue;
    const size_t first = line.find_first_not_of(' ');
    EXPECT_GE(first, 2u) << "indented";
    // The first line with a gap sets the column for the rest. In "  -f  text" the key starts at 2,
    // the gap at 4 and the description at 6, so Column is 6.
    if (Column == 0 && line.find("  ", first) != std::string::npos)
      Column = line.find_first_not_of(' ', line.find("  ", first));
    // The second half of a wide entry: nothing but a description, which must start exactly at the
    // column.
    if (keysOnly) {
      EXPECT_EQ(Column, first) << "the description of a wide key list follows it";
      keysOnly = false;
      ++described;
      continue;
    }
    // Also fails while Column is still 0, so the first entry of the help must have its description
    // beside it.
    EXPECT_LT(first, Column) << "a description with no key";
    const size_t gap = line.find("  ", first);
    // With Column at 6, a key text ending at 4 still leaves two blanks before the description.
    // Only a longer one may take a line of its own.
    if (gap == std::string::npos) {
      EXPECT_GT(line.size(), Column - 2) << "a key list on its own line only when it is wider than its column";
      keysOnly = true;
      continue;
    }
    EXPECT_LE(gap, Column - 2);
    EXPECT_EQ(Column, line.find_first_not_of(' ', gap));
    ++described;
  }
  EXPECT_FALSE(keysOnly);
  // A wide key list is counted at its description line only, so each entry adds one.
  EXPECT_EQ(38, described) << "11 options and 27 keys";
}

} // namespace
