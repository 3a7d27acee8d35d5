// Menu bar, popup menus and items over QMenuBar, QMenu and QAction.
#include "gui/Menus.h"

#include "gui/Application.h"
#include "gui/Controls.h"

namespace gui {

// Builds menus from items that each own one QAction, which a menu bar, popup or submenu then
// shows. The caption, shortcut and enabled setters store their value and call Update, which writes
// the combined state to Qt. A linked TAction supplies the caption and shortcut, and its changed
// signal runs the same refresh. A click returns through triggered to Click, which runs the linked
// action or else OnClick.
TMenuItem::TMenuItem(QObject* _Owner) : QObject(_Owner), FQAction(new QAction(this)) {
  FQAction->setShortcutContext(Qt::WindowShortcut);
  QObject::connect(FQAction, &QAction::triggered, this, [this] { CallHandler([this] { Click(); }); });
}

TMenuItem::~TMenuItem() = default;

std::string TMenuItem::Name() const { return StdStr(objectName()); }
void TMenuItem::SetName(const std::string& _Name) { setObjectName(QStr(_Name)); }

void TMenuItem::SetCaption(const std::string& _Caption) {
  FCaption = _Caption;
  Update();
}

TShortCut TMenuItem::ShortCut() const { return FOwnShortCut || !FAction ? FShortCut : FAction->ShortCut(); }

void TMenuItem::SetShortCut(const TShortCut& _ShortCut) {
  FShortCut = _ShortCut;
  // A shortcut equal to the action's is not the item's own, so the item keeps following later
  // changes of the action; a different one is registered on the item by Update.
  FOwnShortCut = !FAction || _ShortCut != FAction->ShortCut();
  Update();
}

bool TMenuItem::Enabled() const { return FEnabled && (!FAction || FAction->Enabled()); }

void TMenuItem::SetEnabled(bool _Enabled) {
  FEnabled = _Enabled;
  Update();
}

void TMenuItem::SetAction(TAction* _Action) {
  // Without this, each relink would leave the former action's signal still refreshing the item.
  QObject::disconnect(FActionChanged);
  FAction = _Action;
  FOwnShortCut = false;
  if (_Action) {
    FCaption = _Action->Caption();
    FActionChanged = QObject::connect(_Action->QtAction(), &QAction::changed, this, [this] {
      if (FAction)
        FCaption = FAction->Caption();
      Update();
    });
  }
  Update();
}

void TMenuItem::Update() {
  QString text = QStr(FCaption);
  TShortCut shortCut = ShortCut();
  if (FAction && !FOwnShortCut) {
    // The action's own Qt action already answers the key; a second registration would make it
    // ambiguous, so the item only shows the key text.
    FQAction->setShortcut(QKeySequence());
    if (!shortCut.isEmpty())
      text += u'\t' + shortCut.toString(QKeySequence::NativeText);
  } else {
    FQAction->setShortcut(shortCut);
  }
  // A separator with a text is a section title to some styles.
  FQAction->setSeparator(FCaption == "-");
  FQAction->setText(FCaption == "-" ? QString() : text);
  FQAction->setEnabled(Enabled());
  if (FSubMenu)
    FSubMenu->setTitle(QStr(FCaption));
}

void TMenuItem::SetChecked(bool _Checked) {
  FQAction->setCheckable(true);
  FQAction->setChecked(_Checked);
}

void TMenuItem::SetRadioItem(bool _RadioItem) {
  FRadioItem = _RadioItem;
  // Clearing the radio flag leaves the item checkable, so a check mark already set is kept.
  FQAction->setCheckable(_RadioItem || FQAction->isCheckable());
}

void TMenuItem::Add(TMenuItem* _Item) {
  if (!FSubMenu) {
    FSubMenu = std::make_unique<QMenu>();
    FSubMenu->setTitle(QStr(FCaption));
    FQAction->setMenu(FSubMenu.get());
  }
  // The flag is read only here, so it must be set before the item is added. Radio items of one
  // parent share a group, where checking one unchecks the others.
  if (_Item->RadioItem()) {
    if (!FRadioGroup)
      FRadioGroup = new QActionGroup(this);
    FRadioGroup->addAction(_Item->QtAction());
  }
  FSubMenu->addAction(_Item->QtAction());
  FItems.push_back(_Item);
}

void TMenuItem::Clear() {
  std::vector<QPointer<TMenuItem>> items;
  items.swap(FItems);
  for (const QPointer<TMenuItem>& item : items) {
    // An item destroyed elsewhere reads as null here.
    if (!item)
      continue;
    if (FSubMenu)
      FSubMenu->removeAction(item->QtAction());
    if (FRadioGroup)
      FRadioGroup->removeAction(item->QtAction());
    // Later: the item may be the one whose click asked for this.
    if (item->parent() == this)
      item->deleteLater();
  }
}

void TMenuItem::Click() {
  // Click can also be called directly, without Qt's own check for a disabled action.
  if (!Enabled())
    return;
  if (FAction)
    FAction->Execute();
  else if (OnClick)
    OnClick(this);
}

TMainMenu::TMainMenu(QWidget* _Owner) : QMenuBar(_Owner) { hide(); }

void TMainMenu::Add(TMenuItem* _Item) {
  addAction(_Item->QtAction());
  FItems.push_back(_Item);
}

TPopupMenu::TPopupMenu(QWidget* _Owner) : QMenu(_Owner) {}

void TPopupMenu::Add(TMenuItem* _Item) {
  addAction(_Item->QtAction());
  FItems.push_back(_Item);
}

} // namespace gui
