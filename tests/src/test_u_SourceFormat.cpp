/*
 * Checks that a source's compression format is told from its leading bytes. A table of heads goes
 * straight to SourceFormatOf, covering whole magics, cut ones and near misses. Real files then go
 * through SourceFormatOfFile, with names that contradict their content.
 */
#include "source/u_SourceFormat.h"

#include <gtest/gtest.h>
#include <string>

#include "TempDir.h"

namespace {

struct TCase {
  const char* Name;
  std::string Head;
  TSourceFormat Expected;
};

TEST(SourceFormat, EachFormatIsToldByItsMagicAndAnythingElseIsPlain) {
  using namespace std::string_literals;
  // The s suffix gives each string its full length, so zeros inside a head count and c.Head.size()
  // passes them on. The xz heads are split after \xfd because a hex escape would otherwise take
  // the 7 as another digit.
  const TCase cases[] = {
      {"gzip", "\x1f\x8b\x08\x00"s, TSourceFormat::sfGzip},
      {"gzip magic alone", "\x1f\x8b"s, TSourceFormat::sfGzip},
      {"bzip2", "BZh91AY&SY"s, TSourceFormat::sfBzip2},
      {"bzip2 of level 1", "BZh1"s, TSourceFormat::sfBzip2},
      {"BZh without a level", "BZhx"s, TSourceFormat::sfPlain},
      {"BZh and nothing after", "BZh"s, TSourceFormat::sfPlain},
      {"xz",
       "\xfd"
       "7zXZ\x00\x00\x04"s,
       TSourceFormat::sfXz},
      {"xz without its zero",
       "\xfd"
       "7zXZ\x01"s,
       TSourceFormat::sfPlain},
      {"zstd", "\x28\xb5\x2f\xfd\x24"s, TSourceFormat::sfZstd},
      {"zstd skippable frame first", "\x50\x2a\x4d\x18\x04\x00"s, TSourceFormat::sfZstd},
      {"last skippable magic", "\x5f\x2a\x4d\x18"s, TSourceFormat::sfZstd},
      {"no skippable magic past 5f", "\x60\x2a\x4d\x18"s, TSourceFormat::sfPlain},
      {"half a gzip magic", "\x1f"s, TSourceFormat::sfPlain},
      {"a log line", "2026-12-26 INFO started\n"s, TSourceFormat::sfPlain},
      {"nothing", ""s, TSourceFormat::sfPlain},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(SourceFormatOf(c.Head.data(), static_cast<int64_t>(c.Head.size())), c.Expected) << c.Name;
}

TEST(SourceFormat, AFileIsToldByItsBytesNeverItsName) {
  vandrel_test::TempDir dir;
  vandrel_test::WriteFile(dir.file("syslog.2.gz"), "plain text after all\n");
  // The length 7 covers \xfd, 7zXZ and both zeros; without it the string would end at the first
  // zero.
  vandrel_test::WriteFile(dir.file("app.log"), std::string("\xfd"
                                                           "7zXZ\x00\x00",
                                                           7) +
                                                   "rest");
  EXPECT_EQ(SourceFormatOfFile(dir.file("syslog.2.gz")), TSourceFormat::sfPlain);
  EXPECT_EQ(SourceFormatOfFile(dir.file("app.log")), TSourceFormat::sfXz);
  // A file that can't be opened reads as plain and raises nothing.
  EXPECT_EQ(SourceFormatOfFile(dir.file("missing.gz")), TSourceFormat::sfPlain);
  EXPECT_STREQ(SourceFormatName(TSourceFormat::sfXz), "xz");
}

} // namespace
