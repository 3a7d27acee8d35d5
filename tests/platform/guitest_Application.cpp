// The application's exception boundary: EAbort is dropped, other exceptions are shown with the
// application title, and the loop goes on.
#include "gui/Application.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "gui/StdCtrls.h"
#include "rtl/Exceptions.h"

namespace {

struct TShown {
  std::string Title;
  std::string Message;
};

class ApplicationBoundary : public ::testing::Test {
protected:
  void SetUp() override {
    app = gui::Application();
    ASSERT_NE(app, nullptr);
    savedTitle = app->Title;
    app->Title = "Vandrel";
    app->OnShowException = [this](const std::string& title, const std::string& message) {
      shown.push_back({title, message});
    };
  }
  void TearDown() override {
    app->OnShowException = nullptr;
    app->Title = savedTitle;
  }
  gui::TApplication* app = nullptr;
  std::string savedTitle;
  std::vector<TShown> shown;
};

/// Raises from inside event delivery, the way a handler deep in a widget would.
class TThrowingObject : public QObject {
public:
  std::function<void()> Raise;
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User)
      Raise();
    return QObject::event(e);
  }
};

TEST_F(ApplicationBoundary, ExceptionsOutOfEventsAreShownOrDroppedAndTheLoopGoesOn) {
  struct TCase {
    const char* Name;
    std::function<void()> Raise;
    bool Shown;
    const char* Message;
  } cases[] = {
      {"abort", [] { rtl::Abort(); }, false, ""},
      {"os error", [] { throw rtl::EOSError("Cannot open file \"x\". Access denied", 5); }, true,
       "Cannot open file \"x\". Access denied"},
      {"std exception", [] { throw std::runtime_error("plain failure"); }, true, "plain failure"},
      {"unknown", [] { throw 42; }, true, "Unknown exception"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    shown.clear();
    TThrowingObject target;
    target.Raise = c.Raise;
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    bool laterEventRan = false;
    QTimer::singleShot(0, [&] { laterEventRan = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return laterEventRan; }));
    ASSERT_EQ(shown.size(), c.Shown ? 1u : 0u);
    if (c.Shown) {
      EXPECT_EQ(shown[0].Title, "Vandrel");
      EXPECT_EQ(shown[0].Message, c.Message);
    }
  }
}

TEST_F(ApplicationBoundary, ButtonHandlerExceptionIsShownAndLaterClicksStillRun) {
  gui::TButton button(nullptr);
  int clicks = 0;
  button.OnClick = [&](QObject*) {
    if (++clicks == 1)
      throw rtl::Exception("first click fails");
  };
  button.resize(75, 25);
  button.show();
  QTest::mouseClick(&button, Qt::LeftButton);
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(clicks, 2);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Message, "first click fails");
}

TEST_F(ApplicationBoundary, TitleFallsBackToTheApplicationName) {
  app->Title.clear();
  app->HandleException(std::make_exception_ptr(rtl::Exception("m")));
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Title, gui::StdStr(QCoreApplication::applicationName()));
}

TEST_F(ApplicationBoundary, CreateFormMakesTheFirstFormTheMainForm) {
  gui::TForm* saved = app->MainForm();
  app->SetMainForm(nullptr);
  // Forms made here belong to the application until it ends; keep them few and small.
  auto* first = app->CreateForm<gui::TForm>();
  auto* second = app->CreateForm<gui::TForm>();
  EXPECT_EQ(app->MainForm(), first);
  EXPECT_NE(second, first);
  app->SetMainForm(saved);
}

} // namespace
