// Forms: modal results by button, Enter, Esc and close box; geometry with and without a menu;
// placement on first show; active control; the screen's fake monitors.
#include "gui/Forms.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "GuiWait.h"
#include "gui/Menus.h"
#include "gui/StdCtrls.h"
#include "rtl/Exceptions.h"

namespace {

/// A small dialog: an edit, OK (default, mrOk) and Cancel (cancel, mrCancel).
struct TDialog {
  TDialog() : Edit(new gui::TEdit(&Form)), Ok(new gui::TButton(&Form)), Cancel(new gui::TButton(&Form)) {
    Form.SetClientSize(217, 89);
    Edit->SetBounds(8, 24, 193, 21);
    Ok->SetBounds(48, 56, 75, 25);
    Ok->SetCaption("OK");
    Ok->SetDefault(true);
    Ok->SetModalResult(gui::mrOk);
    Cancel->SetBounds(128, 56, 75, 25);
    Cancel->SetCaption("Cancel");
    Cancel->SetCancel(true);
    Cancel->SetModalResult(gui::mrCancel);
  }
  // Stays the first member: members are built in this order, and the three controls take the
  // form's address in their constructors.
  gui::TForm Form;
  gui::TEdit* Edit;
  gui::TButton* Ok;
  gui::TButton* Cancel;
};

/// Runs `_Form` modally while `_Drive` acts on it once it is shown; returns the modal result.
gui::TModalResult RunModal(gui::TForm& _Form, std::function<void()> _Drive) {
  // ShowModal blocks until the form is left, so the drive is queued first and runs inside the
  // modal loop. Naming the form as the timer's context drops the call if the form is gone.
  QTimer::singleShot(0, &_Form, [&_Form, _Drive] {
    if (!QTest::qWaitForWindowExposed(&_Form)) {
      // A form that is not exposed in time ends with mrAbort, which no case expects, so the test
      // fails instead of hanging.
      _Form.SetModalResult(gui::mrAbort);
      return;
    }
    _Drive();
    // A drive that does not end the run would block the test: end it with a marker result.
    QTimer::singleShot(0, &_Form, [&_Form] {
      if (_Form.isVisible())
        _Form.SetModalResult(gui::mrIgnore);
    });
  });
  return _Form.ShowModal();
}

// Enter reaches the default button and Esc the cancel button although the edit has the focus. A
// disabled default button does not answer Enter, so that run ends with the marker result.
TEST(Forms, ModalResultComesFromTheWayTheDialogIsLeft) {
  struct TCase {
    const char* Name;
    std::function<void(TDialog&)> Drive;
    gui::TModalResult Expected;
  } cases[] = {
      {"OK button", [](TDialog& _Dialog) { QTest::mouseClick(_Dialog.Ok, Qt::LeftButton); }, gui::mrOk},
      {"Cancel button", [](TDialog& _Dialog) { QTest::mouseClick(_Dialog.Cancel, Qt::LeftButton); }, gui::mrCancel},
      {"Enter in the edit", [](TDialog& _Dialog) { QTest::keyClick(_Dialog.Edit, Qt::Key_Return); }, gui::mrOk},
      {"Esc in the edit", [](TDialog& _Dialog) { QTest::keyClick(_Dialog.Edit, Qt::Key_Escape); }, gui::mrCancel},
      {"close box", [](TDialog& _Dialog) { _Dialog.Form.close(); }, gui::mrCancel},
      {"Enter while OK is disabled",
       [](TDialog& _Dialog) {
         _Dialog.Ok->setEnabled(false);
         QTest::keyClick(_Dialog.Edit, Qt::Key_Return);
       },
       gui::mrIgnore},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TDialog dialog;
    gui::TModalResult result = RunModal(dialog.Form, [&] {
      dialog.Edit->setFocus();
      c.Drive(dialog);
    });
    EXPECT_EQ(result, c.Expected);
    EXPECT_EQ(dialog.Form.ModalResult(), c.Expected);
    EXPECT_FALSE(dialog.Form.isVisible());
  }
}

TEST(Forms, EscWithoutACancelButtonKeepsTheFormOpen) {
  gui::TForm form;
  auto* edit = new gui::TEdit(&form);
  // The form holds nothing but the edit, so Esc finds no cancel button to press and the marker
  // ends the run.
  gui::TModalResult result = RunModal(form, [&] { QTest::keyClick(edit, Qt::Key_Escape); });
  EXPECT_EQ(result, gui::mrIgnore);
}

TEST(Forms, ButtonRaisesOnClickAfterSettingTheResult) {
  TDialog dialog;
  // -1 differs from mrOk, so seen changes only if the handler runs, and it becomes mrOk only if
  // the form has its result by then.
  gui::TModalResult seen = -1;
  dialog.Ok->OnClick = [&](QObject*) { seen = dialog.Form.ModalResult(); };
  EXPECT_EQ(RunModal(dialog.Form, [&] { dialog.Ok->Click(); }), gui::mrOk);
  EXPECT_EQ(seen, gui::mrOk);
}

TEST(Forms, ClosingAModelessFormHidesIt) {
  gui::TForm form;
  form.Show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.Close();
  EXPECT_FALSE(form.isVisible());
  form.Show();
  EXPECT_TRUE(form.isVisible());
}

TEST(Forms, BoundsAndClientSize) {
  gui::TForm form;
  form.SetBounds(100, 50, 659, 446);
  // The rectangle holds edges, not sizes: 100 + 659 = 759 and 50 + 446 = 496.
  EXPECT_EQ(form.BoundsRect(), gui::Rect(100, 50, 759, 496));
  EXPECT_EQ(form.Width(), 659);
  EXPECT_EQ(form.Height(), 446);
  form.SetClientSize(643, 384);
  EXPECT_EQ(form.ClientWidth(), 643);
  EXPECT_EQ(form.ClientHeight(), 384);

  // The menu bar lies outside the client area: the client size stays, the form grows.
  auto* menu = new gui::TMainMenu(&form);
  auto* file = new gui::TMenuItem(&form);
  file->SetCaption("&File");
  menu->Add(file);
  form.SetMenu(menu);
  EXPECT_EQ(form.ClientHeight(), 384);
  EXPECT_GT(form.height(), 384);
  EXPECT_EQ(form.Menu(), menu);
}

TEST(Forms, DesignedPositionIsKeptWhenShown) {
  gui::TForm form;
  form.SetPosition(gui::poDesigned);
  form.SetBounds(37, 41, 200, 120);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  EXPECT_EQ(form.Left(), 37);
  EXPECT_EQ(form.Top(), 41);
}

TEST(Forms, EmbeddedFormHasAParentButAnOwnedFormHasNone) {
  gui::TForm owner;
  gui::TForm* owned = new gui::TForm(&owner);
  EXPECT_EQ(owned->Parent(), nullptr);
  EXPECT_EQ(owned->Owner(), &owner);
  // host is declared after owner and so destroyed before it; taking the form out again keeps host
  // from deleting it as a child.
  QWidget host;
  owned->SetParent(&host);
  EXPECT_EQ(owned->Parent(), &host);
  owned->SetParent(nullptr);
  EXPECT_EQ(owned->Parent(), nullptr);
  EXPECT_TRUE(owned->isWindow());
}

TEST(Forms, TheMainWindowFollowsTheDesktopFontAndADialogHasEightPoints) {
  // The application font is shared by the whole test program, so it is kept here and put back at
  // the end.
  const QFont desktop = QApplication::font();
  gui::TForm main;
  gui::TForm* dialog = new gui::TForm(&main);
  EXPECT_EQ(main.font(), desktop);
  EXPECT_EQ(dialog->font().pointSize(), 8);
  EXPECT_EQ(dialog->font().family(), desktop.family());

  QFont larger = desktop;
  larger.setPointSize(desktop.pointSize() + 6);
  QApplication::setFont(larger);
  // The new font arrives through events, so the main form is polled; the dialog is then checked
  // against a desktop font that has already changed.
  EXPECT_SOON(main.font().pointSize() == larger.pointSize()) << "a change of the desktop's font reaches it";
  EXPECT_EQ(dialog->font().pointSize(), 8);
  QApplication::setFont(desktop);
}

TEST(Forms, ActiveControlRefusesHiddenAndDisabledControls) {
  gui::TForm form;
  auto* shown = new gui::TEdit(&form);
  auto* hidden = new gui::TEdit(&form);
  auto* disabled = new gui::TEdit(&form);
  // The form is never shown, so none of its edits is visible on screen. The refusals rest on the
  // explicit hide and setEnabled, not on what can be seen.
  hidden->hide();
  disabled->setEnabled(false);
  gui::TEdit elsewhere(nullptr);
  EXPECT_THROW(form.SetActiveControl(hidden), rtl::EInvalidOperation);
  EXPECT_THROW(form.SetActiveControl(disabled), rtl::EInvalidOperation);
  EXPECT_THROW(form.SetActiveControl(&elsewhere), rtl::EInvalidOperation);
  form.SetActiveControl(shown);
  EXPECT_EQ(form.ActiveControl(), shown);
}

TEST(Forms, ScreenListsLiveFormsAndFakeMonitors) {
  // Forms made elsewhere may still live, so the counts are relative. A new form goes to the end of
  // the list, at index before.
  int before = gui::Screen()->FormCount();
  {
    gui::TForm form;
    EXPECT_EQ(gui::Screen()->FormCount(), before + 1);
    EXPECT_EQ(gui::Screen()->Forms(before), &form);
  }
  EXPECT_EQ(gui::Screen()->FormCount(), before);

  // Right edges are exclusive: x = 1919 is on the first monitor and 1920 on the second. A point
  // outside both, x = 5000, goes to the nearer one. The rectangle from 1800 to 2200 has 120 pixels
  // on the first and 280 on the second, and the larger share decides.
  gui::Screen()->UseMonitors({{gui::Rect(0, 0, 1920, 1080), gui::Rect(0, 0, 1920, 1040)},
                              {gui::Rect(1920, 0, 3200, 1024), gui::Rect(1920, 0, 3200, 1024)}},
                             1920, 1080);
  EXPECT_EQ(gui::Screen()->MonitorCount(), 2);
  EXPECT_EQ(gui::Screen()->Width(), 1920);
  EXPECT_EQ(gui::Screen()->Monitors(0)->WorkareaRect(), gui::Rect(0, 0, 1920, 1040));
  EXPECT_EQ(gui::Screen()->MonitorFromPoint(gui::Point(1919, 5)), gui::Screen()->Monitors(0));
  EXPECT_EQ(gui::Screen()->MonitorFromPoint(gui::Point(1920, 5)), gui::Screen()->Monitors(1));
  EXPECT_EQ(gui::Screen()->MonitorFromPoint(gui::Point(5000, 5)), gui::Screen()->Monitors(1));
  EXPECT_EQ(gui::Screen()->MonitorFromRect(gui::Rect(1800, 0, 2200, 100)), gui::Screen()->Monitors(1));
  // The screen object is shared, so the fake monitors are dropped before the real ones are
  // compared.
  gui::Screen()->UseSystemMonitors();

  ASSERT_GE(gui::Screen()->MonitorCount(), 1);
  QScreen* primary = QGuiApplication::screens().first();
  EXPECT_EQ(gui::Screen()->Monitors(0)->BoundsRect(), gui::FromQRect(primary->geometry()));
  EXPECT_EQ(gui::Screen()->Monitors(0)->WorkareaRect(), gui::FromQRect(primary->availableGeometry()));
}

} // namespace
