// The colour rules dialog and the editor of one rule: a list of rules shown in their colours as
// the view will paint them, and a small palette for each colour.
#include "windows/w_ColourRules.h"

#include <algorithm>
#include <utility>

#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QTreeWidget>

#include "u_jxTranslator.h"
#include "u_jxVclUtils.h"
#include "windows/u_Settings.h"

using namespace gui;

namespace {

// The column numbers follow the order of the header labels set in the Tf_ColourRules constructor;
// change both together.
constexpr int NameColumn = 0;
constexpr int PatternColumn = 1;
constexpr int ColoursColumn = 2;
const char* const SampleText = "12:00:00 Sample line";
// Where a colour list keeps each item's colour; Default has none.
constexpr int ColourRole = Qt::UserRole + 1;

QColor QColorOf(TRgb _Colour) { return QColor(_Colour.Red, _Colour.Green, _Colour.Blue); }

// QColor gives each channel as 0 to 255, so the casts lose nothing; an alpha value is dropped.
TRgb RgbOf(const QColor& _Colour) {
  return {static_cast<uint8_t>(_Colour.red()), static_cast<uint8_t>(_Colour.green()),
          static_cast<uint8_t>(_Colour.blue())};
}

// The rule as a view on `_Palette` paints it: the colours made readable, the palette's where
// the rule gives none.
std::pair<QColor, QColor> ShownColours(const TColourRule& _Rule, const QPalette& _Palette) {
  // The view's own colours serve twice: they are what the rule's colours are made readable
  // against, and what stands in for a colour the rule lacks.
  const TRgb base = RgbOf(_Palette.color(QPalette::Base));
  const TRgb text = RgbOf(_Palette.color(QPalette::Text));
  // The rule goes alone through the function that prepares whole rule sets. front() needs the
  // result to hold that rule, so a change that lets it be dropped must handle an empty result
  // here.
  const TColourRule shown = ShownColourRules(TColourRules({_Rule}), false, base, text).Rules().front();
  return {QColorOf(shown.Foreground.value_or(text)), QColorOf(shown.Background.value_or(base))};
}

// Two squares, the text's colour and the background's, framed so that either shows on any base.
QIcon Swatch(const QColor& _Foreground, const QColor& _Background) {
  // A one pixel pen makes a rectangle of 13 cover 14 pixels, so the squares take columns 0 to 13
  // and 14 to 27 and fill the 28 exactly.
  QPixmap pixmap(28, 14);
  // A new pixmap's content is undefined until it is filled.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QColor(128, 128, 128));
  painter.setBrush(_Foreground);
  painter.drawRect(0, 0, 13, 13);
  painter.setBrush(_Background);
  painter.drawRect(14, 0, 13, 13);
  return QIcon(pixmap);
}

QIcon ColourSwatch(const QColor& _Colour) {
  QPixmap pixmap(14, 14);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setPen(QColor(128, 128, 128));
  // An invalid colour stands for "Default": no brush is set, so the box stays hollow with a
  // diagonal line through it.
  if (_Colour.isValid())
    painter.setBrush(_Colour);
  else
    painter.drawLine(0, 13, 13, 0); // none: the palette's own
  // Drawn last, so the frame lies over the ends of the diagonal.
  painter.drawRect(0, 0, 13, 13);
  return QIcon(pixmap);
}

std::string ColourName(TRgb _Colour) {
  // Two hex digits a channel with leading zeros: {0xC6, 0x28, 0x28} gives "#c62828" and {0, 0, 0}
  // gives "#000000".
  return QString::asprintf("#%02x%02x%02x", _Colour.Red, _Colour.Green, _Colour.Blue).toStdString();
}

// The pattern `foo` with both switches on shows as "foo  (regex, match case)", with one as "foo
// (regex)", and with none as plain "foo". The result is for display only; the rule keeps its
// switches as separate fields.
std::string PatternText(const TFindRequest& _Pattern) {
  std::string flags;
  if (_Pattern.Regex)
    flags = _("regex");
  if (_Pattern.MatchCase)
    flags += (flags.empty() ? "" : ", ") + _("match case");
  return flags.empty() ? _Pattern.Pattern : _Pattern.Pattern + "  (" + flags + ")";
}

// OK, the default, at `_Left` and Cancel beside it.
void AddOkCancel(TForm* _Form, int _Left, int _Top, TButton*& _Ok, TButton*& _Cancel) {
  // The buttons are handed back through the references, which the callers bind to their own
  // members. Each form must call this before anything that uses b_Ok, as CheckInput does.
  _Ok = new TButton(_Form);
  _Ok->SetName("b_Ok");
  _Ok->SetBounds(_Left, _Top, 75, 25);
  _Ok->SetCaption("OK");
  _Ok->SetDefault(true);
  _Ok->SetModalResult(mrOk);
  _Cancel = new TButton(_Form);
  _Cancel->SetName("b_Cancel");
  // Six units lie between the buttons. Both callers choose `_Left` so that Cancel ends 8 before
  // the right edge: 216 + 81 + 75 = 372 of 380, and 396 + 81 + 75 = 552 of 560.
  _Cancel->SetBounds(_Left + 81, _Top, 75, 25);
  _Cancel->SetCaption("Cancel");
  _Cancel->SetCancel(true);
  _Cancel->SetModalResult(mrCancel);
}

} // namespace

// The rule editor.

Tf_ColourRule::Tf_ColourRule(QWidget* _Owner) : TForm(_Owner) {
  SetName("f_ColourRule");
  SetCaption("Colour rule");
  SetBorderStyle(bsDialog);
  SetColor(clBtnFace);
  SetClientSize(380, 246);

  auto label = [this](const char* _Name, const char* _Caption, int _Top) {
    auto* l = new TLabel(this);
    l->SetName(_Name);
    l->SetBounds(8, _Top, 80, 13);
    l->SetCaption(_Caption);
    return l;
  };
  auto check = [this](const char* _Name, const char* _Caption, int _Left, int _Top) {
    auto* c = new TCheckBox(this);
    c->SetName(_Name);
    c->SetBounds(_Left, _Top, 140, 17);
    c->SetCaption(_Caption);
    // The handler suits the switches that change what the pattern means; Bold replaces it further
    // down.
    c->OnClick = [this](QObject*) { CheckInput(); };
    return c;
  };
  auto colours = [this](const char* _Name, int _Top) {
    auto* list = new TComboBox(this);
    list->SetName(_Name);
    list->SetStyle(csDropDownList);
    list->SetBounds(104, _Top, 160, 21);
    // "Default" is entry 0 and gets no ColourRole data; SelectColour relies on the place and
    // SelectedColour on the missing data.
    list->AddItem(_("Default"));
    list->setItemIcon(0, ColourSwatch(QColor()));
    // This is the rule editor's static list of colours, not the widget's palette(), which differs
    // only in its first letter.
    for (const auto& [name, colour] : Palette()) {
      const int index = list->AddItem(_(name));
      list->setItemIcon(index, ColourSwatch(QColorOf(colour)));
      // The colour itself is stored with the entry, so reading the choice back does not depend on
      // the translated name.
      list->setItemData(index, QColorOf(colour), ColourRole);
    }
    list->SetItemIndex(0);
    // Set after the first choice is made: ShowSample reads both lists, the Bold box and the sample
    // label, and those do not all exist yet while the lists are being built.
    list->OnChange = [this](QObject*) { ShowSample(); };
    return list;
  };

  l_Name = label("l_Name", "&Name", 10);
  ed_Name = new TEdit(this);
  ed_Name->SetName("ed_Name");
  ed_Name->SetBounds(104, 8, 250, 21);
  l_Name->SetFocusControl(ed_Name);

  l_Pattern = label("l_Pattern", "&Pattern", 38);
  ed_Pattern = new TEdit(this);
  ed_Pattern->SetName("ed_Pattern");
  ed_Pattern->SetBounds(104, 36, 250, 21);
  ed_Pattern->OnChange = [this](QObject*) { CheckInput(); };
  l_Pattern->SetFocusControl(ed_Pattern);
  cx_Regex = check("cx_Regex", "Regular e&xpression", 104, 64);
  cx_MatchCase = check("cx_MatchCase", "&Match case", 250, 64);

  l_Foreground = label("l_Foreground", "&Text colour", 94);
  cb_Foreground = colours("cb_Foreground", 92);
  l_Foreground->SetFocusControl(cb_Foreground);
  l_Background = label("l_Background", "&Background", 122);
  cb_Background = colours("cb_Background", 120);
  l_Background->SetFocusControl(cb_Background);
  cx_Bold = check("cx_Bold", "B&old", 104, 148);
  // Bold cannot make a pattern valid or invalid, so its click only redraws the sample.
  cx_Bold->OnClick = [this](QObject*) { ShowSample(); };

  l_Sample = new TLabel(this);
  l_Sample->SetName("l_Sample");
  // Without a fixed size the label could shrink to its text, and the coloured band with it.
  l_Sample->SetAutoSize(false);
  l_Sample->SetBounds(104, 174, 250, 21);
  // A label does not paint its Window colour by itself; without this the background chosen in
  // ShowSample would not show.
  l_Sample->setAutoFillBackground(true);
  l_Sample->SetCaption(SampleText);

  AddOkCancel(this, 216, 212, b_Ok, b_Cancel);

  TranslateComponent(this);
  // Needs b_Ok and the pattern edit, so it runs once all controls exist. The edit is still empty
  // here, and OK starts out disabled.
  CheckInput();
  ShowSample();
}

const std::vector<std::pair<const char*, TRgb>>& Tf_ColourRule::Palette() {
  // Built on the first call and kept for the whole run, so the reference stays valid. The names
  // are untranslated keys that the constructor passes through the translation. The first entry is
  // also the text colour of a newly added rule, so reordering changes that default.
  static const std::vector<std::pair<const char*, TRgb>> palette = {
      {"Red", {0xC6, 0x28, 0x28}},         {"Orange", {0xE6, 0x51, 0x00}},     {"Amber", {0xFF, 0xB3, 0x00}},
      {"Green", {0x2E, 0x7D, 0x32}},       {"Teal", {0x00, 0x89, 0x7B}},       {"Blue", {0x15, 0x65, 0xC0}},
      {"Purple", {0x6A, 0x1B, 0x9A}},      {"Grey", {0x75, 0x75, 0x75}},       {"Black", {0, 0, 0}},
      {"White", {0xFF, 0xFF, 0xFF}},       {"Light red", {0xFF, 0xCD, 0xD2}},  {"Light yellow", {0xFF, 0xF5, 0x9D}},
      {"Light green", {0xC8, 0xE6, 0xC9}}, {"Light blue", {0xBB, 0xDE, 0xFB}},
  };
  return palette;
}

void Tf_ColourRule::SelectColour(TComboBox* _List, std::optional<TRgb> _Colour) {
  if (!_Colour) {
    _List->SetItemIndex(0);
    return;
  }
  // The search is by colour and not by name. {0x12, 0x34, 0x56} is not in the palette and gets an
  // entry "#123456"; a later call with the same colour finds that entry and adds no second one.
  int index = _List->findData(QColorOf(*_Colour), ColourRole);
  if (index < 0) {
    index = _List->AddItem(ColourName(*_Colour));
    _List->setItemIcon(index, ColourSwatch(QColorOf(*_Colour)));
    _List->setItemData(index, QColorOf(*_Colour), ColourRole);
  }
  _List->SetItemIndex(index);
}

std::optional<TRgb> Tf_ColourRule::SelectedColour(const TComboBox* _List) {
  // An entry without a stored colour gives an invalid variant, which is how "Default" turns into
  // no colour.
  const QVariant data = _List->currentData(ColourRole);
  return data.isValid() ? std::optional<TRgb>(RgbOf(data.value<QColor>())) : std::nullopt;
}

void Tf_ColourRule::SetData(const TColourRule& _Rule) {
  ed_Name->SetText(_Rule.Name);
  ed_Pattern->SetText(_Rule.Pattern.Pattern);
  cx_Regex->SetChecked(_Rule.Pattern.Regex);
  cx_MatchCase->SetChecked(_Rule.Pattern.MatchCase);
  SelectColour(cb_Foreground, _Rule.Foreground);
  SelectColour(cb_Background, _Rule.Background);
  cx_Bold->SetChecked(_Rule.Bold);
  // The dialog has no control for this, so it is carried along; without it, editing a rule that is
  // off would turn it on.
  FEnabled = _Rule.Enabled;
  // Both run once more after every field is set, so the marks and the sample match the whole rule
  // and not a half-filled form.
  CheckInput();
  ShowSample();
}

TColourRule Tf_ColourRule::Data() const {
  // The values are matched by position, so their order has to follow the fields of TColourRule
  // and, inside the inner braces, those of its pattern.
  return {ed_Name->Text(),
          {ed_Pattern->Text(), cx_Regex->Checked(), cx_MatchCase->Checked()},
          SelectedColour(cb_Foreground),
          SelectedColour(cb_Background),
          cx_Bold->Checked(),
          FEnabled};
}

void Tf_ColourRule::CheckInput() {
  // An empty text means the pattern is accepted; otherwise it is the reason, shown at the edit, as
  // its marker and as the tooltip of OK.
  const std::string refusal = ColourRuleRefusal(Data().Pattern);
  // Created on the first check and reused by the later ones.
  if (!FInputValidator) {
    FInputValidator = CreateInputValidator(clWindow, clYellow);
    FInputValidator->SetShowMarkers(true);
  }
  // Drops the result of the check before, so an old reason does not stay beside a pattern that is
  // valid by now.
  FInputValidator->Clear();
  FInputValidator->CheckEdit(ed_Pattern)->SetValidMsg(refusal.empty(), refusal);
  FInputValidator->SetMarker(ed_Pattern, refusal);
  b_Ok->SetEnabled(refusal.empty());
  b_Ok->setToolTip(QStr(refusal));
}

void Tf_ColourRule::ShowSample() {
  TColourRule rule = Data();
  rule.Pattern = {"x", false, false}; // the sample shows the colours whatever the pattern
  const auto [foreground, background] = ShownColours(rule, palette());
  // A changed copy of the label's palette keeps the other roles; the font below is treated the
  // same way and keeps its size and family.
  QPalette colours = l_Sample->palette();
  colours.setColor(QPalette::WindowText, foreground);
  colours.setColor(QPalette::Window, background);
  l_Sample->setPalette(colours);
  QFont font = l_Sample->font();
  font.setBold(rule.Bold);
  l_Sample->setFont(font);
}

// The list of rules.

std::function<bool(QWidget* _Owner, TColourRule& _Rule)> Tf_ColourRules::EditRuleHook;

Tf_ColourRules::Tf_ColourRules(QWidget* _Owner) : TForm(_Owner) {
  SetName("f_ColourRules");
  SetCaption("Colour rules");
  SetBorderStyle(bsDialog);
  SetColor(clBtnFace);
  SetClientSize(560, 300);

  lv_Rules = new QTreeWidget(this);
  lv_Rules->setObjectName("lv_Rules");
  lv_Rules->setGeometry(8, 8, 440, 250);
  lv_Rules->setRootIsDecorated(false);
  lv_Rules->setUniformRowHeights(true);
  lv_Rules->setHeaderLabels({QStr(_("Name")), QStr(_("Pattern")), QStr(_("Colours"))});
  lv_Rules->header()->resizeSection(NameColumn, 130);
  lv_Rules->header()->resizeSection(PatternColumn, 170);
  // This signal also comes when code changes an item, not only when the user ticks a box; FShowing
  // tells the two apart.
  connect(lv_Rules, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* _Item) { lv_RulesItemChanged(_Item); });
  connect(lv_Rules, &QTreeWidget::currentItemChanged, this, [this] { UpdateButtons(); });
  // There is no button behind a double click, and b_EditClick ignores its sender, so null will do.
  connect(lv_Rules, &QTreeWidget::itemDoubleClicked, this, [this] { b_EditClick(nullptr); });

  auto button = [this](const char* _Name, const char* _Caption, int _Top) {
    auto* b = new TButton(this);
    b->SetName(_Name);
    b->SetBounds(456, _Top, 96, 25);
    b->SetCaption(_Caption);
    return b;
  };
  b_Add = button("b_Add", "&Add...", 8);
  b_Add->OnClick = [this](QObject* _Sender) { b_AddClick(_Sender); };
  b_Edit = button("b_Edit", "&Edit...", 38);
  b_Edit->OnClick = [this](QObject* _Sender) { b_EditClick(_Sender); };
  b_Remove = button("b_Remove", "&Remove", 68);
  b_Remove->OnClick = [this](QObject* _Sender) { b_RemoveClick(_Sender); };
  b_MoveUp = button("b_MoveUp", "Move &up", 108);
  b_MoveUp->OnClick = [this](QObject*) { Move(-1); };
  b_MoveDown = button("b_MoveDown", "Move &down", 138);
  b_MoveDown->OnClick = [this](QObject*) { Move(1); };

  cx_LevelColours = new TCheckBox(this);
  cx_LevelColours->SetName("cx_LevelColours");
  cx_LevelColours->SetBounds(8, 270, 380, 17);
  cx_LevelColours->SetCaption("Colour &log levels too (ERROR, WARN, DEBUG)");

  AddOkCancel(this, 396, 266, b_Ok, b_Cancel);

  TranslateComponent(this);
  // Nothing is listed yet, so the buttons that need a chosen rule start out disabled.
  UpdateButtons();
}

void Tf_ColourRules::SetData(const TColourRules& _Rules, bool _LevelColours) {
  FRules = _Rules.Rules();
  cx_LevelColours->SetChecked(_LevelColours);
  // The first rule is chosen, or none (-1) when the list is empty.
  ShowRules(FRules.empty() ? -1 : 0);
}

void Tf_ColourRules::ShowRules(int _Current) {
  // Items are created inside the tree, so each setter below can raise itemChanged. Unguarded,
  // setFlags would report an item not yet ticked, and lv_RulesItemChanged would write that into
  // FRules as "off" before rule.Enabled is read.
  FShowing = true;
  // Clearing loses the current item, which is why callers work out the index to choose and pass it
  // in.
  lv_Rules->clear();
  // Row i is FRules[i]; every handler uses the tree's index on the vector, so the list must not be
  // sorted or filtered on its own.
  for (const TColourRule& rule : FRules) {
    auto* item = new QTreeWidgetItem(lv_Rules);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(NameColumn, rule.Enabled ? Qt::Checked : Qt::Unchecked);
    item->setText(NameColumn, QStr(rule.Name));
    item->setText(PatternColumn, QStr(PatternText(rule.Pattern)));
    // The column can be too narrow for a long pattern; the tooltip holds all of it.
    item->setToolTip(PatternColumn, item->text(PatternColumn));
    // The list's own palette is used because its base is what these colours are seen against.
    const auto [foreground, background] = ShownColours(rule, lv_Rules->palette());
    item->setIcon(ColoursColumn, Swatch(foreground, background));
    item->setText(ColoursColumn, QStr(_("Sample")));
    item->setForeground(ColoursColumn, foreground);
    item->setBackground(ColoursColumn, background);
    QFont font = lv_Rules->font();
    font.setBold(rule.Bold);
    item->setFont(ColoursColumn, font);
  }
  // -1 falls through and chooses nothing, as after the last rule is removed.
  if (_Current >= 0 && _Current < lv_Rules->topLevelItemCount())
    lv_Rules->setCurrentItem(lv_Rules->topLevelItem(_Current));
  FShowing = false;
  // Called directly because the selection signal need not come, for example when the list is
  // filled without choosing a rule.
  UpdateButtons();
}

int Tf_ColourRules::Current() const {
  QTreeWidgetItem* item = lv_Rules->currentItem();
  return item != nullptr ? lv_Rules->indexOfTopLevelItem(item) : -1;
}

void Tf_ColourRules::UpdateButtons() {
  const int current = Current();
  const int count = static_cast<int>(FRules.size());
  b_Add->SetEnabled(FRules.size() < ColourRulesKept);
  b_Edit->SetEnabled(current >= 0);
  b_Remove->SetEnabled(current >= 0);
  b_MoveUp->SetEnabled(current > 0);
  // With three rules, index 2 can move up but not down (2 < 2 fails) and index 0 only down.
  // Without a chosen rule, -1 fails the first test.
  b_MoveDown->SetEnabled(current >= 0 && current < count - 1);
}

bool Tf_ColourRules::EditRule(TColourRule& _Rule) {
  // A hook that is set replaces the whole modal run, so no window is created.
  if (EditRuleHook)
    return EditRuleHook(this, _Rule);
  auto dialog = std::make_unique<Tf_ColourRule>(this);
  // Asking for the id creates the native window, so the frame's size is known when the form is
  // centred.
  dialog->winId();
  CenterFormOnForm(dialog.get(), this);
  dialog->SetData(_Rule);
  if (dialog->ShowModal() != mrOk)
    return false;
  // `_Rule` is written after OK only, so callers can drop their copy on false and have nothing to
  // undo.
  _Rule = dialog->Data();
  return true;
}

void Tf_ColourRules::b_AddClick(QObject*) {
  TColourRule rule;
  // The palette's first colour makes a new rule visible from the start; its other fields keep
  // their defaults until edited.
  rule.Foreground = Tf_ColourRule::Palette().front().second;
  if (!EditRule(rule))
    return;
  // A new rule goes after the one chosen, so that it can be placed where it belongs at once.
  const int at = Current() < 0 ? static_cast<int>(FRules.size()) : Current() + 1;
  // With three rules and index 1 chosen the new one goes to 2; with none chosen it goes to 3, the
  // end.
  FRules.insert(FRules.begin() + at, rule);
  ShowRules(at);
}

void Tf_ColourRules::b_EditClick(QObject*) {
  const int current = Current();
  if (current < 0)
    return;
  // A copy is edited, and the list takes it over only after OK.
  TColourRule rule = FRules[static_cast<size_t>(current)];
  if (!EditRule(rule))
    return;
  FRules[static_cast<size_t>(current)] = rule;
  ShowRules(current);
}

void Tf_ColourRules::b_RemoveClick(QObject*) {
  const int current = Current();
  if (current < 0)
    return;
  FRules.erase(FRules.begin() + current);
  // Choosing the same index lands on the rule that moved up: removing 1 of three keeps 1. Removing
  // the last, 2, gives min(2, 1) = 1, and removing the only one gives min(0, -1) = -1, none. The
  // size is made an int before 1 is taken off, since an unsigned 0 would wrap around.
  ShowRules(std::min(current, static_cast<int>(FRules.size()) - 1));
}

void Tf_ColourRules::Move(int _By) {
  const int current = Current();
  const int to = current + _By;
  // `current` needs its own test: with nothing chosen, a move down gives -1 + 1 = 0, which looks
  // like a valid target.
  if (current < 0 || to < 0 || to >= static_cast<int>(FRules.size()))
    return;
  std::swap(FRules[static_cast<size_t>(current)], FRules[static_cast<size_t>(to)]);
  // The selection goes along with the moved rule, so repeated clicks carry the same rule further.
  ShowRules(to);
}

void Tf_ColourRules::lv_RulesItemChanged(QTreeWidgetItem* _Item) {
  const int index = lv_Rules->indexOfTopLevelItem(_Item);
  // Changes made while ShowRules fills the list are no user input, and an item that is not at the
  // top level has no rule behind it.
  if (FShowing || index < 0)
    return;
  FRules[static_cast<size_t>(index)].Enabled = _Item->checkState(NameColumn) == Qt::Checked;
}

bool ShowColourRulesDialog(TForm* _Owner, TColourRules& _Rules, bool& _LevelColours) {
  auto dialog = std::make_unique<Tf_ColourRules>(_Owner);
  dialog->winId();
  CenterFormOnForm(dialog.get(), _Owner);
  // Copies the rules into the dialog, so the caller's stay untouched while the user edits.
  dialog->SetData(_Rules, _LevelColours);
  if (dialog->ShowModal() != mrOk)
    return false;
  // Both results are written together and only past the mrOk test, so any other way of closing
  // changes neither.
  _Rules = TColourRules(dialog->Rules());
  _LevelColours = dialog->LevelColours();
  return true;
}
