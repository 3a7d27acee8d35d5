// The filter dialog.
#include "windows/w_FilterLines.h"

#include <memory>

#include "gui/Graphics.h"
#include "u_jxTranslator.h"
#include "u_jxVclUtils.h"

using namespace gui;

namespace {

constexpr int DialogWidth = 420;
constexpr int MemoHeight = 96;

// Lines of only spaces and TABs are dropped, but the spaces of other lines are part of the pattern
// and stay: "foo", "   ", " bar" gives "foo" and " bar".
std::vector<std::string> PatternsOf(const TMemo& _Memo) {
  std::vector<std::string> patterns;
  for (const std::string& line : _Memo.Lines())
    if (line.find_first_not_of(" \t") != std::string::npos)
      patterns.push_back(line);
  return patterns;
}

// The counterpart of PatternsOf: one pattern a line, with no break after the last. Patterns that
// are not blank and hold no line break come back unchanged through SetData and Data.
std::string TextOf(const std::vector<std::string>& _Patterns) {
  std::string text;
  for (const std::string& pattern : _Patterns)
    text += (text.empty() ? "" : "\n") + pattern;
  return text;
}

} // namespace

Tf_FilterLines::Tf_FilterLines(QWidget* _Owner) : TForm(_Owner) {
  SetName("f_FilterLines");
  SetCaption("Filter lines");
  SetBorderStyle(bsDialog);
  SetColor(clBtnFace);
  // The height grows with both memos, here 2 * 96 + 110 = 302. The tops below are built from
  // MemoHeight too, so changing that constant moves everything along.
  SetClientSize(DialogWidth, 2 * MemoHeight + 110);
  const auto label = [this](const char* _Name, const char* _Caption, int _Top) {
    auto* l = new TLabel(this);
    l->SetName(_Name);
    l->SetBounds(8, _Top, DialogWidth - 16, 15);
    l->SetCaption(_Caption);
    return l;
  };
  const auto memo = [this](const char* _Name, int _Top) {
    auto* m = new TMemo(this);
    m->SetName(_Name);
    m->SetBounds(8, _Top, DialogWidth - 16, MemoHeight);
    // Tab goes on to the next control: a pattern holds no TAB worth typing this way.
    m->setTabChangesFocus(true);
    return m;
  };
  l_Includes = label("l_Includes", "&Show the lines matching any of (one pattern a line; none: every line):", 8);
  mm_Includes = memo("mm_Includes", 26);
  // The first memo ends at 26 + 96 = 122, so this label starts at 126 and its memo at 144.
  l_Excludes = label("l_Excludes", "&Hide the lines matching any of:", 30 + MemoHeight);
  mm_Excludes = memo("mm_Excludes", 48 + MemoHeight);
  // Gives the labels' & letters a target: the memo below each one takes the focus.
  l_Includes->SetFocusControl(mm_Includes);
  l_Excludes->SetFocusControl(mm_Excludes);
  // This is 248, eight under the end of the second memo at 144 + 96 = 240; the boxes stand here
  // and the buttons 28 lower.
  const int below = 56 + 2 * MemoHeight;
  cx_Regex = new TCheckBox(this);
  cx_Regex->SetName("cx_Regex");
  cx_Regex->SetBounds(8, below, 180, 19);
  cx_Regex->SetCaption("Regular e&xpressions");
  cx_MatchCase = new TCheckBox(this);
  cx_MatchCase->SetName("cx_MatchCase");
  cx_MatchCase->SetBounds(200, below, 180, 19);
  cx_MatchCase->SetCaption("Match &case");
  b_Ok = new TButton(this);
  b_Ok->SetName("b_Ok");
  b_Ok->SetBounds(DialogWidth - 168, below + 28, 75, 25);
  b_Ok->SetCaption("OK");
  b_Ok->SetDefault(true);
  b_Ok->SetModalResult(mrOk);
  b_Cancel = new TButton(this);
  b_Cancel->SetName("b_Cancel");
  // Ends at 337 + 75 = 412, the same margin of 8 as the memos have on the right.
  b_Cancel->SetBounds(DialogWidth - 83, below + 28, 75, 25);
  b_Cancel->SetCaption("Cancel");
  b_Cancel->SetCancel(true);
  b_Cancel->SetModalResult(mrCancel);
  // Comes last, when all the controls with captions exist.
  TranslateComponent(this);
}

void Tf_FilterLines::SetData(const TFilterRequest& _Request) {
  mm_Includes->SetText(TextOf(_Request.Includes));
  mm_Excludes->SetText(TextOf(_Request.Excludes));
  cx_Regex->SetChecked(_Request.Regex);
  cx_MatchCase->SetChecked(_Request.MatchCase);
}

TFilterRequest Tf_FilterLines::Data() const {
  TFilterRequest request;
  // Blank lines are left out here, so a memo holding only empty lines gives an empty list, the
  // same as one never filled.
  request.Includes = PatternsOf(*mm_Includes);
  request.Excludes = PatternsOf(*mm_Excludes);
  request.Regex = cx_Regex->Checked();
  request.MatchCase = cx_MatchCase->Checked();
  return request;
}

bool ShowFilterLinesDialog(TForm* _Owner, TFilterRequest& _Request) {
  auto dialog = std::make_unique<Tf_FilterLines>(_Owner);
  // The frame is known only once the native window exists (see ShowGotoLineDialog).
  dialog->winId();
  CenterFormOnForm(dialog.get(), _Owner);
  // Shows the request as it stands, so the user goes on from the filter in use.
  dialog->SetData(_Request);
  if (dialog->ShowModal() != mrOk)
    return false;
  // Reached through OK only; after any other way of closing, `_Request` keeps its old patterns and
  // switches.
  _Request = dialog->Data();
  return true;
}
