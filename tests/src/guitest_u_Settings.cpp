/*
 * Checks TSettings through its calls and through the text of its file. The tests take one of two
 * paths: they set values, Save and look again with a fresh TSettings, or they write the file by
 * hand and look at what a new TSettings makes of it. Values set on an object show at once in its
 * getters, while the next object sees them only after Save. The tests use one folder in turn, so
 * the fixture empties it before and after each of them.
 */
#include "windows/u_Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include <unistd.h>

#include <QRect>
#include <QSettings>

#include "TempDir.h"
#include "os/Errors.h"
#include "windows/u_WindowPlace.h"

namespace {

using vandrel_test::ReadFile;
using vandrel_test::TestConfigDir;
using vandrel_test::WriteFile;

// Every test starts without a settings file, in the test process's own folder (never the
// user's): TSettings opens QSettings(SettingsOrganization, SettingsApplication) as the program does.
class SettingsTest : public ::testing::Test {
protected:
  // Clears first, as a run that was killed never came to its TearDown. A fatal failure here keeps
  // the test body from running, so no test writes through a QSettings that points somewhere else.
  void SetUp() override {
    RemoveAll();
    ASSERT_EQ(FFile, QSettings(SettingsOrganization, SettingsApplication).fileName().toStdString())
        << "the test run's own settings, not the user's";
  }
  void TearDown() override { RemoveAll(); }
  // Gives the owner's rights back before deleting, because a test may have left the folder
  // read-only and nothing can be removed from such a folder. Errors are ignored: often there is no
  // folder, and that is the state wanted.
  void RemoveAll() {
    std::error_code ignored;
    std::filesystem::permissions(FFolder, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ignored);
    std::filesystem::remove_all(FFolder, ignored);
  }
  /// Writes `_Text` as the settings file, as a user or another version of the program would.
  void WriteSettings(const std::string& _Text) {
    // The folder is gone after RemoveAll, so it is made here. One that exists already is no error,
    // which lets a test write several times.
    std::filesystem::create_directories(FFolder);
    WriteFile(FFile, _Text);
  }

  // Has to stay declared before FFile, which is built from it: members are initialised in the
  // order of their declaration.
  const std::string FFolder = TestConfigDir() + "/vandrel";
  const std::string FFile = FFolder + "/vandrel.conf";
};

TEST_F(SettingsTest, WithoutAFileEverySettingIsItsDefaultAndNothingIsWrong) {
  TSettings settings;
  EXPECT_EQ("", settings.Problem());
  EXPECT_EQ(0, settings.TextSizeSteps());
  EXPECT_TRUE(settings.RecentFiles().empty());
  EXPECT_TRUE(settings.OpenFiles().empty());
  EXPECT_TRUE(settings.FindHistory().empty());
  // A file never set gives an empty optional, not a TFileSettings of defaults, so the two can be
  // told apart.
  EXPECT_FALSE(settings.File("/var/log/syslog"));
  EXPECT_EQ(0, settings.ColourRules().Count());
  EXPECT_TRUE(settings.LevelColours());
}

TEST_F(SettingsTest, WhatOneRunSavesTheNextReadsWithTheWindowsKeysLeftAsTheyWere) {
  const QRect place(10, 20, 300, 200);
  // The temporary QSettings writes its value when it is destroyed at the end of the statement, so
  // the key of the window is there before TSettings comes to save next to it.
  QSettings(SettingsOrganization, SettingsApplication).setValue("window/geometry", place);
  // The line number needs more than 32 bits, so a narrower type on the way to the file or back
  // would show.
  const TFileSettings chosen{1234567890123, TTextEncoding::Utf16BE, true};
  {
    TSettings first;
    EXPECT_FALSE(first.LeavesFileAsItIs());
    first.SetTextSizeSteps(-3);
    first.AddRecentFile("/logs/a.log");
    first.AddRecentFile("/logs/b.log");
    // Open files keep their order and their repeats, unlike the recent files: /logs/b.log is given
    // twice and must come back twice.
    first.SetOpenFiles({"/logs/b.log", "/logs/c.log", "/logs/b.log"});
    first.SetFindHistory({"ERROR", "WARN"});
    first.SetFile("/logs/a.log", chosen);
    // Setting defaults still makes an entry. It is read back below as TFileSettings{}, while
    // /logs/c.log, which was open but never set, gives nothing.
    first.SetFile("/logs/b.log", {});
    first.Save();
    EXPECT_EQ("", first.Problem());
  }
  TSettings second;
  EXPECT_EQ("", second.Problem());
  EXPECT_EQ(-3, second.TextSizeSteps());
  // /logs/b.log was added last and so comes first.
  EXPECT_EQ((std::vector<std::string>{"/logs/b.log", "/logs/a.log"}), second.RecentFiles());
  EXPECT_EQ((std::vector<std::string>{"/logs/b.log", "/logs/c.log", "/logs/b.log"}), second.OpenFiles());
  EXPECT_EQ((std::vector<std::string>{"ERROR", "WARN"}), second.FindHistory());
  EXPECT_EQ(chosen, second.File("/logs/a.log"));
  EXPECT_EQ(TFileSettings{}, second.File("/logs/b.log"));
  EXPECT_FALSE(second.File("/logs/c.log"));

  // A second save of the second run replaces what the first wrote, and the next run sees it.
  second.ClearRecentFiles();
  second.SetTextSizeSteps(0);
  second.SetFile("/logs/a.log", {7, std::nullopt, false});
  second.Save();
  TSettings third;
  EXPECT_TRUE(third.RecentFiles().empty());
  EXPECT_EQ(0, third.TextSizeSteps());
  EXPECT_EQ((TFileSettings{7, std::nullopt, false}), third.File("/logs/a.log"));

  // The window's key was there before two saves; Save may replace its own keys only, not clear the
  // file.
  QSettings kept(SettingsOrganization, SettingsApplication);
  EXPECT_EQ(place, kept.value("window/geometry").toRect());
  EXPECT_EQ(SettingsVersion, kept.value("version").toInt());
}

TEST_F(SettingsTest, PathsAndPatternsOfAnyBytesComeBackExactly) {
  using namespace std::string_literals;
  // Each string could be mistaken for syntax on its way through the file: separators, quotes,
  // escapes, a section head, a comment, line ends, or the @ forms in which QSettings marks typed
  // values. Two are not valid UTF-8, so a plain conversion to QString would lose bytes. The s
  // suffix keeps the NUL, at which the literal would otherwise end.
  const std::string odd[] = {
      "with spaces",
      " leading and trailing ",
      "a=b;c,d",
      "100%25 %2F %",
      "back\\slash\\\\and/slash//",
      "\"quoted\" 'too'",
      "[General]",
      "#not a comment",
      "line\nfeed\r\nand\ttab",
      "nul\0byte"s,
      "not utf-8: \xff\xfe\x80 \xc3",
      "utf-8: \xc3\x84 \xe2\x82\xac \xf0\x9f\x98\x80",
      "@ByteArray(x)",
      "@Variant(y)",
      "@@",
      "\\x41\\0",
  };
  {
    TSettings settings;
    std::vector<std::string> paths;
    for (const std::string& name : odd)
      paths.push_back("/data/" + name);
    settings.SetOpenFiles(paths);
    // The paths all begin with /data/, so only the history puts the blank, the quote, the bracket
    // and the @ at the very start of a value. All 16 strings fit in the history.
    settings.SetFindHistory({std::begin(odd), std::end(odd)});
    // Each file gets a line number of its own, from 1 to 16, so an entry found under the wrong
    // path shows.
    for (size_t i = 0; i < std::size(odd); ++i)
      settings.SetFile("/data/" + odd[i], {static_cast<int64_t>(i + 1), std::nullopt, false});
    settings.AddRecentFile("/data/" + odd[0]);
    settings.Save();
    ASSERT_EQ("", settings.Problem());
  }
  TSettings read;
  ASSERT_EQ("", read.Problem());
  const std::vector<std::string> openFiles = read.OpenFiles();
  const std::vector<std::string> history = read.FindHistory();
  // The sizes must be right before the loop indexes both lists.
  ASSERT_EQ(std::size(odd), openFiles.size());
  ASSERT_EQ(std::size(odd), history.size());
  for (size_t i = 0; i < std::size(odd); ++i) {
    SCOPED_TRACE(odd[i]);
    EXPECT_EQ("/data/" + odd[i], openFiles[i]);
    EXPECT_EQ(odd[i], history[i]);
    EXPECT_EQ((TFileSettings{static_cast<int64_t>(i + 1), std::nullopt, false}), read.File("/data/" + odd[i]));
  }
  EXPECT_EQ(std::vector<std::string>{"/data/" + odd[0]}, read.RecentFiles());
}

TEST_F(SettingsTest, ColourRulesComeBackInTheirOrderWithEveryPartAndAnyBytes) {
  using namespace std::string_literals;
  // Between them the rules have a text colour alone, a background alone, both and neither. An
  // empty name and a regular expression that does not compile are no reason to drop a rule.
  const std::vector<TColourRule> rules = {
      {"Errors of the db", {"ERROR [db]", false, true}, TRgb{0xC0, 0x10, 0x0A}, std::nullopt, true, true},
      {"", {"^\\d+ (?:a|b)=%2F;#x", true, false}, std::nullopt, TRgb{0xFF, 0xFF, 0xE0}, false, false},
      {"odd \xff name\n", {"nul\0 and \xfe"s, false, false}, TRgb{0, 0, 0}, TRgb{0xFF, 0xFF, 0xFF}, false, true},
      {"[General]", {"(unclosed", true, true}, std::nullopt, std::nullopt, true, false}, // kept as typed
  };
  {
    TSettings settings;
    settings.SetColourRules(TColourRules(rules));
    settings.SetLevelColours(false);
    settings.Save();
    ASSERT_EQ("", settings.Problem());
  }
  TSettings read;
  EXPECT_EQ(rules, read.ColourRules().Rules());
  EXPECT_FALSE(read.LevelColours());
  EXPECT_NE(std::string::npos, ReadFile(FFile).find("foreground=#c0100a")) << "a colour reads as the user knows it";

  // Saving no rules must take away the four written before; keys left behind would bring them back
  // in the next run.
  read.SetColourRules(TColourRules());
  read.SetLevelColours(true);
  read.Save();
  EXPECT_EQ(0, TSettings().ColourRules().Count());
  EXPECT_TRUE(TSettings().LevelColours());
}

TEST_F(SettingsTest, AColourRuleEditedByHandIsReadAsFarAsItCan) {
  // The numbered keys decide, not the size: it says 2, yet rules 4, 5 and 9 are expected, and the
  // gaps close up. A rule without a pattern is dropped whole, while a value that cannot be read
  // falls back alone: in rule 5 bold=maybe gives false, and the colour and regex=1 beside it still
  // count.
  WriteSettings("[colourRules]\n"
                "1\\pattern=timeout\n"                                    // all else its default
                "2\\name=no pattern\n"                                    // dropped
                "3\\pattern=\n"                                           // empty: dropped
                "4\\pattern=x\n4\\foreground=red\n4\\background=#12345\n" // colours unreadable: none
                "5\\pattern=y\n5\\foreground=#ABCDEF\n5\\bold=maybe\n5\\enabled=false\n5\\regex=1\n"
                "9\\pattern=last\n"
                "size=2\n"
                "[view]\nlevelColours=nonsense\n");
  TSettings settings;
  ASSERT_EQ("", settings.Problem());
  const std::vector<TColourRule> expected = {
      {"", {"timeout", false, false}, std::nullopt, std::nullopt, false, true},
      {"", {"x", false, false}, std::nullopt, std::nullopt, false, true},
      {"", {"y", true, false}, TRgb{0xAB, 0xCD, 0xEF}, std::nullopt, false, false},
      {"", {"last", false, false}, std::nullopt, std::nullopt, false, true},
  };
  EXPECT_EQ(expected, settings.ColourRules().Rules());
  EXPECT_TRUE(settings.LevelColours());

  // Five rules too many are cut off from the end, and at once: the count is already right without
  // a Save.
  std::vector<TColourRule> many(ColourRulesKept + 5, expected[0]);
  many.back().Name = "beyond";
  settings.SetColourRules(TColourRules(many));
  EXPECT_EQ(static_cast<int64_t>(ColourRulesKept), settings.ColourRules().Count());
}

TEST_F(SettingsTest, EveryEncodingIsKeptByNameAndNoneMeansFoundByItself) {
  {
    TSettings settings;
    // The name of the encoding serves as the path too, which gives each encoding an entry of its
    // own.
    for (TTextEncoding encoding : TextEncodings)
      settings.SetFile("/e/" + std::string(EncodingName(encoding)), {2, encoding, false});
    // No encoding is a choice to be kept as well and must come back as nullopt, not as one of the
    // encodings.
    settings.SetFile("/e/auto", {3, std::nullopt, true});
    settings.Save();
  }
  TSettings read;
  for (TTextEncoding encoding : TextEncodings)
    EXPECT_EQ((TFileSettings{2, encoding, false}), read.File("/e/" + std::string(EncodingName(encoding))));
  EXPECT_EQ((TFileSettings{3, std::nullopt, true}), read.File("/e/auto"));
  EXPECT_NE(std::string::npos, ReadFile(FFile).find("encoding=UTF-16 LE")) << "kept by the name the user knows";
}

TEST_F(SettingsTest, RecentFilesAreTheTenOpenedLastMostRecentFirstEachOnceAndAbsolute) {
  TSettings settings;
  for (int i = 1; i <= 12; ++i)
    settings.AddRecentFile("/f/" + std::to_string(i));
  settings.AddRecentFile("/f/5"); // opened again: first, and no longer where it was
  settings.AddRecentFile("");
  // After 1 to 12 the list holds 12 down to 3. Opening 5 again moves it to the front and pushes
  // nothing out, so 3 is still the last. The empty path adds nothing.
  const std::vector<std::string> expected{"/f/5", "/f/12", "/f/11", "/f/10", "/f/9",
                                          "/f/8", "/f/7",  "/f/6",  "/f/4",  "/f/3"};
  EXPECT_EQ(expected, settings.RecentFiles());
  settings.Save();
  EXPECT_EQ(expected, TSettings().RecentFiles());

  // A relative path is completed with the folder the program runs in at that moment, since a later
  // run may start elsewhere. The list was full, so the oldest entry makes room.
  settings.AddRecentFile("relative.log");
  EXPECT_EQ((std::filesystem::current_path() / "relative.log").string(), settings.RecentFiles().front());
  EXPECT_EQ(RecentFilesKept, settings.RecentFiles().size());

  settings.ClearRecentFiles();
  EXPECT_TRUE(settings.RecentFiles().empty());
  settings.Save();
  EXPECT_TRUE(TSettings().RecentFiles().empty());
}

TEST_F(SettingsTest, OnlyTheFilesUsedLastAreKept) {
  TSettings settings;
  const auto name = [](size_t _Number) { return "/many/" + std::to_string(_Number); };
  // Fills the list exactly, so that the next new path must push one out.
  for (size_t i = 0; i < FilesKept; ++i)
    settings.SetFile(name(i), {static_cast<int64_t>(i + 1), std::nullopt, false});
  settings.SetFile(name(0), {42, std::nullopt, false}); // used again: now the last used
  settings.SetFile(name(FilesKept), {});                // one more: the one used longest ago goes
  // An empty path must not take a place. If it did, name(2) would be the next to go, and
  // expectKept still looks for it.
  settings.SetFile("", {});
  settings.Save();
  // Run on the object that was changed and on a fresh one, so the same entries must survive both
  // in memory and in the file. With name(0) renewed, name(1) was the one used longest ago and is
  // the one missing.
  const auto expectKept = [&](const TSettings& _Settings) {
    EXPECT_EQ((TFileSettings{42, std::nullopt, false}), _Settings.File(name(0)));
    EXPECT_FALSE(_Settings.File(name(1)));
    EXPECT_EQ((TFileSettings{3, std::nullopt, false}), _Settings.File(name(2)));
    EXPECT_EQ(TFileSettings{}, _Settings.File(name(FilesKept)));
  };
  expectKept(settings);
  expectKept(TSettings());

  std::vector<std::string> open;
  for (size_t i = 0; i < FilesKept + 5; ++i)
    open.push_back(name(i));
  // The list of open files has the same limit as the list of file settings, and it too holds
  // without a Save.
  settings.SetOpenFiles(open);
  EXPECT_EQ(FilesKept, settings.OpenFiles().size());
}

TEST_F(SettingsTest, EachFilesMarksComeBackAsTheyWereKeptAsLineNumbersAndRanges) {
  const std::vector<int32_t> marks{0, 11, 39, 40, 41, 42, 43, 44, 99, INT32_MAX - 1};
  {
    TSettings settings;
    settings.SetFile("/m/marked.log", {12, std::nullopt, false, marks});
    settings.SetFile("/m/unmarked.log", {3, TTextEncoding::Utf8, true, {}});
    // SetFile puts marks in order itself: of these six the two negative ones and the second 9 go,
    // and 2, 4, 9 stay.
    settings.SetFile("/m/given.log", {1, std::nullopt, false, {9, -1, 4, 9, INT32_MIN, 2}});
    EXPECT_EQ((std::vector<int32_t>{2, 4, 9}), settings.File("/m/given.log")->Marks)
        << "sorted, each once, none negative";
    settings.Save();
    ASSERT_EQ("", settings.Problem());
  }
  TSettings read;
  EXPECT_EQ((TFileSettings{12, std::nullopt, false, marks}), read.File("/m/marked.log"));
  EXPECT_EQ((TFileSettings{3, TTextEncoding::Utf8, true, {}}), read.File("/m/unmarked.log"));
  EXPECT_EQ((std::vector<int32_t>{2, 4, 9}), read.File("/m/given.log")->Marks);
  const std::string text = ReadFile(FFile);
  // Each number is one more than the mark: 0 is written as 1, and 39 to 44 as 40-45. QSettings
  // puts the quotes around a text with commas.
  EXPECT_NE(std::string::npos, text.find("marks=\"1,12,40-45,100,2147483647\"")) << text;
  EXPECT_NE(std::string::npos, text.find("marks=\"3,5,10\"")) << text;
  size_t written = 0;
  // Searching on from at + 1 finds each place once. Three files were set, but only two have marks.
  for (size_t at = text.find("marks="); at != std::string::npos; at = text.find("marks=", at + 1))
    ++written;
  EXPECT_EQ(2u, written) << "a file without marks writes none";

  // Taken away again, they stay away.
  read.SetFile("/m/marked.log", {12, std::nullopt, false, {}});
  read.Save();
  EXPECT_EQ((TFileSettings{12, std::nullopt, false, {}}), TSettings().File("/m/marked.log"));
}

TEST_F(SettingsTest, MarksWrittenByHandAreReadAsFarAsTheyMakeSense) {
  const struct {
    const char* Value;
    std::vector<int32_t> Expected;
  } cases[] = {
      {"\"5,2-3\"", {1, 2, 4}},
      {"5, 2-3", {1, 2, 4}}, // unquoted: QSettings splits it at the commas
      {"7", {6}},
      {"x,0,4-2,3", {2}},
      {"@ByteArray(8-9)", {7, 8}},
      {"nothing", {}},
      {"", {}},
  };
  // Writes a file with a single entry and returns the marks read from it. The line beside them
  // must be read whatever the marks look like. If the entry is missing, the checks fail and an
  // empty list is returned, so the empty optional is not dereferenced and the other cases still
  // run.
  const auto read = [&](const std::string& _Value) {
    WriteSettings("[files]\n1\\path=/hand.log\n1\\line=4\n1\\marks=" + _Value + "\n");
    TSettings settings;
    EXPECT_EQ("", settings.Problem());
    const std::optional<TFileSettings> file = settings.File("/hand.log");
    EXPECT_TRUE(file);
    EXPECT_EQ(4, file ? file->Line : 0) << "the other values still count";
    return file ? file->Marks : std::vector<int32_t>();
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(c.Expected, read(c.Value));
  }
  // A range of every line gives only the first MarksKept of them.
  const std::vector<int32_t> first = read("1-2147483647");
  // front and back may not be called on an empty vector, so the test stops here if the size is
  // wrong.
  ASSERT_EQ(MarksKept, first.size());
  EXPECT_EQ(0, first.front());
  EXPECT_EQ(static_cast<int32_t>(MarksKept) - 1, first.back());
}

TEST_F(SettingsTest, OnlyTheFirstMarksOfAFileAreKept) {
  // The even numbers from 2 * MarksKept down to 2 are exactly MarksKept marks, given in falling
  // order. All of them fit, and they must come back rising.
  std::vector<int32_t> many;
  for (int32_t line = static_cast<int32_t>(2 * MarksKept); line > 0; line -= 2)
    many.push_back(line);
  TSettings settings;
  settings.SetFile("/many-marks.log", {1, std::nullopt, false, many});
  // Returns nothing because ASSERT_EQ can only be used in a function without a result; on failure
  // it leaves this lambda, not the test.
  const auto expectFirst = [](const TSettings& _Settings) {
    const std::vector<int32_t> kept = _Settings.File("/many-marks.log")->Marks;
    ASSERT_EQ(MarksKept, kept.size());
    EXPECT_EQ(2, kept.front());
    EXPECT_EQ(static_cast<int32_t>(2 * MarksKept), kept.back());
  };
  expectFirst(settings);
  // One mark too many. The first marks are those lowest in the file, not those given first: 1 was
  // added last but stays, and 2 * MarksKept goes, which leaves 2 * MarksKept - 2 at the end.
  many.push_back(1);
  settings.SetFile("/many-marks.log", {1, std::nullopt, false, many});
  EXPECT_EQ(1, settings.File("/many-marks.log")->Marks.front());
  EXPECT_EQ(static_cast<int32_t>(2 * MarksKept) - 2, settings.File("/many-marks.log")->Marks.back());
  // Back to a list that just fits, to see that reading the file does not cut it shorter.
  many.pop_back();
  settings.SetFile("/many-marks.log", {1, std::nullopt, false, many});
  settings.Save();
  expectFirst(TSettings());
}

TEST_F(SettingsTest, TheFindHistoryKeepsTheLastPatternsEachOnceAndNoEmptyOne) {
  TSettings settings;
  std::vector<std::string> patterns{"", "same"};
  // Every fourth pattern is "same" again, so repeats are spread over the list, which is twice as
  // long as what is kept.
  for (size_t i = 0; i < 2 * FindHistoryKept; ++i)
    patterns.push_back(i % 4 == 0 ? "same" : std::string("p") + std::to_string(i));
  settings.SetFindHistory(patterns);
  // The first of several equal patterns keeps its place and the later ones go, so "same" leads and
  // p1, p2, p3, p5 follow, without the multiples of 4. Repeats do not use up places: with 20 kept,
  // the list reaches p25.
  std::vector<std::string> expected{"same"};
  for (size_t i = 0; expected.size() < FindHistoryKept; ++i)
    if (i % 4 != 0)
      expected.push_back(std::string("p") + std::to_string(i));
  EXPECT_EQ(expected, settings.FindHistory());
  settings.Save();
  EXPECT_EQ(expected, TSettings().FindHistory());
}

// The setter moves a value to the nearest limit, so 1000 gives MaxTextSizeSteps. A value out of
// range in the file is treated differently: it gives 0.
TEST_F(SettingsTest, TheTextSizeStaysWithinItsSteps) {
  const struct {
    int Steps;
    int Expected;
  } cases[] = {{0, 0},
               {5, 5},
               {-4, -4},
               {MaxTextSizeSteps, MaxTextSizeSteps},
               {1000, MaxTextSizeSteps},
               {-1000, -MaxTextSizeSteps}};
  TSettings settings;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Steps);
    settings.SetTextSizeSteps(c.Steps);
    EXPECT_EQ(c.Expected, settings.TextSizeSteps());
  }
}

TEST_F(SettingsTest, AFileOfAnotherVersionIsReadAsFarAsItCan) {
  // Holds unknown keys, wrong sizes, gaps and bad values next to good ones. Each list is read by
  // its numbers, so /first.log comes before /third.log though it stands after it here. The
  // relative path, the repeated path and the entry without a number are dropped.
  WriteSettings("[General]\n"
                "version=7\n"
                "futureSetting=whatever\n"
                "\n"
                "[view]\n"
                "textSizeSteps=4\n"
                "theme=dark\n"
                "\n"
                "[recentFiles]\n"
                "3\\path=/third.log\n"
                "1\\path=/first.log\n"
                "2\\path=relative.log\n"
                "4\\path=/first.log\n"
                "x\\path=/not-numbered.log\n"
                "size=1\n"
                "\n"
                "[findHistory]\n"
                "1\\pattern=kept\n"
                "2\\pattern=\n"
                "2\\other=no pattern\n"
                "\n"
                "[files]\n"
                "1\\path=/good.log\n"
                "1\\line=77\n"
                "1\\encoding=ISO-8859-15\n"
                "1\\follow=true\n"
                "1\\colour=red\n"
                "2\\path=/bad-values.log\n"
                "2\\line=seventy\n"
                "2\\encoding=KOI8-R\n"
                "2\\follow=maybe\n"
                "3\\path=/bad-line.log\n"
                "3\\line=0\n"
                "3\\follow=false\n"
                "4\\line=5\n"
                "5\\path=/list.log, /x\n"
                "5\\line=9\n"
                "size=99\n");
  TSettings settings;
  EXPECT_EQ("", settings.Problem());
  EXPECT_EQ(4, settings.TextSizeSteps());
  EXPECT_EQ((std::vector<std::string>{"/first.log", "/third.log"}), settings.RecentFiles());
  EXPECT_EQ(std::vector<std::string>{"kept"}, settings.FindHistory());
  EXPECT_EQ((TFileSettings{77, TTextEncoding::Iso8859_15, true}), settings.File("/good.log"));
  // Only the values are bad, not the path, so the entry stays and each value takes its default.
  EXPECT_EQ(TFileSettings{}, settings.File("/bad-values.log"));
  EXPECT_EQ(TFileSettings{}, settings.File("/bad-line.log"));
  // Without quotes QSettings splits this value at the comma into a list. That is no single path,
  // so the entry is dropped rather than kept under half its name.
  EXPECT_FALSE(settings.File("/list.log"));

  // Saving writes this program's version over the 7 but leaves the keys it does not know.
  settings.Save();
  QSettings saved(SettingsOrganization, SettingsApplication);
  EXPECT_EQ(SettingsVersion, saved.value("version").toInt());
  EXPECT_EQ("whatever", saved.value("futureSetting").toString()) << "an unknown key stays as it was";
  EXPECT_EQ("dark", saved.value("view/theme").toString());
}

TEST_F(SettingsTest, AValueOutOfRangeOrOfTheWrongTypeGivesItsDefaultAlone) {
  // Two numbers past the limits, one too large for 64 bits, a fraction, a word, a truth value, a
  // byte and a list. Each gives 0; even 97 is not moved to the nearest limit.
  const char* const steps[] = {"97", "-97", "99999999999999999999", "2.5", "big", "true", "@ByteArray(\\xff)", "1, 2"};
  for (const char* value : steps) {
    SCOPED_TRACE(value);
    WriteSettings(std::string("[view]\ntextSizeSteps=") + value + "\n[findHistory]\n1\\pattern=next\n");
    TSettings settings;
    EXPECT_EQ(0, settings.TextSizeSteps());
    EXPECT_EQ(std::vector<std::string>{"next"}, settings.FindHistory()) << "the other values still count";
    std::filesystem::remove(FFile);
  }
}

TEST_F(SettingsTest, AFileHoldingMoreThanIsKeptGivesOnlyTheFirstEntries) {
  // Here the limits must be applied on reading, as no setter has cut these lists.
  std::string text = "[recentFiles]\n";
  for (int i = 1; i <= 30; ++i)
    text += std::to_string(i) + "\\path=/r" + std::to_string(i) + "\n";
  text += "[findHistory]\n";
  for (int i = 1; i <= 30; ++i)
    text += std::to_string(i) + "\\pattern=p" + std::to_string(i) + "\n";
  text += "[files]\n";
  for (size_t i = 1; i <= FilesKept + 10; ++i)
    text += std::to_string(i) + "\\path=/f" + std::to_string(i) + "\n";
  WriteSettings(text);
  TSettings settings;
  ASSERT_EQ(RecentFilesKept, settings.RecentFiles().size());
  // The entries count by number. Sorted as text the keys would run 1, 10, 11 and so on, and the
  // tenth would be /r18.
  EXPECT_EQ("/r10", settings.RecentFiles().back());
  ASSERT_EQ(FindHistoryKept, settings.FindHistory().size());
  EXPECT_EQ("p20", settings.FindHistory().back());
  EXPECT_TRUE(settings.File("/f" + std::to_string(FilesKept)));
  EXPECT_FALSE(settings.File("/f" + std::to_string(FilesKept + 1)));
}

TEST_F(SettingsTest, WhatQSettingsReadsInFullIsNoDamage) {
  // Forms that QSettings accepts and the check for damage must accept too: both comment signs,
  // blank lines, blanks around key and value, CRLF line ends and a value continued after a
  // backslash. A false alarm here would keep the user's settings from being used or saved.
  const char* const texts[] = {
      "# a comment\n; another\n[view]\ntextSizeSteps=5\n", "\n\n[view]\n\n   textSizeSteps = 5\n\n",
      "[view]\r\ntextSizeSteps=5\r\n",
      "[findHistory]\n1\\pattern=a long \\\n  value\n[view]\ntextSizeSteps=5\n", // a value that goes on
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    WriteSettings(text);
    TSettings settings;
    EXPECT_EQ("", settings.Problem());
    EXPECT_EQ(5, settings.TextSizeSteps());
    std::filesystem::remove(FFile);
  }
}

TEST_F(SettingsTest, ADamagedFileGivesTheDefaultsOneProblemAndIsNeverSavedOver) {
  using namespace std::string_literals;
  // The ELF text is split after \x7f because a hex escape takes in every hex digit that follows,
  // and E is one. The s suffix keeps the bytes after the first NUL.
  const std::string damaged[] = {
      "[view]\ntextSizeSteps=3\n[recentFiles\n1\\path=/a.log\n", // a section cut short
      "[view]\ntextSizeSteps=3\ngarbage without an equals sign\n",
      "\x7f"
      "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\x01\0\0\0\x10\x10\0\0\0\0\0\0"s, // a binary
      "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0"s,
  };
  for (const std::string& bytes : damaged) {
    SCOPED_TRACE(bytes);
    WriteSettings(bytes);
    TSettings settings;
    EXPECT_EQ("Settings not read: " + FFile + " is damaged; using defaults, not saving over it", settings.Problem());
    EXPECT_TRUE(settings.LeavesFileAsItIs());
    // Two of the texts hold a sound textSizeSteps=3 ahead of the damage. It is not used: a damaged
    // file counts as a whole.
    EXPECT_EQ(0, settings.TextSizeSteps());
    EXPECT_TRUE(settings.RecentFiles().empty());
    settings.SetTextSizeSteps(2);
    settings.AddRecentFile("/b.log");
    // With changes waiting, Save must still leave each byte as it is, and the message stays the
    // same single one.
    settings.Save();
    EXPECT_EQ(bytes, ReadFile(FFile));
    EXPECT_EQ("Settings not read: " + FFile + " is damaged; using defaults, not saving over it", settings.Problem());

    // Repaired while this run goes on: the defaults it uses would undo the repair.
    const std::string repaired = "[view]\ntextSizeSteps=3\n";
    WriteSettings(repaired);
    // The refusal lasts as long as the object does, even though the file could be read now. Only a
    // new TSettings takes up the repaired values.
    settings.Save();
    EXPECT_EQ(repaired, ReadFile(FFile));
    EXPECT_EQ(3, TSettings().TextSizeSteps()) << "the next run reads it";
    std::filesystem::remove(FFile);
  }
}

TEST_F(SettingsTest, AFileDamagedAfterItWasReadIsNotSavedOverEither) {
  TSettings settings;
  settings.SetTextSizeSteps(2);
  const std::string bytes = "[files\nthe user is repairing this\n";
  WriteSettings(bytes);
  // No file was there when the object was made, so Save itself has to look at the file before it
  // writes, and then reports the damage as reading would.
  settings.Save();
  EXPECT_EQ(bytes, ReadFile(FFile));
  EXPECT_EQ("Settings not read: " + FFile + " is damaged; using defaults, not saving over it", settings.Problem());
  EXPECT_TRUE(settings.LeavesFileAsItIs());
}

TEST_F(SettingsTest, ASettingsFileThatCannotBeWrittenGivesAProblemUntilItCanBe) {
  // One way to keep the file from being written. Block sets it up, Error is the errno expected in
  // the message, and EvenForRoot tells whether it stops root as well.
  const struct TCase {
    const char* Name;
    std::function<void(const std::string& _Folder, const std::string& _File)> Block;
    int Error;
    bool EvenForRoot;
  } cases[] = {
      {"a folder where the file should be",
       [](const std::string&, const std::string& _File) { std::filesystem::create_directories(_File + "/inside"); },
       EISDIR, true},
      {"a file where the folder should be",
       [](const std::string& _Folder, const std::string&) { WriteFile(_Folder, "x"); }, ENOTDIR, true},
      {"a read-only folder",
       [](const std::string& _Folder, const std::string&) {
         // Made with full rights first, then cut down to reading and searching. The search right
         // must stay: without it, looking for the file would itself be refused, and a problem
         // would show before the first Save.
         std::filesystem::create_directories(_Folder);
         std::filesystem::permissions(_Folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
       },
       EACCES, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (!c.EvenForRoot && geteuid() == 0)
      continue; // permissions do not hold back root
    c.Block(FFolder, FFile);
    const std::string problem = "Settings not saved: " + FFile + ": " + os::ErrnoText(c.Error);
    TSettings settings;
    // A file that is not there is no problem on reading, even where the path leads through a plain
    // file. Only the folder in the file's place is reported before a Save.
    EXPECT_EQ(c.Error == EISDIR ? problem : "", settings.Problem()) << "a folder cannot be read either";
    settings.SetTextSizeSteps(6);
    settings.Save();
    EXPECT_EQ(problem, settings.Problem());
    EXPECT_FALSE(settings.LeavesFileAsItIs()) << "there is nothing there to keep";

    // Clears the obstacle, the read-only folder included. The same object then saves again, makes
    // the folder anew and still has the 6 set before the failure.
    RemoveAll();
    settings.Save();
    EXPECT_EQ("", settings.Problem()) << "a save that succeeds clears the problem";
    EXPECT_EQ(6, TSettings().TextSizeSteps());
    RemoveAll();
  }
}

TEST_F(SettingsTest, AFileThatCannotBeReadGivesTheDefaultsAndStaysAsItIs) {
  if (geteuid() == 0)
    GTEST_SKIP() << "permissions do not hold back root";
  WriteSettings("[view]\ntextSizeSteps=5\n");
  // The file may still be written but not read, so permissions alone would not stop the Save
  // below; TSettings has to hold back by itself.
  std::filesystem::permissions(FFile, std::filesystem::perms::owner_write);
  TSettings settings;
  EXPECT_EQ("Settings not read: " + FFile + ": " + os::ErrnoText(EACCES) + "; using defaults, not saving over it",
            settings.Problem());
  EXPECT_TRUE(settings.LeavesFileAsItIs());
  EXPECT_EQ(0, settings.TextSizeSteps());
  settings.SetTextSizeSteps(1);
  settings.Save();
  // The right to read is given back only so that the test can look at the file.
  std::filesystem::permissions(FFile, std::filesystem::perms::owner_read, std::filesystem::perm_options::add);
  EXPECT_EQ("[view]\ntextSizeSteps=5\n", ReadFile(FFile));
}

} // namespace
