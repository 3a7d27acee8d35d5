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

// The application object outlives each test, so SetUp swaps in a known title and a recording hook,
// and TearDown puts the title back. What would be shown to the user is collected in FShown.
class ApplicationBoundary : public ::testing::Test {
protected:
  void SetUp() override {
    FApp = gui::Application();
    ASSERT_NE(FApp, nullptr);
    FSavedTitle = FApp->Title;
    FApp->Title = "Vandrel";
    FApp->OnShowException = [this](const std::string& _Title, const std::string& _Message) {
      FShown.push_back({_Title, _Message});
    };
  }
  void TearDown() override {
    // The hook captures the fixture's this pointer; left in place, a later exception would write
    // into a destroyed FShown.
    FApp->OnShowException = nullptr;
    FApp->Title = FSavedTitle;
  }
  gui::TApplication* FApp = nullptr;
  std::string FSavedTitle;
  std::vector<TShown> FShown;
};

/// Raises from inside event delivery, the way a handler deep in a widget would.
class TThrowingObject : public QObject {
public:
  std::function<void()> Raise;
  bool event(QEvent* _Event) override {
    if (_Event->type() == QEvent::User)
      Raise();
    return QObject::event(_Event);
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
    FShown.clear();
    TThrowingObject target;
    target.Raise = c.Raise;
    // postEvent takes ownership of the event and returns at once. The throw comes later, when
    // qWaitFor runs the loop, so target has to stay alive until then.
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    bool laterEventRan = false;
    // This timer shows that the loop still delivers events after the exception has passed through
    // it.
    QTimer::singleShot(0, [&] { laterEventRan = true; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return laterEventRan; }));
    // Fatal on a mismatch, because FShown[0] is read below and an empty vector has no such
    // element.
    ASSERT_EQ(FShown.size(), c.Shown ? 1u : 0u);
    if (c.Shown) {
      EXPECT_EQ(FShown[0].Title, "Vandrel");
      EXPECT_EQ(FShown[0].Message, c.Message);
    }
  }
}

TEST_F(ApplicationBoundary, ButtonHandlerExceptionIsShownAndLaterClicksStillRun) {
  gui::TButton button(nullptr);
  int clicks = 0;
  button.OnClick = [&](QObject*) {
    // The counter goes up before the throw, so the second click sees 2 and returns normally.
    if (++clicks == 1)
      throw rtl::Exception("first click fails");
  };
  button.resize(75, 25);
  button.show();
  QTest::mouseClick(&button, Qt::LeftButton);
  QTest::mouseClick(&button, Qt::LeftButton);
  EXPECT_EQ(clicks, 2);
  ASSERT_EQ(FShown.size(), 1u);
  EXPECT_EQ(FShown[0].Message, "first click fails");
}

// Hands the exception to HandleException directly, with no event loop between.
TEST_F(ApplicationBoundary, TitleFallsBackToTheApplicationName) {
  FApp->Title.clear();
  FApp->HandleException(std::make_exception_ptr(rtl::Exception("m")));
  ASSERT_EQ(FShown.size(), 1u);
  EXPECT_EQ(FShown[0].Title, gui::StdStr(QCoreApplication::applicationName()));
}

TEST_F(ApplicationBoundary, CreateFormMakesTheFirstFormTheMainForm) {
  gui::TForm* saved = FApp->MainForm();
  // With no main form set, the first CreateForm claims the place and the second leaves it alone.
  // The former main form is put back at the end because later tests share the application.
  FApp->SetMainForm(nullptr);
  // Forms made here belong to the application until it ends; keep them few and small.
  auto* first = FApp->CreateForm<gui::TForm>();
  auto* second = FApp->CreateForm<gui::TForm>();
  EXPECT_EQ(FApp->MainForm(), first);
  EXPECT_NE(second, first);
  FApp->SetMainForm(saved);
}

} // namespace
