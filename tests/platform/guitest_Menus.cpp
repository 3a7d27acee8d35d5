// Menus and actions: items bound to actions show their caption and shortcut and run them, an
// item's own shortcut, and shortcuts that work while another control of the window has the focus.
#include "gui/Menus.h"

#include <QTest>
#include <gtest/gtest.h>
#include <vector>

#include "gui/Actions.h"
#include "gui/Forms.h"

namespace {

/// A window like the viewer's: a focusable control in the client area, a menu, actions.
struct MenuWindow : public ::testing::Test {
  // Nothing here is deleted by the fixture: the objects hang on FForm, or on FActions, which hangs
  // on FForm. The actions are built with FActions as argument, so FActions has to be declared
  // before them; members are initialised in the order of their declaration, not of this list.
  MenuWindow()
      : FActions(new gui::TActionList(&FForm)), FCopy(new gui::TAction(FActions)), FOpen(new gui::TAction(FActions)),
        FGotoLine(new gui::TAction(FActions)), FMenu(new gui::TMainMenu(&FForm)), FFileMenu(new gui::TMenuItem(&FForm)),
        FLineMenu(new gui::TMenuItem(&FForm)), FOpenItem(new gui::TMenuItem(&FForm)),
        FCopyItem(new gui::TMenuItem(&FForm)), FGotoItem(new gui::TMenuItem(&FForm)),
        FPopup(new gui::TPopupMenu(&FForm)), FPopupCopyItem(new gui::TMenuItem(&FForm)), FFocused(new QWidget(&FForm)) {
    Define(FCopy, "Line", "Copy", "Ctrl+C", FCopies);
    Define(FOpen, "File", "Open ...", "", FOpens);
    Define(FGotoLine, "Line", "Goto ...", "Ctrl+G", FGotos);
    FFileMenu->SetCaption("&File");
    FLineMenu->SetCaption("&Line");
    FMenu->Add(FFileMenu);
    FMenu->Add(FLineMenu);
    FOpenItem->SetAction(FOpen);
    // FOpen was defined with an empty key, so Ctrl+O belongs to this item alone, while Copy and
    // Goto take their keys from their actions.
    FOpenItem->SetShortCut(gui::TextToShortCut("Ctrl+O"));
    FFileMenu->Add(FOpenItem);
    FCopyItem->SetAction(FCopy);
    FGotoItem->SetAction(FGotoLine);
    FLineMenu->Add(FCopyItem);
    FLineMenu->Add(FGotoItem);
    FPopupCopyItem->SetAction(FCopy);
    FPopup->Add(FPopupCopyItem);
    FForm.SetMenu(FMenu);
    FFocused->setFocusPolicy(Qt::StrongFocus);
    FForm.SetClientControl(FFocused);
    FForm.SetClientSize(300, 200);
  }
  // The handler keeps a reference to _Counter, so the counter must live as long as the action can
  // run. The fixture passes its own members.
  void Define(gui::TAction* _Action, const char* _Category, const char* _Caption, const char* _Key, int& _Counter) {
    _Action->SetCategory(_Category);
    _Action->SetCaption(_Caption);
    _Action->SetShortCut(gui::TextToShortCut(_Key));
    _Action->OnExecute = [&_Counter](QObject*) { ++_Counter; };
  }
  // Key events and hasFocus() need an active window, hence the wait before the focus is set. A
  // failed ASSERT leaves only this helper, and the calling test goes on.
  void ShowFocused() {
    FForm.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&FForm));
    FFocused->setFocus();
    ASSERT_TRUE(FFocused->hasFocus());
  }

  // Declared first, so it exists before the pointers below are initialised with its address.
  gui::TForm FForm;
  gui::TActionList* FActions;
  gui::TAction* FCopy;
  gui::TAction* FOpen;
  gui::TAction* FGotoLine;
  gui::TMainMenu* FMenu;
  gui::TMenuItem* FFileMenu;
  gui::TMenuItem* FLineMenu;
  gui::TMenuItem* FOpenItem;
  gui::TMenuItem* FCopyItem;
  gui::TMenuItem* FGotoItem;
  gui::TPopupMenu* FPopup;
  gui::TMenuItem* FPopupCopyItem;
  QWidget* FFocused;
  int FCopies = 0, FOpens = 0, FGotos = 0;
};

// Follows captions and keys from the actions through the items to the QActions that Qt draws.
TEST_F(MenuWindow, ItemsShowTheCaptionsAndShortcutsOfTheirActions) {
  EXPECT_EQ(FMenu->actions().size(), 2);
  EXPECT_EQ(FMenu->actions()[0]->text(), QStringLiteral("&File"));
  EXPECT_EQ(FMenu->actions()[1]->text(), QStringLiteral("&Line"));
  ASSERT_NE(FLineMenu->SubMenu(), nullptr);
  EXPECT_EQ(FLineMenu->SubMenu()->actions().size(), 2);
  EXPECT_EQ(FCopyItem->Caption(), "Copy");
  // Qt draws what follows a TAB in an action's text in the shortcut column of the menu. The key is
  // compared in its native spelling because that differs between platforms.
  EXPECT_EQ(FCopyItem->QtAction()->text(),
            QStringLiteral("Copy\t") + QKeySequence("Ctrl+C").toString(QKeySequence::NativeText));
  EXPECT_EQ(FPopupCopyItem->QtAction()->text(), FCopyItem->QtAction()->text());
  EXPECT_EQ(gui::ShortCutToText(FGotoItem->ShortCut()), "Ctrl+G");
  EXPECT_EQ(gui::ShortCutToText(FOpenItem->ShortCut()), "Ctrl+O");
  EXPECT_EQ(FOpenItem->QtAction()->shortcut(), QKeySequence("Ctrl+O"));
  // No call adds the actions to the list: constructing them with it is enough, and index 0 is the
  // first one created.
  EXPECT_EQ(FActions->ActionCount(), 3);
  EXPECT_EQ(FActions->Actions(0)->Category(), "Line");

  // A caption changed after the binding must reach the item, and the key after the TAB must
  // survive the change.
  FCopy->SetCaption("Copy lines");
  EXPECT_TRUE(FCopyItem->QtAction()->text().startsWith(QStringLiteral("Copy lines\t")));
}

// FCopy is bound to an item in the main menu and to one in the popup menu. Ctrl+C must still count
// once: Qt treats a key that two enabled actions claim in the same context as ambiguous and
// triggers neither.
TEST_F(MenuWindow, ShortcutsRunTheirActionOnceWhileAnotherControlHasTheFocus) {
  ShowFocused();
  QTest::keyClick(FFocused, Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(FFocused, Qt::Key_G, Qt::ControlModifier);
  QTest::keyClick(FFocused, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(FCopies, 1);
  EXPECT_EQ(FGotos, 1);
  EXPECT_EQ(FOpens, 1);
}

// Tries the three ways to run a disabled action: key, menu item and Execute(), which reports the
// refusal by returning false. After enabling it again, one trigger from each menu brings the
// counter from 0 to 2.
TEST_F(MenuWindow, DisabledActionRunsFromNeitherKeyNorMenu) {
  ShowFocused();
  FCopy->SetEnabled(false);
  EXPECT_FALSE(FCopyItem->QtAction()->isEnabled());
  QTest::keyClick(FFocused, Qt::Key_C, Qt::ControlModifier);
  FCopyItem->QtAction()->trigger();
  EXPECT_FALSE(FCopy->Execute());
  EXPECT_EQ(FCopies, 0);
  FCopy->SetEnabled(true);
  FCopyItem->QtAction()->trigger();
  FPopupCopyItem->QtAction()->trigger();
  EXPECT_EQ(FCopies, 2);
}

TEST_F(MenuWindow, ItemWithoutActionRunsOnClick) {
  auto* item = new gui::TMenuItem(&FForm);
  item->SetCaption("E&xit");
  int clicks = 0;
  item->OnClick = [&](QObject*) { ++clicks; };
  FFileMenu->Add(item);
  // The trigger counts one click. Click() after SetEnabled(false) must add none, so the total
  // stays at 1.
  item->QtAction()->trigger();
  item->SetEnabled(false);
  item->Click();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(FFileMenu->Count(), 2);
}

// The constructor argument of an item is its owner, and Add only places it in a menu. Here own,
// line and clear belong to recent, while foreign belongs to the form but sits in the same menu.
TEST_F(MenuWindow, ClearTakesOutEverySubItemAndFreesOnlyItsOwnOnceTheClickThatAskedIsOver) {
  auto* recent = new gui::TMenuItem(&FForm);
  recent->SetCaption("Recent");
  FFileMenu->Add(recent);
  // QPointer turns null when its object is destroyed, which lets the test see who was freed
  // without touching freed memory.
  QPointer<gui::TMenuItem> own = new gui::TMenuItem(recent);
  own->SetCaption("&1 a.log");
  auto* line = new gui::TMenuItem(recent);
  line->SetCaption("-");
  QPointer<gui::TMenuItem> clear = new gui::TMenuItem(recent);
  clear->SetCaption("&Clear");
  QPointer<gui::TMenuItem> foreign = new gui::TMenuItem(&FForm);
  for (gui::TMenuItem* item : {own.data(), line, clear.data(), foreign.data()})
    recent->Add(item);
  // A caption of "-" makes the item a separator.
  EXPECT_TRUE(line->QtAction()->isSeparator());
  EXPECT_FALSE(own->QtAction()->isSeparator());
  // The item clicked clears its own menu: it must outlive its click.
  clear->OnClick = [recent](QObject*) { recent->Clear(); };
  clear->QtAction()->trigger();
  EXPECT_EQ(0, recent->Count());
  EXPECT_TRUE(recent->SubMenu()->actions().isEmpty());
  ASSERT_TRUE(clear) << "freed only once the click is over";
  // Qt carries out deferred deletions when control returns to the event loop. No loop runs in this
  // test, so they are delivered by hand; before this call the cleared items are out of the menu
  // but still alive.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(own);
  EXPECT_FALSE(clear);
  EXPECT_TRUE(foreign) << "an item of another owner stays its owner's";
}

// The check moves from radios[0] to radios[2] by a trigger and on to radios[1] from code, so both
// ways have to release the previous item. The Follow item in the same menu keeps its check
// throughout, and unchecking it leaves the radio items alone.
TEST_F(MenuWindow, RadioItemsOfOneMenuCheckOneAtATimeAndPlainChecksStandAlone) {
  auto* view = new gui::TMenuItem(&FForm);
  view->SetCaption("&View");
  FMenu->Add(view);
  std::vector<gui::TMenuItem*> radios;
  for (const char* caption : {"Auto", "UTF-8", "Windows-1252"}) {
    auto* item = new gui::TMenuItem(&FForm);
    item->SetCaption(caption);
    item->SetRadioItem(true);
    view->Add(item);
    radios.push_back(item);
  }
  auto* follow = new gui::TMenuItem(&FForm);
  follow->SetCaption("Follow");
  follow->SetChecked(true);
  view->Add(follow);

  radios[0]->SetChecked(true);
  radios[2]->QtAction()->trigger(); // as a click in the menu does
  EXPECT_FALSE(radios[0]->Checked());
  EXPECT_TRUE(radios[2]->Checked());
  radios[1]->SetChecked(true);
  EXPECT_FALSE(radios[2]->Checked());
  EXPECT_TRUE(follow->Checked()) << "a check item is in no group";
  // The exclusion is that of a Qt action group.
  EXPECT_TRUE(radios[1]->QtAction()->actionGroup()->isExclusive());
  follow->SetChecked(false);
  EXPECT_FALSE(follow->Checked());
  EXPECT_TRUE(radios[1]->Checked());
}

} // namespace
