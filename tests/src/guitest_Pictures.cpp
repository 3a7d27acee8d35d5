// Pictures of the main window and the go-to-line dialog as a user sees them, saved into the test
// output folder to be looked at; each is also checked for what would make it look wrong.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPalette>
#include <QScrollBar>
#include <QSettings>
#include <QString>
#include <QTest>
#include <QTimer>

#include "FixedWidth.h"
#include "GuiWait.h"
#include "TempDir.h"
#include "gui/Application.h"
#include "gui/Forms.h"
#include "u_jxInputValidator.h"
#include "windows/u_WindowPlace.h"
#include "windows/w_GotoLine.h"
#include "windows/w_Vandrel.h"

namespace {

using vandrel_test::TempDir;

/// Shows `_Widget` (a no-op for one already shown), lets it lay out and paint, grabs it and saves
/// the picture as `_Name` in the test output folder. A picture of one colour fails: nothing drew.
QImage SavePicture(QWidget& _Widget, const std::string& _Name) {
  _Widget.show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(&_Widget)) << _Name;
  QApplication::processEvents();
  const QImage image = _Widget.grab().toImage();
  EXPECT_TRUE(image.save(QString::fromStdString(vandrel_test::TestOutputDir() + "/" + _Name))) << _Name;
  std::set<QRgb> colours;
  for (int y = 0; y < image.height() && colours.size() < 2; ++y)
    for (int x = 0; x < image.width(); ++x)
      colours.insert(image.pixel(x, y));
  EXPECT_GE(colours.size(), 2u) << _Name << " is blank";
  return image;
}

/// `_Utf8` as UTF-16 LE code units after a byte order mark.
std::string Utf16Le(const std::string& _Utf8) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : QString::fromStdString(_Utf8).toStdU16String()) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

class PicturesTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The default would open a modal message box, which nothing here closes.
    gui::Application()->OnShowException = [](const std::string&, const std::string& _Message) {
      ADD_FAILURE() << _Message;
    };
    // Lines are not wrapped unless a picture wraps them.
    QSettings(SettingsOrganization, SettingsApplication).remove("view/wrapLines");
  }
  void TearDown() override {
    FWindow.reset();
    gui::Application()->OnShowException = nullptr;
  }

  /// The main window on the file `_Name` holding `_Bytes`, indexed to its end, shown with the
  /// grid focused.
  Tf_Vandrel& Open(const std::string& _Name, const std::string& _Bytes) {
    vandrel_test::WriteFile(FDir.file(_Name), _Bytes);
    FWindow.reset(); // one window at a time
    FWindow = std::make_unique<Tf_Vandrel>(FDir.file(_Name));
    FWindow->CurrentTab()->tim_Update->SetInterval(5);
    FWindow->Show();
    EXPECT_SOON(Panel(0).rfind("Total lines: ", 0) == 0);
    FWindow->CurrentTab()->sg_Display->setFocus();
    return *FWindow;
  }
  std::string Panel(int _Index) const { return FWindow->TheStatusBar->Panels(_Index)->Text(); }
  std::string Cell(int _Row) const { return FWindow->CurrentTab()->sg_Display->GetCellText(1, _Row); }

  TempDir FDir;
  std::unique_ptr<Tf_Vandrel> FWindow;
};

TEST_F(PicturesTest, FilesInOtherEncodingsShowTheirCharactersAndNameTheEncoding) {
  const struct {
    const char* Picture;
    std::string Bytes;
    const char* Encoding;
    std::vector<std::string> Lines;
  } cases[] = {
      {"latin1.png",
       "caf\xE9 cr\xE8me \xE0 5 \x80\nna\xEFve fa\xE7"
       "ade\n\xBFSe\xF1or?\n",
       "Windows-1252",
       {"caf\xC3\xA9 cr\xC3\xA8me \xC3\xA0 5 \xE2\x82\xAC",
        "na\xC3\xAFve fa\xC3\xA7"
        "ade",
        "\xC2\xBFSe\xC3\xB1or?", ""}},
      {"utf16.png",
       Utf16Le("Gr\xC3\xBC\xC3\x9F"
               "e aus K\xC3\xB6ln\r\na grin \xF0\x9F\x98\x80 beyond the BMP\r\nthe end"),
       "UTF-16 LE",
       {"Gr\xC3\xBC\xC3\x9F"
        "e aus K\xC3\xB6ln",
        "a grin \xF0\x9F\x98\x80 beyond the BMP", "the end"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Picture);
    Open(std::string(c.Picture) + ".txt", c.Bytes);
    SavePicture(*FWindow, c.Picture);
    EXPECT_EQ(c.Encoding, Panel(2));
    ASSERT_EQ(static_cast<int>(c.Lines.size()), FWindow->CurrentTab()->sg_Display->RowCount());
    for (size_t row = 0; row < c.Lines.size(); ++row)
      EXPECT_EQ(c.Lines[row], Cell(static_cast<int>(row))) << "row " << row;
  }
}

TEST_F(PicturesTest, EndShowsTheLastBytesOfALineLongerThanAPaintDrawsFromItsStart) {
  const std::string line = std::string(19'990, 'x') + "0123456789";
  Tf_Vandrel& w = Open("long.txt", "short\n" + line + "\r\nshort again\n");
  TjxVirtualStringGrid& grid = *w.CurrentTab()->sg_Display;
  std::vector<std::string> notes;
  TOnGetCutNote note = grid.OnGetCutNote;
  grid.OnGetCutNote = [&](TCustomjxVirtualStringGrid* _Sender, int _Col, int _Row, std::string_view _Drawn,
                          std::string& _Note) {
    note(_Sender, _Col, _Row, _Drawn, _Note);
    if (_Row == 1)
      notes.push_back(_Note);
  };
  std::string painted;
  TOnGetDataText read = grid.OnGetNonfixedCellData;
  grid.OnGetNonfixedCellData = [&](TCustomjxVirtualStringGrid* _Sender, int _DataCol, int _DataRow,
                                   gui::TGridDrawState _State, std::string& _Text, gui::TAlignment& _HAlign,
                                   TjxCellVertAlign& _VAlign, gui::TFont& _Font, gui::TColor& _Color) {
    read(_Sender, _DataCol, _DataRow, _State, _Text, _HAlign, _VAlign, _Font, _Color);
    if (_Sender->Painting() && _DataRow == 1)
      painted = _Text;
  };
  QTest::keyClick(&grid, Qt::Key_Down);
  QTest::keyClick(&grid, Qt::Key_End);
  notes.clear(); // End measured the line; only what the picture's paint draws counts
  SavePicture(w, "long-line-end.png");

  // The part drawn reaches the line's end: nothing is cut after it.
  EXPECT_TRUE(painted.ends_with("xx0123456789")) << painted.size();
  EXPECT_TRUE(notes.empty()) << testing::PrintToString(notes);
  // End puts the text's end at the view's right edge; the bar's maximum also shows the column's
  // grid line after it.
  const QScrollBar* bar = grid.horizontalScrollBar();
  EXPECT_TRUE(bar->isVisible());
  EXPECT_EQ(grid.MaxLeftPixel(), bar->maximum());
  EXPECT_GT(bar->maximum(), grid.ColumnLeft(19'000));
  EXPECT_EQ(bar->maximum() - grid.GridLineWidth(), bar->value());
}

TEST_F(PicturesTest, AWrappedLongLineShowsOverRowsBetweenShortOnes) {
  std::string words;
  for (int i = 0; words.size() < 3'000; ++i)
    words += "word" + std::to_string(i) + " ";
  Tf_Vandrel& w = Open("wrapped.txt", "a short line\n" + words + "\nanother short line\n");
  ASSERT_TRUE(w.act_ViewWrap->Execute());
  SavePicture(w, "wrapped-long-line.png");
  TjxVirtualStringGrid& grid = *w.CurrentTab()->sg_Display;
  EXPECT_GT(grid.RowHeights(1), 2 * grid.DefaultRowHeight());
  EXPECT_EQ(words, Cell(1)) << "wrapped on screen, whole in a copy";
}

TEST_F(PicturesTest, ATabSeparatedLogIsShownInAFixedPitchFont) {
  const std::string log = "2024-05-01 10:00:01\tINFO\tstarted\n"
                          "2024-05-01 10:00:02\tWARN\tdisk 91% full\n"
                          "2024-05-01 10:00:07\tERROR\tno route to host\n"
                          "2024-05-01 10:00:09\tINFO\tretry 1\tok\n";
  Tf_Vandrel& w = Open("tab.log", log);
  SavePicture(w, "tab-log.png");
  const QFont font = w.CurrentTab()->sg_Display->Font().ToQFont();
  EXPECT_TRUE(vandrel_test::AdvancesAlike(font));
  EXPECT_EQ("2024-05-01 10:00:07\tERROR\tno route to host", Cell(2));
}

/// `_Drive` runs on the go-to-line dialog while ShowGotoLineDialog shows it for lines 1 to 1000;
/// the dialog is cancelled afterwards, so a failed check cannot leave it open.
void RunGotoLine(const std::function<void(Tf_GotoLine&)>& _Drive) {
  gui::TForm owner;
  owner.SetBounds(100, 50, 659, 446);
  bool ran = false;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<Tf_GotoLine*>(QApplication::activeModalWidget());
    if (!dialog)
      return;
    ran = true;
    _Drive(*dialog);
    dialog->Close();
  });
  int32_t line = 250;
  EXPECT_FALSE(ShowGotoLineDialog(&owner, 1000, line));
  EXPECT_TRUE(ran) << "no modal dialog ran";
}

TEST(GotoLinePictures, TheLabelIsWholeAndAnInvalidNumberReadsAtTwiceTheSizeAndInTheDark) {
  const struct {
    const char* Picture;
    std::function<void(QWidget&)> Dress;
  } cases[] = {
      // An in-process test cannot change the device pixel ratio (Qt reads the scale factor once,
      // when the application starts), so twice the scale is the dialog's own font at twice the
      // 8 pt it is designed for: the layout has to make room for the text just the same.
      {"goto-scale2.png",
       [](QWidget& _Dialog) {
         QFont font = _Dialog.font();
         font.setPointSize(16);
         _Dialog.setFont(font);
       }},
      {"goto-dark.png",
       [](QWidget& _Dialog) {
         QPalette dark = _Dialog.palette();
         for (const auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
           dark.setColor(role, QColor(0x2B, 0x2B, 0x2B));
         // Disabled text stays grey, so that the disabled OK still looks it.
         for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
           dark.setColor(role, QColor(0xE8, 0xE8, 0xE8));
           dark.setColor(QPalette::Disabled, role, QColor(0x80, 0x80, 0x80));
         }
         _Dialog.setPalette(dark);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Picture);
    RunGotoLine([&](Tf_GotoLine& _Dialog) {
      c.Dress(_Dialog);
      QTest::keyClick(_Dialog.ed_LineNumber, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClicks(_Dialog.ed_LineNumber, "0");
      const QImage image = SavePicture(_Dialog, c.Picture);

      const gui::TLabel* label = _Dialog.l_LineNumber;
      EXPECT_GE(label->Width(), QFontMetrics(label->font()).horizontalAdvance("Line Number"));
      EXPECT_TRUE(_Dialog.rect().contains(label->geometry()));
      const gui::TEdit* edit = _Dialog.ed_LineNumber;
      ASSERT_EQ(gui::clYellow, edit->Color()) << "the validator marks the number";
      const QPalette& colours = edit->palette();
      EXPECT_GE(ContrastRatio(colours.color(QPalette::Text), colours.color(QPalette::Base)), 4.5);
      // What was drawn: the edit's background, right of its text.
      const QPoint inside = edit->geometry().center() + QPoint(edit->width() / 3, 0);
      EXPECT_EQ(colours.color(QPalette::Base), image.pixelColor(inside));
    });
  }
}

} // namespace
