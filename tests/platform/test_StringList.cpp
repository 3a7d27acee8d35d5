/*
 * Checks rtl::TStringList both as an indexed list, where each string has an object pointer beside
 * it, and as a converter between lines and one text. Text joins the lines with a configurable
 * break, and SetText splits at several kinds of break. Further tests cover refused indexes and
 * independent copies.
 */
#include "rtl/StringList.h"

#include <vector>

#include <gtest/gtest.h>

#include "rtl/Exceptions.h"

using rtl::TStringList;

TEST(StringList, AddsStringsWithObjectsAndReadsThemBack) {
  TStringList list;
  int marker = 0;
  EXPECT_EQ(list.Add("one"), 0);
  EXPECT_EQ(list.Add("two", &marker), 1);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Strings(0), "one");
  EXPECT_EQ(list.Strings(1), "two");
  EXPECT_EQ(list.Objects(0), nullptr);
  EXPECT_EQ(list.Objects(1), &marker);
  list.SetStrings(0, "uno");
  list.SetObjects(0, &marker);
  EXPECT_EQ(list.Strings(0), "uno");
  EXPECT_EQ(list.Objects(0), &marker);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(StringList, IndexOutsideRaisesListError) {
  TStringList list;
  list.Add("a");
  for (int index : {-1, 1, 1000}) {
    EXPECT_THROW(list.Strings(index), rtl::EListError) << index;
    EXPECT_THROW(list.Objects(index), rtl::EListError) << index;
    EXPECT_THROW(list.SetStrings(index, "x"), rtl::EListError) << index;
  }
}

// The last line gets a break too, so a list with one empty string gives "\r\n" and differs from an
// empty list. Embedded zeros count as text: 2 + 5 + 6 = 13 bytes.
TEST(StringList, TextEndsEveryLineWithCrLf) {
  TStringList list;
  EXPECT_EQ(list.Text(), "");
  list.Add("");
  EXPECT_EQ(list.Text(), "\r\n");
  list.Add("b\tc");
  list.Add(std::string("n\0ul", 4));
  EXPECT_EQ(list.Text(), std::string("\r\nb\tc\r\nn\0ul\r\n", 13));
  list.SetLineBreak("\n");
  EXPECT_EQ(list.Text(), std::string("\nb\tc\nn\0ul\n", 10));
}

// "\r\n" is one break, but "\n\r" is two, with an empty line between them. A break at the end of
// the text adds no further line.
TEST(StringList, SetTextSplitsAtEveryKindOfLineBreak) {
  struct TCase {
    std::string Text;
    std::vector<std::string> Lines;
  } cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\nb\rc", {"a", "b", "c"}},
      {"\r\n\r\n", {"", ""}},
      {"a\n\rb", {"a", "", "b"}},
  };
  for (const TCase& c : cases) {
    TStringList list;
    list.SetText(c.Text);
    // Stops the test on a wrong count, as the loop below indexes c.Lines up to list.Count().
    ASSERT_EQ(list.Count(), static_cast<int>(c.Lines.size())) << c.Text;
    for (int i = 0; i < list.Count(); ++i)
      EXPECT_EQ(list.Strings(i), c.Lines[static_cast<size_t>(i)]) << c.Text;
  }
}

TEST(StringList, AssignCopiesAndLeavesTheSourceAlone) {
  TStringList source;
  source.Add("x");
  source.Add("y");
  TStringList copy;
  copy.Add("old");
  copy.Assign(source);
  source.SetStrings(0, "changed");
  ASSERT_EQ(copy.Count(), 2);
  EXPECT_EQ(copy.Strings(0), "x");
  EXPECT_EQ(copy.Strings(1), "y");
  // Assigning a list to itself must not empty it before copying.
  copy.Assign(copy);
  EXPECT_EQ(copy.Count(), 2);
}
