// Actions and action lists over QAction.
#include "gui/Actions.h"

#include "gui/Application.h"
#include "gui/Controls.h"

namespace gui {

TShortCut TextToShortCut(const std::string& text) { return QKeySequence(QStr(text), QKeySequence::PortableText); }

std::string ShortCutToText(const TShortCut& shortCut) { return StdStr(shortCut.toString(QKeySequence::PortableText)); }

TActionList::TActionList(QWidget* AOwner) : QObject(AOwner), FOwner(AOwner) {}

int TActionList::ActionCount() const { return static_cast<int>(FActions.size()); }

TAction* TActionList::Actions(int index) const { return FActions.at(static_cast<size_t>(index)); }

TAction::TAction(TActionList* AList) : QObject(AList), FQAction(new QAction(this)) {
  FQAction->setShortcutContext(Qt::WindowShortcut);
  QObject::connect(FQAction, &QAction::triggered, this, [this] { CallHandler([this] { Execute(); }); });
  if (AList) {
    AList->FActions.push_back(this);
    if (AList->Owner())
      AList->Owner()->addAction(FQAction);
  }
}

std::string TAction::Name() const { return StdStr(objectName()); }
void TAction::SetName(const std::string& name) { setObjectName(QStr(name)); }
std::string TAction::Caption() const { return StdStr(FQAction->text()); }
void TAction::SetCaption(const std::string& caption) { FQAction->setText(QStr(caption)); }
void TAction::SetShortCut(const TShortCut& shortCut) { FQAction->setShortcut(shortCut); }
void TAction::SetEnabled(bool enabled) { FQAction->setEnabled(enabled); }

bool TAction::Execute() {
  if (!Enabled() || !OnExecute)
    return false;
  OnExecute(this);
  return true;
}

} // namespace gui
