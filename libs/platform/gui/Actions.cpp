// Actions and action lists over QAction.
#include "gui/Actions.h"

#include "gui/Application.h"
#include "gui/Controls.h"

namespace gui {

// Wraps one QAction per action, so caption, shortcut and enabled state are kept in Qt's object and
// not in a second copy. A trigger from a shortcut or a menu item runs Execute inside CallHandler,
// while a direct call to Execute lets the handler's exceptions through. An action created with a
// list registers itself there and joins the list owner's widget, which gives its shortcut a window
// to work in.
TShortCut TextToShortCut(const std::string& _Text) { return QKeySequence(QStr(_Text), QKeySequence::PortableText); }

std::string ShortCutToText(const TShortCut& _ShortCut) {
  return StdStr(_ShortCut.toString(QKeySequence::PortableText));
}

TActionList::TActionList(QWidget* _Owner) : QObject(_Owner), FOwner(_Owner) {}

int TActionList::ActionCount() const { return static_cast<int>(FActions.size()); }

// A negative index turns huge in the cast, so at() throws std::out_of_range for it too.
TAction* TActionList::Actions(int _Index) const { return FActions.at(static_cast<size_t>(_Index)); }

TAction::TAction(TActionList* _List) : QObject(_List), FQAction(new QAction(this)) {
  FQAction->setShortcutContext(Qt::WindowShortcut);
  QObject::connect(FQAction, &QAction::triggered, this, [this] { CallHandler([this] { Execute(); }); });
  if (_List) {
    // The list keeps guarded pointers: an action deleted early leaves a null entry that
    // ActionCount still counts.
    _List->FActions.push_back(this);
    if (_List->Owner())
      _List->Owner()->addAction(FQAction);
  }
}

std::string TAction::Name() const { return StdStr(objectName()); }
void TAction::SetName(const std::string& _Name) { setObjectName(QStr(_Name)); }
std::string TAction::Caption() const { return StdStr(FQAction->text()); }
void TAction::SetCaption(const std::string& _Caption) { FQAction->setText(QStr(_Caption)); }
void TAction::SetShortCut(const TShortCut& _ShortCut) { FQAction->setShortcut(_ShortCut); }
void TAction::SetEnabled(bool _Enabled) { FQAction->setEnabled(_Enabled); }

bool TAction::Execute() {
  if (!Enabled() || !OnExecute)
    return false;
  OnExecute(this);
  return true;
}

} // namespace gui
