// The search test window: a pattern, a Find button and a memo of sample text in which each click
// selects the next occurrence of the pattern after the current selection.
#include "windows/w_BMSearchTest.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>

#include <QEvent>
#include <QResizeEvent>

#include "rtl/Exceptions.h"
#include "search/u_BMSearch.h"
#include "u_jxTranslator.h"
#include "u_jxVclUtils.h"

using namespace gui;

namespace {

// The designed places below the label; they move down together when its text is taller.
constexpr int EditTop = 24;
// Two units above the edit and four taller (25 against 21), so the button and the edit share one
// centre line; moving one constant without the other breaks that.
constexpr int FindTop = 22;
// Space kept below the label's text.
constexpr int LabelGap = 3;

// The memo's margins to the window's edges, kept as the window is resized.
constexpr int MemoLeft = 8;
// The designed top leaves nine units under the button, which ends at 22 + 25 = 47.
constexpr int MemoTop = 56;
constexpr int MemoRightMargin = 8;
constexpr int MemoBottomMargin = 8;

// Fifty lines in which "while" turns up often enough to walk through, twice without a gap.
const char* const SampleLines[] = {
    "while the index grows, the window shows the lines it already knows",
    "A viewer for text files of any size reads only the lines it shows.",
    "Nothing is loaded whole: every visible line is read from the file",
    "at the moment it is painted, and forgotten right after.",
    "",
    "The index holds where each line starts, one number per line.",
    "It is written beside the text file, so a second opening is quick,",
    "while the first one needs a scan from the first byte to the last.",
    "The scan runs on a thread of its own and never waits for the window.",
    "Every half second the window asks how far it has come.",
    "",
    "Searching this memo is a test of the skip table and nothing more.",
    "Type a pattern, press Find, and the next match is selected;",
    "press Find again and the search goes on after that match.",
    "There is no wrap-around: after the last match nothing changes.",
    "",
    "whilewhile is two matches with no gap between them,",
    "and a search that starts right after the first finds the second.",
    "Patterns are compared byte for byte, so While is not while.",
    "A meanwhile in the middle of a word is a match as well.",
    "",
    "The pattern's last character decides how far the search may jump:",
    "the skip table says, for every byte value, how far it is safe to move",
    "when that byte lies under the end of the pattern and no match is there.",
    "Bytes that are not in the pattern let it move by its whole length.",
    "",
    "Long files are no harder to search than short ones,",
    "only slower, since every byte may have to be looked at once.",
    "A pattern longer than the rest of the text never matches.",
    "An empty pattern never matches either, and nothing is selected.",
    "",
    "Log files often grow while someone reads them;",
    "the viewer keeps showing what was indexed and stays calm meanwhile.",
    "Lines that end in CR LF show without the CR,",
    "and a lone CR shows inside its line as a grey mark.",
    "",
    "Copy puts the selected lines on the clipboard, each ending in CR LF.",
    "Goto jumps to a line number typed into a small dialog,",
    "checked as it is typed, while the grid waits behind it.",
    "Find opens this window, which searches only its own text.",
    "",
    "Edit this text as you like: the search reads it as it is",
    "at the moment of the click, your own changes included.",
    "Place the caret just before a word and Find selects it.",
    "Select a match and Find moves on to the next one.",
    "",
    "The numbers in the grid are grouped by the thousands separator",
    "of the user's locale, or by commas where the locale has none.",
    "That is all there is to it; the rest is reading, while it lasts.",
    "End of the sample text.",
};

// A CR LF stands between two lines and none after the last, so the memo gets no empty line at its
// end.
std::string SampleText() {
  std::string text = SampleLines[0];
  for (size_t i = 1; i < std::size(SampleLines); ++i)
    text.append("\r\n").append(SampleLines[i]);
  return text;
}

} // namespace

// The count is checked while building: adding or removing a sample line without adapting this
// number stops the build.
static_assert(std::size(SampleLines) == 50);

Tf_BMSearchTest::Tf_BMSearchTest(QWidget* _Owner) : TForm(_Owner) {
  SetName("f_BMSearchTest");
  SetCaption("Boyer-Moore-Horspool Test");
  SetColor(clBtnFace);
  SetBorderStyle(bsSizeable);
  SetClientSize(633, 769);

  l_Pattern = new TLabel(this);
  l_Pattern->SetName("l_Pattern");
  l_Pattern->SetBounds(8, 8, 56, 13);
  l_Pattern->SetCaption("Text to find");

  ed_Pattern = new TEdit(this);
  ed_Pattern->SetName("ed_Pattern");
  ed_Pattern->SetBounds(8, EditTop, 185, 21);
  ed_Pattern->SetText("while");

  b_Find = new TButton(this);
  b_Find->SetName("b_Find");
  b_Find->SetBounds(200, FindTop, 75, 25);
  b_Find->SetCaption("Find");
  b_Find->OnClick = [this](QObject* _Sender) { b_FindClick(_Sender); };

  // The memo gets no bounds here; PlaceBelowLabel sets them through PlaceMemo at the end of the
  // constructor.
  m_Text = new TMemo(this);
  m_Text->SetName("m_Text");
  m_Text->SetText(SampleText());

  QWidget::setTabOrder(ed_Pattern, b_Find);
  QWidget::setTabOrder(b_Find, m_Text);
  // Translation comes before the placing, since a translated caption can need another height than
  // the designed one and PlaceBelowLabel measures the label.
  TranslateComponent(this, "");
  PlaceBelowLabel();
  // The end of the selection is where Find starts, so with 0 and 0 the first click can select the
  // "while" at the very start of the sample.
  m_Text->SetSelStart(0);
  m_Text->SetSelLength(0);
}

void Tf_BMSearchTest::SetPattern(const std::string& _Pattern) { ed_Pattern->SetText(_Pattern); }

// Only the memo follows the window's size; the edit and the button stay where PlaceBelowLabel put
// them.
void Tf_BMSearchTest::resizeEvent(QResizeEvent* _Event) {
  TForm::resizeEvent(_Event);
  PlaceMemo();
}

void Tf_BMSearchTest::changeEvent(QEvent* _Event) {
  TForm::changeEvent(_Event);
  // The children have their new font by now, so the label has its new size.
  if (_Event->type() == QEvent::FontChange)
    PlaceBelowLabel();
}

void Tf_BMSearchTest::PlaceBelowLabel() {
  // At the designed height this is 8 + 13 + 3 - 24 = 0; a label 20 high gives 7, and everything
  // below moves down by 7. A lower label gives a negative number, which max turns into 0, so
  // nothing moves up.
  FBelowLabel = std::max(0, l_Pattern->Top() + l_Pattern->Height() + LabelGap - EditTop);
  // The places are counted from the designed constants and not from where the controls are now, so
  // repeated font changes do not add up.
  ed_Pattern->move(ed_Pattern->Left(), EditTop + FBelowLabel);
  b_Find->move(b_Find->Left(), FindTop + FBelowLabel);
  // Has to run after FBelowLabel is set, because the memo's top and height both depend on it.
  PlaceMemo();
}

void Tf_BMSearchTest::PlaceMemo() {
  const int top = MemoTop + FBelowLabel;
  // For a client area of 633 by 769 and no shift, the memo is 617 wide and 705 high. A shift of 7
  // moves its top to 63 and takes 7 off its height, so the bottom margin stays the same.
  m_Text->SetBounds(MemoLeft, top, ClientWidth() - MemoLeft - MemoRightMargin, ClientHeight() - top - MemoBottomMargin);
}

void Tf_BMSearchTest::b_FindClick(QObject*) {
  const std::string pattern = ed_Pattern->Text();
  // Built anew for each click, so a pattern edited since the last one counts at once.
  const auto searcher = std::make_unique<TBMSearch>(pattern);
  // The end of the selection, or the caret when nothing is selected. In "whilewhile" the first
  // match ends where the second begins, so the next click finds the second without skipping a
  // character.
  int64_t position = m_Text->SelStart() + m_Text->SelLength();
  const std::shared_ptr<ICharacterSource> source = std::make_shared<TStringBuffer>(m_Text->Text());
  // `position` goes in as the place to start from and comes back as the start of the match.
  // Without a match the selection stays as it was, so another click searches the same rest again
  // and does not wrap around.
  if (searcher->Search(source, position)) {
    m_Text->SetSelStart(position);
    m_Text->SetSelLength(static_cast<int64_t>(pattern.size()));
  }
  // The click may have left the focus on the button; the memo takes it whether or not there was a
  // match.
  m_Text->SetFocus();
}

void ShowBMSearchTest(TForm* _Owner, const std::string& _Pattern) {
  // Has to come first, since the lookup below calls a method of `_Owner`.
  if (!_Owner)
    throw rtl::EInvalidOperation("The search window needs an owner");
  // The owner's children are the only record of the window, so no pointer is kept that could
  // outlive it. Looking at direct children only leaves out a search window that belongs to a form
  // nested in this owner.
  auto* form = _Owner->findChild<Tf_BMSearchTest*>(QString(), Qt::FindDirectChildrenOnly);
  if (!form) {
    form = new Tf_BMSearchTest(_Owner); // owned by `_Owner` through Qt
    // As for the go-to-line dialog: the frame counts in the placement only once the native
    // window exists.
    form->winId();
    // Done on creation only, so a window the user has moved stays there on later calls.
    CenterFormOnForm(form, _Owner);
  }
  form->SetPattern(_Pattern);
  form->Show();
}
