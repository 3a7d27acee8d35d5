/*
 * Checks which size a first window gets and how a window's place is kept and given back.
 * SaveWindowPlace writes geometry, screen name and maximised state under the window keys;
 * RestoreWindowPlace reads them and falls back to the first size if the place is on no present
 * screen. The tests go through both calls or write the keys by hand. Places are reckoned from the
 * primary screen's available area, so they fit the screen of the test run.
 */
#include "windows/u_WindowPlace.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QWidget>

#include "TempDir.h"

namespace {

TEST(WindowPlace, AFirstWindowTakesTwoThirdsOfTheScreenAtLeastItsLeastWidthAndNeverMore) {
  const QSize frame(8, 32);
  // Two thirds are rounded down: 1600 x 1000 gives 1066 x 666. For 1024 x 600 the width of 682 is
  // raised to 1200, then held to 1024 - 8 = 1016. On 4 x 4 nothing is left beside the frame, so
  // each side becomes 1.
  const struct {
    QSize Available;
    int LeastWidth;
    QSize Expected;
  } cases[] = {
      {{1600, 1000}, 900, {1066, 666}},  // two thirds are wide enough
      {{1600, 1000}, 1200, {1200, 666}}, // widened for the text
      {{1024, 600}, 1200, {1016, 400}},  // but never past the screen and the frame
      {{1600, 1000}, 0, {1066, 666}},
      {{3840, 2160}, 900, {2560, 1440}},
      {{4, 4}, 900, {1, 1}}, // no room at all still gives a window
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Available.width()) + "x" + std::to_string(c.Available.height()) + " least " +
                 std::to_string(c.LeastWidth));
    EXPECT_EQ(c.Expected, FirstWindowSize(c.Available, c.LeastWidth, frame));
  }
}

class WindowPlaceTest : public ::testing::Test {
protected:
  void SetUp() override {
    // Removes the window keys alone, so that no place kept by an earlier test is restored.
    QSettings(SettingsOrganization, SettingsApplication).remove("window");
    ASSERT_NE(nullptr, QGuiApplication::primaryScreen());
    FScreen = QGuiApplication::primaryScreen();
    FArea = FScreen->availableGeometry();
  }
  void TearDown() override { QSettings(SettingsOrganization, SettingsApplication).remove("window"); }
  /// The size a window gets without a place kept, for a least width of 100.
  QSize FirstSize() const { return FirstWindowSize(FArea.size(), 100, WindowFrameAllowance); }

  QScreen* FScreen = nullptr;
  QRect FArea;
};

TEST_F(WindowPlaceTest, AWindowComesBackWithTheSizeAndPlaceItWasClosedWithInTheSettingsFolder) {
  QWidget closed;
  // Lies wholly inside the area, so it must come back without being moved or shrunk.
  const QRect place(FArea.left() + 20, FArea.top() + 30, FArea.width() / 2, FArea.height() / 2);
  closed.setGeometry(place);
  SaveWindowPlace(closed);
  {
    QSettings settings(SettingsOrganization, SettingsApplication);
    settings.sync();
    EXPECT_EQ(vandrel_test::TestConfigDir() + "/vandrel/vandrel.conf", settings.fileName().toStdString())
        << "the test run's own settings, not the user's";
    EXPECT_EQ(place, settings.value("window/geometry").toRect());
    EXPECT_FALSE(settings.value("window/maximized").toBool());
    EXPECT_EQ(FScreen->name(), settings.value("window/screen").toString());
  }
  EXPECT_TRUE(vandrel_test::FileExists(vandrel_test::TestConfigDir() + "/vandrel/vandrel.conf"));

  QWidget opened;
  RestoreWindowPlace(opened, 100);
  EXPECT_EQ(place, opened.geometry());
  EXPECT_FALSE(opened.isMaximized());
}

TEST_F(WindowPlaceTest, APlaceKeptComesBackOnlyOntoItsScreenAndInsideIt) {
  const QSize frame = WindowFrameAllowance;
  const QRect inside(FArea.left() + 10, FArea.top() + 10, 300, 200);
  // Places are corrected as little as needed. One too large shrinks to the area less the frame.
  // One with 100 of its 300 columns past the right edge keeps its size and moves left; right() + 1
  // is used because QRect::right() is the last column inside.
  const struct TCase {
    const char* Name;
    QRect Kept;
    QString Screen; // "" for the screen of the test run
    bool Maximized;
    QRect Expected; // empty for the first run's size
  } cases[] = {
      {"on its screen", inside, "", false, inside},
      {"larger than the screen", QRect(FArea.topLeft(), FArea.size() * 2), "", false,
       QRect(FArea.topLeft(), FArea.size() - frame)},
      {"partly past the right edge", QRect(FArea.right() + 1 - 200, FArea.top() + 10, 300, 200), "", false,
       QRect(FArea.right() + 1 - 300, FArea.top() + 10, 300, 200)},
      {"off every screen", QRect(FArea.left() - 100'000, FArea.top() - 100'000, 300, 200), "", false, QRect()},
      {"on a screen that is gone", inside, "a screen unplugged", false, QRect()},
      {"maximised", inside, "", true, inside},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    {
      QSettings settings(SettingsOrganization, SettingsApplication);
      settings.setValue("window/geometry", c.Kept);
      settings.setValue("window/screen", c.Screen.isEmpty() ? FScreen->name() : c.Screen);
      settings.setValue("window/maximized", c.Maximized);
    }
    QWidget window;
    RestoreWindowPlace(window, 100);
    // Without a usable place only the size is settled, so the position is not compared.
    if (c.Expected.isEmpty())
      EXPECT_EQ(FirstSize(), window.size());
    else
      EXPECT_EQ(c.Expected, window.geometry());
    EXPECT_EQ(c.Maximized, window.isMaximized());
  }
}

TEST_F(WindowPlaceTest, AMaximisedWindowKeepsTheSizeAndPlaceItHadBefore) {
  QWidget closed;
  const QRect place(FArea.left() + 40, FArea.top() + 50, 320, 240);
  // Set before the window is maximised, as this is the geometry to go back to.
  closed.setGeometry(place);
  closed.setWindowState(Qt::WindowMaximized);
  closed.show();
  // The rest means nothing if the platform did not maximise the window.
  ASSERT_TRUE(closed.isMaximized());
  SaveWindowPlace(closed);
  QWidget opened;
  RestoreWindowPlace(opened, 100);
  EXPECT_TRUE(opened.isMaximized());
  // A maximised window's geometry() is that of the maximised state, so the place has to be kept
  // and compared through normalGeometry().
  EXPECT_EQ(place, opened.normalGeometry());
}

} // namespace
