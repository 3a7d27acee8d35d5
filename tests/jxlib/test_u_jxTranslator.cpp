/*
 * Checks that the three translation hooks hand back their text unchanged, so a format pattern
 * keeps its placeholder.
 */
#include "u_jxTranslator.h"

#include <gtest/gtest.h>

#include "rtl/Format.h"

TEST(Translator, HooksReturnTheirTextUnchanged) {
  EXPECT_EQ("", _(""));
  EXPECT_EQ("Y(es)", DGetText("Y(es)", "jxlib"));
  EXPECT_EQ("Total lines: %s", JxlibGetText("Total lines: %s"));
  EXPECT_EQ(rtl::Format("Total lines: %s", {"1,000"}), rtl::Format(_("Total lines: %s"), {"1,000"}));
}
