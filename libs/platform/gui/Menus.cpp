// Menu bar, popup menus and items over QMenuBar, QMenu and QAction.
#include "gui/Menus.h"

#include "gui/Application.h"
#include "gui/Controls.h"

namespace gui {

TMenuItem::TMenuItem(QObject* AOwner) : QObject(AOwner), FQAction(new QAction(this)) {
  FQAction->setShortcutContext(Qt::WindowShortcut);
  QObject::connect(FQAction, &QAction::triggered, this, [this] { CallHandler([this] { Click(); }); });
}

TMenuItem::~TMenuItem() = default;

std::string TMenuItem::Name() const { return StdStr(objectName()); }
void TMenuItem::SetName(const std::string& name) { setObjectName(QStr(name)); }

void TMenuItem::SetCaption(const std::string& caption) {
  FCaption = caption;
  Update();
}

TShortCut TMenuItem::ShortCut() const { return FOwnShortCut || !FAction ? FShortCut : FAction->ShortCut(); }

void TMenuItem::SetShortCut(const TShortCut& shortCut) {
  FShortCut = shortCut;
  FOwnShortCut = !FAction || shortCut != FAction->ShortCut();
  Update();
}

bool TMenuItem::Enabled() const { return FEnabled && (!FAction || FAction->Enabled()); }

void TMenuItem::SetEnabled(bool enabled) {
  FEnabled = enabled;
  Update();
}

void TMenuItem::SetAction(TAction* action) {
  QObject::disconnect(FActionChanged);
  FAction = action;
  FOwnShortCut = false;
  if (action) {
    FCaption = action->Caption();
    FActionChanged = QObject::connect(action->QtAction(), &QAction::changed, this, [this] {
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
  FQAction->setText(text);
  FQAction->setEnabled(Enabled());
  if (FSubMenu)
    FSubMenu->setTitle(QStr(FCaption));
}

void TMenuItem::Add(TMenuItem* item) {
  if (!FSubMenu) {
    FSubMenu = std::make_unique<QMenu>();
    FSubMenu->setTitle(QStr(FCaption));
    FQAction->setMenu(FSubMenu.get());
  }
  FSubMenu->addAction(item->QtAction());
  FItems.push_back(item);
}

void TMenuItem::Click() {
  if (!Enabled())
    return;
  if (FAction)
    FAction->Execute();
  else if (OnClick)
    OnClick(this);
}

TMainMenu::TMainMenu(QWidget* AOwner) : QMenuBar(AOwner) { hide(); }

void TMainMenu::Add(TMenuItem* item) {
  addAction(item->QtAction());
  FItems.push_back(item);
}

TPopupMenu::TPopupMenu(QWidget* AOwner) : QMenu(AOwner) {}

void TPopupMenu::Add(TMenuItem* item) {
  addAction(item->QtAction());
  FItems.push_back(item);
}

} // namespace gui
