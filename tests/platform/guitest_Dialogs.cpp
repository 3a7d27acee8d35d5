// The open dialog: its filter as Qt name filters where "*.*" matches every name, and Execute
// driven through the real file dialog and through the test hook.
#include "gui/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QTimer>
#include <gtest/gtest.h>

#include "TempDir.h"
#include "gui/Controls.h"

namespace {

// A filter alternates captions and masks, split by |. A ; between masks becomes a space, and *.*
// becomes *, because Qt would take *.* literally and miss a name without a dot. A caption with no
// mask, such as dangling, yields no filter.
TEST(Dialogs, AllFilesMaskMatchesNamesWithoutADotToo) {
  EXPECT_EQ(gui::TOpenDialog::QtNameFilters("all files (*.*)|*.*"), QStringList{"all files (*.*) (*)"});
  EXPECT_EQ(gui::TOpenDialog::QtNameFilters("Text|*.txt;*.log|all files (*.*)|*.*"),
            (QStringList{"Text (*.txt *.log)", "all files (*.*) (*)"}));
  EXPECT_TRUE(gui::TOpenDialog::QtNameFilters("dangling").isEmpty());

  vandrel_test::TempDir dir;
  for (const char* name : {"syslog", "a.txt", "messages.1", ".hidden-less"})
    vandrel_test::WriteFile(dir.file(name), "x");
  QDir listing(gui::QStr(dir.path()));
  QStringList all = listing.entryList(gui::TOpenDialog::MaskPatterns("*.*"), QDir::Files);
  EXPECT_TRUE(all.contains("syslog"));
  EXPECT_TRUE(all.contains("a.txt"));
  EXPECT_TRUE(all.contains("messages.1"));
  QStringList texts = listing.entryList(gui::TOpenDialog::MaskPatterns("*.txt"), QDir::Files);
  EXPECT_EQ(texts, QStringList{"a.txt"});
}

/// Acts on the file dialog as soon as it is the active modal widget.
void WhenDialogOpens(std::function<void(QFileDialog*)> _Act) {
  // Execute blocks in the dialog's own event loop, so this has to be set up before the call; the
  // timer then fires inside that loop until the dialog is found.
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, [poll, _Act] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
      // Stopping first makes _Act run once. deleteLater waits until the timer's own signal has
      // returned, since deleting the timer here would destroy the running lambda.
      poll->stop();
      poll->deleteLater();
      _Act(dialog);
    }
  });
  poll->start(10);
}

TEST(Dialogs, ExecuteThroughTheRealDialog) {
  vandrel_test::TempDir dir;
  std::string chosen = dir.file("syslog");
  vandrel_test::WriteFile(chosen, "line\n");
  gui::TOpenDialog open(nullptr);
  open.SetFilter("all files (*.*)|*.*");
  open.SetInitialDir(dir.path());

  QStringList shownFilters;
  WhenDialogOpens([&](QFileDialog* _Dialog) {
    shownFilters = _Dialog->nameFilters();
    EXPECT_EQ(_Dialog->objectName(), QStringLiteral("TheOpenDialog"));
    _Dialog->selectFile(gui::QStr(chosen));
    // QFileDialog keeps accept protected while QDialog has it public; the call is virtual, so the
    // file dialog's own accept still runs.
    static_cast<QDialog*>(_Dialog)->accept();
  });
  ASSERT_TRUE(open.Execute());
  // Canonical paths are compared because a temporary directory may be reached through a symbolic
  // link.
  EXPECT_EQ(QFileInfo(gui::QStr(open.FileName())).canonicalFilePath(),
            QFileInfo(gui::QStr(chosen)).canonicalFilePath());
  EXPECT_EQ(shownFilters, QStringList{"all files (*.*) (*)"});

  open.SetFileName("unchanged");
  WhenDialogOpens([](QFileDialog* _Dialog) { _Dialog->reject(); });
  EXPECT_FALSE(open.Execute());
  EXPECT_EQ(open.FileName(), "unchanged");
}

TEST(Dialogs, ExecuteHookReplacesTheDialog) {
  gui::TOpenDialog open(nullptr);
  // The hook is static, so it stays in force beyond this dialog and has to be cleared at the end.
  // Its return value becomes the result of Execute.
  gui::TOpenDialog::ExecuteHook = [](gui::TOpenDialog& _Dialog) {
    EXPECT_EQ(_Dialog.Filter(), "all files (*.*)|*.*");
    _Dialog.SetFileName("/tmp/picked");
    return true;
  };
  open.SetFilter("all files (*.*)|*.*");
  EXPECT_TRUE(open.Execute());
  EXPECT_EQ(open.FileName(), "/tmp/picked");
  gui::TOpenDialog::ExecuteHook = nullptr;
}

} // namespace
