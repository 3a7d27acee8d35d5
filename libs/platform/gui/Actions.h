// Commands: actions with a category, a caption and a shortcut that works anywhere in the window
// of their list's owner, run through OnExecute; menu items bound to them show and run them.
#pragma once

#include <string>
#include <vector>

#include <QAction>
#include <QKeySequence>
#include <QObject>
#include <QPointer>

#include "gui/StdCtrls.h"

namespace gui {

using TShortCut = QKeySequence;
/// "Ctrl+C" as a shortcut; an empty or unknown text gives no shortcut.
TShortCut TextToShortCut(const std::string& _Text);
/// The portable text of a shortcut ("Ctrl+C"); empty for none.
std::string ShortCutToText(const TShortCut& _ShortCut);

class TAction;

class TActionList : public QObject {
  Q_OBJECT

public:
  /// The shortcuts of the list's actions work while any widget of `_Owner`'s window has the focus.
  explicit TActionList(QWidget* _Owner);
  QWidget* Owner() const { return FOwner; }
  int ActionCount() const;
  TAction* Actions(int _Index) const;

private:
  friend class TAction;
  QPointer<QWidget> FOwner;
  std::vector<QPointer<TAction>> FActions;
};

class TAction : public QObject {
  Q_OBJECT

public:
  /// An action of `_List`, owned by it.
  explicit TAction(TActionList* _List);

  std::string Name() const;
  void SetName(const std::string& _Name);
  std::string Category() const { return FCategory; }
  void SetCategory(const std::string& _Category) { FCategory = _Category; }
  /// "&" marks the accelerator letter of the menu items that show the action.
  std::string Caption() const;
  void SetCaption(const std::string& _Caption);
  TShortCut ShortCut() const { return FQAction->shortcut(); }
  void SetShortCut(const TShortCut& _ShortCut);
  bool Enabled() const { return FQAction->isEnabled(); }
  /// A disabled action neither runs from its shortcut nor from its menu items.
  void SetEnabled(bool _Enabled);

  /// Runs OnExecute; returns false (and runs nothing) while disabled or without a handler.
  /// Called from code, exceptions of the handler pass to the caller.
  bool Execute();
  TNotifyEvent OnExecute;

  /// The Qt action that holds the shortcut; its `changed` signal tells bound items to follow.
  QAction* QtAction() const { return FQAction; }

private:
  QAction* FQAction; // Qt child of this
  std::string FCategory;
};

} // namespace gui
