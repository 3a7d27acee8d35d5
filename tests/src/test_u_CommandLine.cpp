#include "u_CommandLine.h"

#include <gtest/gtest.h>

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

} // namespace
