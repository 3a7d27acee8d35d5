// Menus: the main menu bar, popup menus and their items; an item runs its action or its OnClick,
// shows the caption and shortcut of its action, and may carry a shortcut of its own.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "gui/Actions.h"

namespace gui {

class TMenuItem : public QObject {
  Q_OBJECT

public:
  /// An item owned by `_Owner` (usually the form).
  explicit TMenuItem(QObject* _Owner);
  ~TMenuItem() override;

  std::string Name() const;
  void SetName(const std::string& _Name);
  /// "&" marks the accelerator letter; "-" makes the item a separator line.
  std::string Caption() const { return FCaption; }
  void SetCaption(const std::string& _Caption);
  /// The item's shortcut: its own one when set, else its action's.
  TShortCut ShortCut() const;
  /// A shortcut of the item itself; it runs the item from anywhere in the window of its menu bar.
  void SetShortCut(const TShortCut& _ShortCut);
  bool Enabled() const;
  void SetEnabled(bool _Enabled);

  /// A check mark before the caption; setting it makes the item show one place for it.
  bool Checked() const { return FQAction->isChecked(); }
  void SetChecked(bool _Checked);
  /// Radio items among the sub-items of one item form a group: they show a round mark, and
  /// checking one clears the others. Set it before the item is added.
  bool RadioItem() const { return FRadioItem; }
  void SetRadioItem(bool _RadioItem);
  /// Binding an action takes over its caption, shortcut and enabled state, now and when they change.
  TAction* Action() const { return FAction; }
  void SetAction(TAction* _Action);

  /// Appends a sub-item (the item becomes a submenu).
  void Add(TMenuItem* _Item);
  /// Takes every sub-item out, freeing those the item owns (made with it as their owner) once the
  /// event at hand is over.
  void Clear();
  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem* Items(int _Index) const { return FItems.at(static_cast<size_t>(_Index)); }

  /// Runs the bound action, or else OnClick; does nothing while disabled.
  void Click();
  TNotifyEvent OnClick;

  /// The Qt action its menu shows; its text holds the caption and, after a tab, the shortcut text.
  QAction* QtAction() const { return FQAction; }
  /// The submenu, or none before the first sub-item.
  QMenu* SubMenu() const { return FSubMenu.get(); }

private:
  void Update();
  QAction* FQAction; // Qt child of this
  std::unique_ptr<QMenu> FSubMenu;
  QPointer<TAction> FAction;
  QMetaObject::Connection FActionChanged;
  std::string FCaption;
  TShortCut FShortCut;
  bool FOwnShortCut = false;
  bool FEnabled = true;
  bool FRadioItem = false;
  std::vector<QPointer<TMenuItem>> FItems;
  QActionGroup* FRadioGroup = nullptr; // Qt child of this, made for the first radio sub-item
};

/// The menu bar of a form; give it to TForm::SetMenu.
class TMainMenu : public QMenuBar {
  Q_OBJECT

public:
  explicit TMainMenu(QWidget* _Owner);
  void Add(TMenuItem* _Item);
  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem* Items(int _Index) const { return FItems.at(static_cast<size_t>(_Index)); }

private:
  std::vector<QPointer<TMenuItem>> FItems;
};

/// A context menu; Menu() is the QMenu a control pops up.
class TPopupMenu : public QMenu {
  Q_OBJECT

public:
  explicit TPopupMenu(QWidget* _Owner);
  void Add(TMenuItem* _Item);
  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem* Items(int _Index) const { return FItems.at(static_cast<size_t>(_Index)); }
  /// Shows the menu at a screen point.
  void Popup(int _X, int _Y) { popup(QPoint(_X, _Y)); }
  QMenu* Menu() { return this; }

private:
  std::vector<QPointer<TMenuItem>> FItems;
};

} // namespace gui
