#include "app/u_CommandLine.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using TAction = TCommandLine::TAction;

TEST(CommandLine, NamesOneFileAsksForHelpOrTheVersionOrIsAUsageError) {
  struct TCase {
    std::vector<std::string> Args;
    TAction Action;
    std::string File;
    std::string Error;
  } cases[] = {
      {{}, TAction::Run, "", ""},
      {{"/var/log/syslog"}, TAction::Run, "/var/log/syslog", ""},
      {{"-"}, TAction::Run, "-", ""},
      {{"--", "-odd name"}, TAction::Run, "-odd name", ""},
      {{"--", "--help"}, TAction::Run, "--help", ""},
      {{"--help"}, TAction::Help, "", ""},
      {{"-h", "--bogus"}, TAction::Help, "", ""},
      {{"a.log", "--version"}, TAction::Version, "", ""},
      {{"--list-menus", "a.log"}, TAction::ListMenus, "", ""},
      {{"--", "--list-menus"}, TAction::Run, "--list-menus", ""},
      {{"--bogus"}, TAction::UsageError, "", "vandrel: unknown option '--bogus' (try 'vandrel --help')"},
      {{"-x", "a.log"}, TAction::UsageError, "", "vandrel: unknown option '-x' (try 'vandrel --help')"},
      {{"a.log", "b.log"},
       TAction::UsageError,
       "",
       "vandrel: only one file can be shown, but 'a.log' and 'b.log' were given (try 'vandrel --help')"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.Args));
    const TCommandLine line = ParseCommandLine(c.Args);
    EXPECT_EQ(c.Action, line.Action);
    if (c.Action == TAction::Run) {
      EXPECT_EQ(c.File, line.File);
    }
    EXPECT_EQ(c.Error, line.Error);
    EXPECT_EQ(std::string::npos, line.Error.find('\n')); // one line
  }
}

TEST(CommandLine, HelpNamesTheUsageAndTheKeysAndVersionTheBuild) {
  EXPECT_EQ(0u, HelpText().rfind("Usage: vandrel [FILE]\n", 0));
  for (const char* key :
       {"Ctrl+O", "Ctrl+G", "Ctrl+C", "Ctrl+F", "Home, End", "Ctrl+Plus", "Ctrl+Minus", "Ctrl+0", "--version"})
    EXPECT_NE(std::string::npos, HelpText().find(key)) << key;
  EXPECT_EQ(0u, VersionText().rfind("vandrel ", 0));
  EXPECT_NE("vandrel unknown\n", VersionText());
}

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
    if (Column == 0 && line.find("  ", first) != std::string::npos)
      Column = line.find_first_not_of(' ', line.find("  ", first));
    if (keysOnly) {
      EXPECT_EQ(Column, first) << "the description of a wide key list follows it";
      keysOnly = false;
      ++described;
      continue;
    }
    EXPECT_LT(first, Column) << "a description with no key";
    const size_t gap = line.find("  ", first);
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
  EXPECT_EQ(19, described) << "3 options and 16 keys";
}

} // namespace
