// Menus and actions: items bound to actions show their caption and shortcut and run them, an
// item's own shortcut, and shortcuts that work while another control of the window has the focus.
#include "gui/Menus.h"

#include <QTest>
#include <gtest/gtest.h>

#include "gui/Actions.h"
#include "gui/Forms.h"

namespace {

/// A window like the viewer's: a focusable control in the client area, a menu, actions.
struct MenuWindow : public ::testing::Test {
  MenuWindow()
      : actions(new gui::TActionList(&form)), copy(new gui::TAction(actions)), open(new gui::TAction(actions)),
        gotoLine(new gui::TAction(actions)), menu(new gui::TMainMenu(&form)), fileMenu(new gui::TMenuItem(&form)),
        lineMenu(new gui::TMenuItem(&form)), miOpen(new gui::TMenuItem(&form)), miCopy(new gui::TMenuItem(&form)),
        miGoto(new gui::TMenuItem(&form)), popup(new gui::TPopupMenu(&form)), miPopupCopy(new gui::TMenuItem(&form)),
        focused(new QWidget(&form)) {
    Define(copy, "Line", "Copy", "Ctrl+C", copies);
    Define(open, "File", "Open ...", "", opens);
    Define(gotoLine, "Line", "Goto ...", "Ctrl+G", gotos);
    fileMenu->SetCaption("&File");
    lineMenu->SetCaption("&Line");
    menu->Add(fileMenu);
    menu->Add(lineMenu);
    miOpen->SetAction(open);
    miOpen->SetShortCut(gui::TextToShortCut("Ctrl+O"));
    fileMenu->Add(miOpen);
    miCopy->SetAction(copy);
    miGoto->SetAction(gotoLine);
    lineMenu->Add(miCopy);
    lineMenu->Add(miGoto);
    miPopupCopy->SetAction(copy);
    popup->Add(miPopupCopy);
    form.SetMenu(menu);
    focused->setFocusPolicy(Qt::StrongFocus);
    form.SetClientControl(focused);
    form.SetClientSize(300, 200);
  }
  void Define(gui::TAction* action, const char* category, const char* caption, const char* key, int& counter) {
    action->SetCategory(category);
    action->SetCaption(caption);
    action->SetShortCut(gui::TextToShortCut(key));
    action->OnExecute = [&counter](QObject*) { ++counter; };
  }
  void ShowFocused() {
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    focused->setFocus();
    ASSERT_TRUE(focused->hasFocus());
  }

  gui::TForm form;
  gui::TActionList* actions;
  gui::TAction* copy;
  gui::TAction* open;
  gui::TAction* gotoLine;
  gui::TMainMenu* menu;
  gui::TMenuItem* fileMenu;
  gui::TMenuItem* lineMenu;
  gui::TMenuItem* miOpen;
  gui::TMenuItem* miCopy;
  gui::TMenuItem* miGoto;
  gui::TPopupMenu* popup;
  gui::TMenuItem* miPopupCopy;
  QWidget* focused;
  int copies = 0, opens = 0, gotos = 0;
};

TEST_F(MenuWindow, ItemsShowTheCaptionsAndShortcutsOfTheirActions) {
  EXPECT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("&File"));
  EXPECT_EQ(menu->actions()[1]->text(), QStringLiteral("&Line"));
  ASSERT_NE(lineMenu->SubMenu(), nullptr);
  EXPECT_EQ(lineMenu->SubMenu()->actions().size(), 2);
  EXPECT_EQ(miCopy->Caption(), "Copy");
  EXPECT_EQ(miCopy->QtAction()->text(), QStringLiteral("Copy\t") + QKeySequence("Ctrl+C").toString(QKeySequence::NativeText));
  EXPECT_EQ(miPopupCopy->QtAction()->text(), miCopy->QtAction()->text());
  EXPECT_EQ(gui::ShortCutToText(miGoto->ShortCut()), "Ctrl+G");
  EXPECT_EQ(gui::ShortCutToText(miOpen->ShortCut()), "Ctrl+O");
  EXPECT_EQ(miOpen->QtAction()->shortcut(), QKeySequence("Ctrl+O"));
  EXPECT_EQ(actions->ActionCount(), 3);
  EXPECT_EQ(actions->Actions(0)->Category(), "Line");

  copy->SetCaption("Copy lines");
  EXPECT_TRUE(miCopy->QtAction()->text().startsWith(QStringLiteral("Copy lines\t")));
}

TEST_F(MenuWindow, ShortcutsRunTheirActionOnceWhileAnotherControlHasTheFocus) {
  ShowFocused();
  QTest::keyClick(focused, Qt::Key_C, Qt::ControlModifier);
  QTest::keyClick(focused, Qt::Key_G, Qt::ControlModifier);
  QTest::keyClick(focused, Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(gotos, 1);
  EXPECT_EQ(opens, 1);
}

TEST_F(MenuWindow, DisabledActionRunsFromNeitherKeyNorMenu) {
  ShowFocused();
  copy->SetEnabled(false);
  EXPECT_FALSE(miCopy->QtAction()->isEnabled());
  QTest::keyClick(focused, Qt::Key_C, Qt::ControlModifier);
  miCopy->QtAction()->trigger();
  EXPECT_FALSE(copy->Execute());
  EXPECT_EQ(copies, 0);
  copy->SetEnabled(true);
  miCopy->QtAction()->trigger();
  miPopupCopy->QtAction()->trigger();
  EXPECT_EQ(copies, 2);
}

TEST_F(MenuWindow, ItemWithoutActionRunsOnClick) {
  auto* item = new gui::TMenuItem(&form);
  item->SetCaption("E&xit");
  int clicks = 0;
  item->OnClick = [&](QObject*) { ++clicks; };
  fileMenu->Add(item);
  item->QtAction()->trigger();
  item->SetEnabled(false);
  item->Click();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(fileMenu->Count(), 2);
}

} // namespace
