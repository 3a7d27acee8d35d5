// The go-to-line dialog typed into as a user does while it runs modally, its placement over given
// monitors, and the main window's Goto command from Ctrl+G to the line shown.
#include "windows/w_GotoLine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "GuiWait.h"
#include "TempDir.h"
#include "document/u_LineNumberFormat.h"
#include "gui/Application.h"
#include "gui/Dialogs.h"
#include "gui/ExtCtrls.h"
#include "gui/Forms.h"
#include "rtl/FormatSettings.h"
#include "windows/w_Vandrel.h"

namespace {

using vandrel_test::TempDir;
using vandrel_test::WriteFile;

/// Runs `_Drive` on the go-to-line dialog once it runs modally. Arm it before the call that shows
/// the dialog. A dialog the drive leaves open is cancelled, so a failed check cannot hang the test.
class TModalDriver {
public:
  using TDrive = std::function<void(Tf_GotoLine&)>;

  void Arm(TDrive _Drive) {
    // The state outlives the driver should no dialog come and the timer fire later.
    QTimer::singleShot(0, [state = FState, drive = std::move(_Drive)] {
      state->Fired = true;
      auto* dialog = qobject_cast<Tf_GotoLine*>(QApplication::activeModalWidget());
      state->Ran = dialog != nullptr;
      if (!dialog)
        return;
      QPointer<Tf_GotoLine> alive(dialog);
      drive(*dialog);
      if (alive && alive->isVisible()) {
        state->LeftOpen = true;
        alive->Close();
      }
    });
  }
  /// The armed look for a dialog has run.
  bool Fired() const { return FState->Fired; }
  /// It found the dialog and drove it.
  bool Ran() const { return FState->Ran; }
  /// The drive left the dialog open.
  bool LeftOpen() const { return FState->LeftOpen; }

private:
  struct TState {
    bool Fired = false;
    bool Ran = false;
    bool LeftOpen = false;
  };
  std::shared_ptr<TState> FState = std::make_shared<TState>();
};

/// Selects the edit's text with Ctrl+A and types `_Text` over it; an empty text deletes it.
void Type(Tf_GotoLine& _Dialog, const std::string& _Text) {
  QTest::keyClick(_Dialog.ed_LineNumber, Qt::Key_A, Qt::ControlModifier);
  if (_Text.empty())
    QTest::keyClick(_Dialog.ed_LineNumber, Qt::Key_Backspace);
  else
    QTest::keyClicks(_Dialog.ed_LineNumber, QString::fromStdString(_Text));
}

/// The markers on the dialog: the validator makes at most one, for the edit.
std::vector<gui::TImage*> Markers(Tf_GotoLine& _Dialog) {
  const auto found = _Dialog.findChildren<gui::TImage*>();
  return {found.begin(), found.end()};
}

/// The edit shows `_Text` as valid: window colour, OK enabled, no marker showing.
void ExpectValid(Tf_GotoLine& _Dialog, const std::string& _Text) {
  SCOPED_TRACE("valid: \"" + _Text + "\"");
  EXPECT_EQ(_Text, _Dialog.ed_LineNumber->Text());
  EXPECT_EQ(gui::clWindow, _Dialog.ed_LineNumber->Color());
  EXPECT_TRUE(_Dialog.b_Ok->Enabled());
  for (gui::TImage* marker : Markers(_Dialog))
    EXPECT_FALSE(marker->Visible());
}

/// The edit shows `_Text` as invalid: yellow, OK disabled, the marker beside it with `_Hint`.
void ExpectInvalid(Tf_GotoLine& _Dialog, const std::string& _Text, const std::string& _Hint) {
  SCOPED_TRACE("invalid: \"" + _Text + "\"");
  EXPECT_EQ(_Text, _Dialog.ed_LineNumber->Text());
  EXPECT_EQ(gui::clYellow, _Dialog.ed_LineNumber->Color());
  const QPalette& colours = _Dialog.ed_LineNumber->palette();
  EXPECT_GE(ContrastRatio(colours.color(QPalette::Text), colours.color(QPalette::Base)), 4.5) << "the text reads";
  EXPECT_FALSE(_Dialog.b_Ok->Enabled());
  const std::vector<gui::TImage*> markers = Markers(_Dialog);
  ASSERT_EQ(1u, markers.size());
  EXPECT_TRUE(markers[0]->Visible());
  EXPECT_EQ(_Hint, markers[0]->Hint());
  // Right of the edit, centred on its 21 pixels (10.5 - 6 rounds to 4).
  EXPECT_EQ(8 + 193, markers[0]->Left());
  EXPECT_EQ(24 + 4, markers[0]->Top());
}

class GotoLineDialogTest : public ::testing::Test {
protected:
  void SetUp() override { FOwner.SetBounds(100, 50, 659, 446); }

  /// ShowGotoLineDialog over `FOwner` with `_Drive` typing into it; the dialog must be gone after.
  bool Run(int32_t _MaxLine, int32_t& _Line, TModalDriver::TDrive _Drive) {
    TModalDriver driver;
    driver.Arm(std::move(_Drive));
    const bool result = ShowGotoLineDialog(&FOwner, _MaxLine, _Line);
    EXPECT_TRUE(driver.Ran()) << "no modal dialog ran";
    EXPECT_FALSE(driver.LeftOpen()) << "the drive did not end the dialog";
    EXPECT_TRUE(FOwner.findChildren<Tf_GotoLine*>().isEmpty()) << "the dialog outlived its call";
    return result;
  }

  gui::TForm FOwner;
};

TEST_F(GotoLineDialogTest, IsBuiltAsDesigned) {
  Tf_GotoLine dialog(&FOwner);
  EXPECT_EQ(&FOwner, dialog.Owner());
  EXPECT_EQ("f_GotoLine", dialog.Name());
  EXPECT_EQ("Goto", dialog.Caption());
  EXPECT_EQ(gui::bsDialog, dialog.BorderStyle());
  EXPECT_EQ(217, dialog.ClientWidth());
  EXPECT_EQ(89, dialog.ClientHeight());
  EXPECT_EQ(gui::clBtnFace, dialog.Color());

  const struct {
    QWidget* Control;
    const char* Name;
    QRect Bounds;
  } controls[] = {
      {dialog.ed_LineNumber, "ed_LineNumber", QRect(8, 24, 193, 21)},
      {dialog.b_Ok, "b_Ok", QRect(48, 56, 75, 25)},
      {dialog.b_Cancel, "b_Cancel", QRect(128, 56, 75, 25)},
  };
  for (const auto& c : controls) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(c.Name, c.Control->objectName().toStdString());
    EXPECT_EQ(c.Bounds, c.Control->geometry());
    EXPECT_EQ(&dialog, c.Control->parentWidget());
  }
  EXPECT_EQ("l_LineNumber", dialog.l_LineNumber->Name());
  EXPECT_EQ(QPoint(8, 8), dialog.l_LineNumber->pos());
  EXPECT_TRUE(dialog.l_LineNumber->AutoSize()) << "sized to its text, whatever the font";
  EXPECT_EQ("Line Number", dialog.l_LineNumber->Caption());
  EXPECT_EQ("", dialog.ed_LineNumber->Text());
  EXPECT_EQ("OK", dialog.b_Ok->Caption());
  EXPECT_TRUE(dialog.b_Ok->Default());
  EXPECT_FALSE(dialog.b_Ok->Cancel());
  EXPECT_FALSE(dialog.b_Ok->Enabled());
  EXPECT_EQ(gui::mrOk, dialog.b_Ok->ModalResult());
  EXPECT_EQ("Cancel", dialog.b_Cancel->Caption());
  EXPECT_TRUE(dialog.b_Cancel->Cancel());
  EXPECT_FALSE(dialog.b_Cancel->Default());
  EXPECT_TRUE(dialog.b_Cancel->Enabled());
  EXPECT_EQ(gui::mrCancel, dialog.b_Cancel->ModalResult());

  // Tab order: the edit, OK, Cancel, and round again; the label takes no focus.
  EXPECT_EQ(dialog.b_Ok, dialog.ed_LineNumber->nextInFocusChain());
  EXPECT_EQ(dialog.b_Cancel, dialog.b_Ok->nextInFocusChain());
  EXPECT_EQ(Qt::NoFocus, dialog.l_LineNumber->focusPolicy());
  EXPECT_TRUE(Markers(dialog).empty());
}

/// `_Dialog`'s font at `_Points`, as a user's font or a screen of another resolution gives it.
void SetFontSize(QWidget& _Dialog, int _Points) {
  QFont font = _Dialog.font();
  font.setPointSize(_Points);
  _Dialog.setFont(font);
}

TEST_F(GotoLineDialogTest, TheLabelIsWholeAndClearOfTheEditAtEveryFontSize) {
  Tf_GotoLine dialog(&FOwner);
  for (int points : {8, 20, 40, 8}) {
    SCOPED_TRACE(std::to_string(points) + " pt");
    SetFontSize(dialog, points);
    const gui::TLabel* label = dialog.l_LineNumber;
    const QFontMetrics metrics(label->font());
    EXPECT_GE(label->Width(), metrics.horizontalAdvance("Line Number"));
    EXPECT_GE(label->Height(), metrics.height());
    EXPECT_EQ(QPoint(8, 8), label->pos());
    const QRect client(0, 0, dialog.ClientWidth(), dialog.ClientHeight());
    EXPECT_TRUE(client.contains(label->geometry()));
    for (QWidget* below : {static_cast<QWidget*>(dialog.ed_LineNumber), static_cast<QWidget*>(dialog.b_Ok),
                           static_cast<QWidget*>(dialog.b_Cancel)}) {
      EXPECT_LT(label->geometry().bottom(), below->y()) << below->objectName().toStdString();
      EXPECT_TRUE(client.contains(below->geometry())) << below->objectName().toStdString();
    }
    EXPECT_LT(dialog.ed_LineNumber->geometry().bottom(), dialog.b_Ok->y());
    EXPECT_EQ(dialog.b_Ok->y(), dialog.b_Cancel->y());
    // Below the label the dialog keeps its design, only lower down.
    const int shift = dialog.ed_LineNumber->Top() - 24;
    EXPECT_EQ(QRect(8, 24 + shift, 193, 21), dialog.ed_LineNumber->geometry());
    EXPECT_EQ(56 + shift, dialog.b_Ok->Top());
    EXPECT_EQ(89 + shift, dialog.ClientHeight());
    if (points == 8) {
      EXPECT_EQ(0, shift) << "the text fits the design: nothing moves";
      EXPECT_EQ(217, dialog.ClientWidth());
    } else {
      EXPECT_GT(shift, 0);
    }
  }
}

TEST_F(GotoLineDialogTest, TheShownDialogGrowsAndItsMarkerFollowsTheEditWhenTheFontGrows) {
  int32_t line = 250;
  EXPECT_FALSE(Run(1000, line, [](Tf_GotoLine& _Dialog) {
    Type(_Dialog, "0");
    SetFontSize(_Dialog, 20);
    const gui::TEdit* edit = _Dialog.ed_LineNumber;
    ASSERT_GT(edit->Top(), 24);
    EXPECT_EQ(89 + edit->Top() - 24, _Dialog.ClientHeight()) << "the shown dialog's fixed size grows too";
    EXPECT_LE(_Dialog.b_Ok->geometry().bottom(), _Dialog.ClientHeight());
    const std::vector<gui::TImage*> markers = Markers(_Dialog);
    ASSERT_EQ(1u, markers.size());
    EXPECT_TRUE(markers[0]->Visible());
    EXPECT_EQ("Value must be between 1 and 1000.", markers[0]->Hint());
    EXPECT_EQ(QPoint(edit->Left() + edit->Width(), edit->Top() + 4), markers[0]->pos());
    Type(_Dialog, "5");
    ExpectValid(_Dialog, "5");
    QTest::keyClick(_Dialog.ed_LineNumber, Qt::Key_Escape);
  }));
}

TEST_F(GotoLineDialogTest, TheDefaultIsCheckedBeforeTheDialogShowsAndOkTakesIt) {
  int32_t line = 250;
  EXPECT_TRUE(Run(1000, line, [](Tf_GotoLine& _Dialog) {
    EXPECT_TRUE(_Dialog.isVisible());
    EXPECT_TRUE(_Dialog.Modal());
    ExpectValid(_Dialog, "250");
    QTest::mouseClick(_Dialog.b_Ok, Qt::LeftButton);
  }));
  EXPECT_EQ(250, line);
}

TEST_F(GotoLineDialogTest, DefaultsAreShownInPlainDigits) {
  int32_t line = 1234567;
  EXPECT_FALSE(Run(2'000'000, line, [](Tf_GotoLine& _Dialog) {
    ExpectValid(_Dialog, "1234567");
    QTest::keyClick(_Dialog.ed_LineNumber, Qt::Key_Escape);
  }));
  EXPECT_EQ(1234567, line);
}

TEST_F(GotoLineDialogTest, InvalidTextsTurnYellowWithTheMarkerAndDisableOkUntilValidAgain) {
  const std::string hint = "Value must be between 1 and 1000.";
  int32_t line = 250;
  EXPECT_TRUE(Run(1000, line, [&](Tf_GotoLine& _Dialog) {
    for (const char* text : {"0", "1001", "-5", "abc", "", "12x", "$3E9", "2147483648"}) {
      Type(_Dialog, text);
      ExpectInvalid(_Dialog, text, hint);
      // Enter is refused while OK is disabled.
      QTest::keyClick(_Dialog.ed_LineNumber, Qt::Key_Return);
      EXPECT_TRUE(_Dialog.isVisible()) << "Enter closed the dialog on \"" << text << "\"";
      // Each invalid text is followed by a valid one, bounds and the parser's forms included.
      for (const char* valid : {"1", "1000", " 7", "+12", "$3E8", "0x10"}) {
        Type(_Dialog, valid);
        ExpectValid(_Dialog, valid);
        Type(_Dialog, text);
      }
      ExpectInvalid(_Dialog, text, hint);
      EXPECT_EQ(1u, Markers(_Dialog).size()) << "the marker is made once and kept";
    }
    Type(_Dialog, "999");
    ExpectValid(_Dialog, "999");
    QTest::keyClick(_Dialog.ed_LineNumber, Qt::Key_Return);
  }));
  EXPECT_EQ(999, line);
}

TEST_F(GotoLineDialogTest, TheDefaultIsSelectedSoThatANumberTypedReplacesIt) {
  int32_t line = 653612;
  EXPECT_TRUE(Run(700'000, line, [](Tf_GotoLine& _Dialog) {
    EXPECT_EQ("653612", _Dialog.ed_LineNumber->selectedText().toStdString());
    QTest::keyClicks(_Dialog.ed_LineNumber, "12");
    ExpectValid(_Dialog, "12");
    QTest::keyClick(_Dialog.ed_LineNumber, Qt::Key_Return);
  }));
  EXPECT_EQ(12, line);
}

/// The process-wide thousands separator set to `_Separator` while it lives, as a locale sets it.
class TThousandSeparator {
public:
  explicit TThousandSeparator(char _Separator) : FSaved(rtl::FormatSettings().ThousandSeparator) {
    rtl::FormatSettings().ThousandSeparator = _Separator;
  }
  ~TThousandSeparator() { rtl::FormatSettings().ThousandSeparator = FSaved; }
  TThousandSeparator(const TThousandSeparator&) = delete;
  TThousandSeparator& operator=(const TThousandSeparator&) = delete;

private:
  const char FSaved;
};

TEST_F(GotoLineDialogTest, LineNumbersAsTheWindowShowsThemAreTakenAndAllElseRefusedAsBefore) {
  // Written with ',' for the separator, which each case's locale replaces by its own.
  const struct {
    const char* Text;
    int32_t Line; // 0: refused
  } cases[] = {
      {"1,000", 1000}, {"653,612", 653612}, {" 100 ", 100},  {"  12,345  ", 12345}, {"999", 999},
      {"1", 1},        {"653,613", 0},      {"0", 0},        {"1,00", 0},           {"10,00,0", 0},
      {"1,,000", 0},   {"1,0000", 0},       {"1000,000", 0}, {"1,000x", 0},         {"1 0", 0},
      {"", 0},
  };
  // The C locale has no separator: the window then shows ','.
  for (char separator : {'\0', ',', '.', ' '}) {
    const TThousandSeparator locale(separator);
    const char shown = LineNumberSeparator();
    for (const auto& c : cases) {
      std::string text = c.Text;
      std::replace(text.begin(), text.end(), ',', shown);
      SCOPED_TRACE(std::string("separator '") + shown + "': \"" + text + "\"");
      int32_t line = 250;
      const bool taken = Run(653'612, line, [&](Tf_GotoLine& _Dialog) {
        Type(_Dialog, text);
        if (c.Line != 0)
          ExpectValid(_Dialog, text);
        else
          ExpectInvalid(_Dialog, text, "Value must be between 1 and 653612.");
        QTest::keyClick(_Dialog.ed_LineNumber, Qt::Key_Return);
        if (_Dialog.isVisible())
          QTest::keyClick(_Dialog.ed_LineNumber, Qt::Key_Escape);
      });
      EXPECT_EQ(c.Line != 0, taken);
      EXPECT_EQ(c.Line != 0 ? c.Line : 250, line);
    }
  }
}

TEST_F(GotoLineDialogTest, HexadecimalNumbersInRangeAreTaken) {
  const struct {
    const char* Text;
    int32_t Line;
  } cases[] = {{"$10", 16}, {"0x1F", 31}, {"$3e8", 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    int32_t line = 250;
    EXPECT_TRUE(Run(1000, line, [&](Tf_GotoLine& _Dialog) {
      Type(_Dialog, c.Text);
      ExpectValid(_Dialog, c.Text);
      QTest::keyClick(_Dialog.ed_LineNumber, Qt::Key_Enter);
    }));
    EXPECT_EQ(c.Line, line);
  }
}

TEST_F(GotoLineDialogTest, AMaximumOfZeroAcceptsNoNumberAndOnlyCancelCloses) {
  int32_t line = 1;
  EXPECT_FALSE(Run(0, line, [](Tf_GotoLine& _Dialog) {
    const std::string hint = "Value must be between 1 and 0.";
    ExpectInvalid(_Dialog, "1", hint);
    for (const char* text : {"0", "1", "-1", ""}) {
      Type(_Dialog, text);
      ExpectInvalid(_Dialog, text, hint);
      QTest::keyClick(_Dialog.ed_LineNumber, Qt::Key_Return);
      EXPECT_TRUE(_Dialog.isVisible());
    }
    QTest::mouseClick(_Dialog.b_Cancel, Qt::LeftButton);
  }));
  EXPECT_EQ(1, line);
}

TEST_F(GotoLineDialogTest, CancelEscAndTheCloseBoxLeaveTheLineUnchanged) {
  const struct {
    const char* Name;
    std::function<void(Tf_GotoLine&)> End;
  } ways[] = {
      {"Cancel button", [](Tf_GotoLine& _Dialog) { QTest::mouseClick(_Dialog.b_Cancel, Qt::LeftButton); }},
      {"Esc", [](Tf_GotoLine& _Dialog) { QTest::keyClick(_Dialog.ed_LineNumber, Qt::Key_Escape); }},
      {"close box", [](Tf_GotoLine& _Dialog) { _Dialog.close(); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.Name);
    int32_t line = 250;
    EXPECT_FALSE(Run(1000, line, [&](Tf_GotoLine& _Dialog) {
      Type(_Dialog, "42");
      ExpectValid(_Dialog, "42");
      way.End(_Dialog);
      EXPECT_FALSE(_Dialog.isVisible());
      EXPECT_EQ(gui::mrCancel, _Dialog.ModalResult());
    }));
    EXPECT_EQ(250, line);
  }
}

TEST_F(GotoLineDialogTest, OpensCentredOverTheOwnerAndInsideTheWorkArea) {
  // Two monitors side by side, each with a task bar 40 pixels high at the bottom.
  gui::Screen()->UseMonitors({{gui::Rect(0, 0, 1920, 1080), gui::Rect(0, 0, 1920, 1040)},
                              {gui::Rect(1920, 0, 3840, 1080), gui::Rect(1920, 0, 3840, 1040)}},
                             1920, 1080);
  struct TCase {
    const char* Name;
    QRect Owner;
    // The edges the dialog must keep to; -1 where it is centred on the owner instead.
    int WantRight, WantBottom, WantLeft, WantTop;
  } cases[] = {
      {"middle of the first monitor", QRect(100, 50, 659, 446), -1, -1, -1, -1},
      {"middle of the second monitor", QRect(2500, 300, 643, 430), -1, -1, -1, -1},
      {"near the right edge of the second", QRect(3700, 300, 200, 200), 3840, -1, -1, -1},
      {"over the task bar's edge", QRect(500, 960, 200, 150), -1, 1040, -1, -1},
      {"above the top", QRect(400, -40, 200, 100), -1, -1, -1, 0},
      {"near the left edge of the first", QRect(-60, 300, 160, 100), -1, -1, 0, -1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FOwner.SetBounds(c.Owner.x(), c.Owner.y(), c.Owner.width(), c.Owner.height());
    const int centerX = FOwner.Left() + FOwner.Width() / 2;
    const int centerY = FOwner.Top() + FOwner.Height() / 2;
    int32_t line = 1;
    Run(10, line, [&](Tf_GotoLine& _Dialog) {
      const gui::TRect r = _Dialog.BoundsRect();
      if (c.WantLeft >= 0)
        EXPECT_EQ(c.WantLeft, r.Left);
      else if (c.WantRight >= 0)
        EXPECT_EQ(c.WantRight, r.Right);
      else
        EXPECT_EQ(centerX - _Dialog.Width() / 2, r.Left);
      if (c.WantTop >= 0)
        EXPECT_EQ(c.WantTop, r.Top);
      else if (c.WantBottom >= 0)
        EXPECT_EQ(c.WantBottom, r.Bottom);
      else
        EXPECT_EQ(centerY - _Dialog.Height() / 2, r.Top);
      EXPECT_EQ(217, _Dialog.ClientWidth());
      EXPECT_EQ(89, _Dialog.ClientHeight());
      _Dialog.Close();
    });
  }
  gui::Screen()->UseSystemMonitors();
}

// --- The main window's Goto command ------------------------------------------------------------

/// The main window on one file, the open dialog answered by the fixture.
class GotoLineMainWindowTest : public ::testing::Test {
protected:
  void SetUp() override {
    gui::TOpenDialog::ExecuteHook = [this](gui::TOpenDialog& _Dialog) {
      if (FAnswer.empty())
        return false;
      _Dialog.SetFileName(FAnswer);
      return true;
    };
  }
  void TearDown() override {
    FWindow.reset();
    gui::TOpenDialog::ExecuteHook = nullptr;
  }

  /// The window on `_File` ("" cancels the open), indexed, shown and active.
  Tf_Vandrel& Open(const std::string& _File) {
    FAnswer = _File;
    FWindow = std::make_unique<Tf_Vandrel>();
    FWindow->CurrentTab()->tim_Update->SetInterval(5);
    FWindow->Show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
    FWindow->CurrentTab()->sg_Display->setFocus();
    return *FWindow;
  }
  bool Indexed() const { return Panel(0).rfind("Total lines: ", 0) == 0 && Panel(0).back() != 'd'; }
  std::string Panel(int _Index) const { return FWindow->TheStatusBar->Panels(_Index)->Text(); }
  /// Presses Ctrl+G in the grid with `_Drive` typing into the dialog.
  void CtrlG(TModalDriver::TDrive _Drive) {
    // Shortcuts reach the main window only while it is active. A window manager activates it
    // again when a dialog over it closes; the offscreen platform leaves that to the test.
    FWindow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FWindow.get()));
    FWindow->CurrentTab()->sg_Display->setFocus();
    TModalDriver driver;
    driver.Arm(std::move(_Drive));
    QTest::keyClick(FWindow->CurrentTab()->sg_Display, Qt::Key_G, Qt::ControlModifier);
    ASSERT_SOON(driver.Fired());
    EXPECT_TRUE(driver.Ran()) << "Ctrl+G showed no dialog";
    EXPECT_FALSE(driver.LeftOpen()) << "the drive did not end the dialog";
    EXPECT_TRUE(FWindow->findChildren<Tf_GotoLine*>().isEmpty());
  }
  bool RowVisible(int _Row) const {
    const TjxVirtualStringGrid& grid = *FWindow->CurrentTab()->sg_Display;
    return grid.TopRow() <= _Row && _Row < grid.TopRow() + grid.VisibleRowCount();
  }

  TempDir FDir;
  std::string FAnswer;
  std::unique_ptr<Tf_Vandrel> FWindow;
};

/// A text of `_Count` lines "L1" to "L<count>", the last without a line feed.
std::string NumberedLines(int32_t _Count) {
  std::string text;
  for (int32_t i = 1; i <= _Count; ++i) {
    if (i > 1)
      text += '\n';
    text += 'L';
    text += std::to_string(i);
  }
  return text;
}

TEST_F(GotoLineMainWindowTest, CtrlGGoesToTheLineTypedAndShowsItInThePanel) {
  const std::string file = FDir.file("hundred-thousand.txt");
  WriteFile(file, NumberedLines(100'000));
  Tf_Vandrel& w = Open(file);
  ASSERT_SOON(Indexed());
  ASSERT_EQ(100'000, w.CurrentTab()->sg_Display->RowCount());
  ASSERT_GT(w.CurrentTab()->sg_Display->VisibleRowCount(), 0);

  CtrlG([](Tf_GotoLine& _Dialog) {
    // The current line is the default and the lines indexed are the maximum.
    ExpectValid(_Dialog, "1");
    Type(_Dialog, "100001");
    ExpectInvalid(_Dialog, "100001", "Value must be between 1 and 100000.");
    Type(_Dialog, "77777");
    QTest::keyClick(_Dialog.ed_LineNumber, Qt::Key_Return);
  });
  EXPECT_EQ(77'776, w.CurrentTab()->sg_Display->Row());
  EXPECT_TRUE(RowVisible(77'776)) << "top row " << w.CurrentTab()->sg_Display->TopRow();
  EXPECT_EQ("Current line: 77,777", Panel(1));
  EXPECT_EQ("L77777", w.CurrentTab()->sg_Display->GetCellText(1, 77'776));
  const gui::TGridRect selection = w.CurrentTab()->sg_Display->Selection();
  EXPECT_EQ(77'776, selection.Top);
  EXPECT_EQ(77'776, selection.Bottom);

  // The next Goto offers that line; cancelling it stays there.
  CtrlG([](Tf_GotoLine& _Dialog) {
    ExpectValid(_Dialog, "77777");
    Type(_Dialog, "5");
    QTest::keyClick(_Dialog.ed_LineNumber, Qt::Key_Escape);
  });
  EXPECT_EQ(77'776, w.CurrentTab()->sg_Display->Row());
  EXPECT_EQ("Current line: 77,777", Panel(1));

  // Hexadecimal, back near the start and to the very last line.
  CtrlG([](Tf_GotoLine& _Dialog) {
    Type(_Dialog, "$10");
    QTest::keyClick(_Dialog.ed_LineNumber, Qt::Key_Return);
  });
  EXPECT_EQ(15, w.CurrentTab()->sg_Display->Row());
  EXPECT_TRUE(RowVisible(15));
  EXPECT_EQ("Current line: 16", Panel(1));
  // A number as the panel shows it, typed over the default.
  CtrlG([](Tf_GotoLine& _Dialog) {
    QTest::keyClicks(_Dialog.ed_LineNumber, " 1,000 ");
    QTest::keyClick(_Dialog.ed_LineNumber, Qt::Key_Return);
  });
  EXPECT_EQ(999, w.CurrentTab()->sg_Display->Row());
  EXPECT_EQ("Current line: 1,000", Panel(1));
  CtrlG([](Tf_GotoLine& _Dialog) {
    Type(_Dialog, "100000");
    QTest::mouseClick(_Dialog.b_Ok, Qt::LeftButton);
  });
  EXPECT_EQ(99'999, w.CurrentTab()->sg_Display->Row());
  EXPECT_TRUE(RowVisible(99'999));
  EXPECT_EQ("Current line: 100,000", Panel(1));
}

TEST_F(GotoLineMainWindowTest, ALineOutOfViewComesToTheMiddleWhereTheFileAllowsAndOneInViewMovesNothing) {
  const std::string file = FDir.file("hundred-thousand.txt");
  WriteFile(file, NumberedLines(100'000));
  Tf_Vandrel& w = Open(file);
  ASSERT_SOON(Indexed());
  TjxVirtualStringGrid& grid = *w.CurrentTab()->sg_Display;
  const int shown = grid.VisibleRowCount();
  ASSERT_GT(shown, 4);
  const int lastTop = 100'000 - shown;
  const struct {
    const char* Name;
    int Top;  // before
    int Line; // typed
    int ExpectedTop;
  } cases[] = {
      {"far below", 0, 50'001, 50'000 - shown / 2},
      {"far above", 60'000, 1'001, 1'000 - shown / 2},
      {"near the start", 500, 3, 0},
      {"near the end", 0, 99'999, lastTop},
      {"in view", 200, 203, 200},
      {"the last row in view", 200, 200 + shown, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    grid.SetTopRow(c.Top);
    grid.SetRow(c.Top);
    ASSERT_EQ(c.Top, grid.TopRow());
    CtrlG([&](Tf_GotoLine& _Dialog) {
      Type(_Dialog, std::to_string(c.Line));
      QTest::keyClick(_Dialog.ed_LineNumber, Qt::Key_Return);
    });
    EXPECT_EQ(c.Line - 1, grid.Row());
    EXPECT_EQ(c.ExpectedTop, grid.TopRow());
  }
}

TEST_F(GotoLineMainWindowTest, ALineIndexedBeforeTheGridGrewToItIsReachedAtOnce) {
  const std::string file = FDir.file("hundred.txt");
  WriteFile(file, NumberedLines(100));
  Tf_Vandrel& w = Open(file);
  ASSERT_SOON(Indexed());
  // As between two ticks: the index knows 100 lines, the grid still has 1 row.
  w.CurrentTab()->sg_Display->SetRowCount(1);
  CtrlG([](Tf_GotoLine& _Dialog) {
    ExpectValid(_Dialog, "1");
    Type(_Dialog, "101");
    ExpectInvalid(_Dialog, "101", "Value must be between 1 and 100.");
    Type(_Dialog, "60");
    QTest::keyClick(_Dialog.ed_LineNumber, Qt::Key_Return);
  });
  EXPECT_GE(w.CurrentTab()->sg_Display->RowCount(), 60);
  EXPECT_EQ(59, w.CurrentTab()->sg_Display->Row());
  EXPECT_EQ("Current line: 60", Panel(1));
  EXPECT_EQ("L60", w.CurrentTab()->sg_Display->GetCellText(1, 59));
}

TEST_F(GotoLineMainWindowTest, WithNoFileShownGotoDoesNothing) {
  Tf_Vandrel& w = Open("");
  TModalDriver driver;
  driver.Arm([](Tf_GotoLine&) {});
  QTest::keyClick(w.CurrentTab()->sg_Display, Qt::Key_G, Qt::ControlModifier);
  // The driver looks for a modal dialog once events run again: there is none.
  ASSERT_SOON(driver.Fired());
  EXPECT_FALSE(driver.Ran());
  EXPECT_EQ(0, w.CurrentTab()->sg_Display->Row());
  EXPECT_EQ("Current line: 1", Panel(1));
}

} // namespace
