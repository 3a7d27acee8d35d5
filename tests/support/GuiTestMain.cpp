// The main of every GUI test executable: one gui::TApplication on the offscreen platform, so that no
// test needs a display, then GoogleTest.
#include <gtest/gtest.h>

#include "gui/Application.h"

int main(int _Argc, char** _Argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  gui::TApplication app(_Argc, _Argv);
  ::testing::InitGoogleTest(&_Argc, _Argv);
  return RUN_ALL_TESTS();
}
