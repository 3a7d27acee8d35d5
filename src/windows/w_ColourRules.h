// The colour rules dialog: the user's rules in their order, each with its name, pattern, colours
// and whether it is on, added, edited, removed and moved; the switch of the log levels' own
// colours; and the dialog that edits one rule, which refuses a pattern that cannot match.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QColor>

#include "document/u_ColourRules.h"
#include "gui/Forms.h"
#include "gui/StdCtrls.h"
#include "u_jxInputValidator.h"

class QTreeWidget;
class QTreeWidgetItem;

/// Edits one rule. OK is enabled only while the pattern can match (not empty, and as an
/// expression one the find bar would search for); the pattern is marked with the reason otherwise.
class Tf_ColourRule : public gui::TForm {
  Q_OBJECT

public:
  explicit Tf_ColourRule(QWidget* _Owner);

  /// Shows `_Rule` (a colour not in the palette is added to its list) and checks its pattern.
  void SetData(const TColourRule& _Rule);
  /// The rule as edited; its Enabled as SetData gave it.
  TColourRule Data() const;

  // Components, owned by the dialog through Qt.
  gui::TLabel* l_Name;
  gui::TEdit* ed_Name;
  gui::TLabel* l_Pattern;
  gui::TEdit* ed_Pattern;
  gui::TCheckBox* cx_Regex;
  gui::TCheckBox* cx_MatchCase;
  gui::TLabel* l_Foreground;
  gui::TComboBox* cb_Foreground;
  gui::TLabel* l_Background;
  gui::TComboBox* cb_Background;
  gui::TCheckBox* cx_Bold;
  gui::TLabel* l_Sample;
  gui::TButton* b_Ok;
  gui::TButton* b_Cancel;

  /// The palette both colour lists offer, after "Default" (none): its names and colours.
  static const std::vector<std::pair<const char*, TRgb>>& Palette();
  /// Selects `_Colour` in `_List` (none: Default), adding it as #rrggbb when the palette lacks it.
  static void SelectColour(gui::TComboBox* _List, std::optional<TRgb> _Colour);
  static std::optional<TRgb> SelectedColour(const gui::TComboBox* _List);

private:
  void CheckInput();
  void ShowSample();

  std::shared_ptr<IjxInputValidator> FInputValidator;
  bool FEnabled = true;
};

/// The list of rules. Each change is made on the dialog's copy; ShowColourRulesDialog hands it
/// back on OK only.
class Tf_ColourRules : public gui::TForm {
  Q_OBJECT

public:
  explicit Tf_ColourRules(QWidget* _Owner);

  void SetData(const TColourRules& _Rules, bool _LevelColours);
  std::vector<TColourRule> Rules() const { return FRules; }
  bool LevelColours() const { return cx_LevelColours->Checked(); }

  /// The rule editor's run, which tests replace: true when `_Rule` was edited and OK chosen.
  static std::function<bool(QWidget* _Owner, TColourRule& _Rule)> EditRuleHook;

  // Components, owned by the dialog through Qt.
  QTreeWidget* lv_Rules;
  gui::TButton* b_Add;
  gui::TButton* b_Edit;
  gui::TButton* b_Remove;
  gui::TButton* b_MoveUp;
  gui::TButton* b_MoveDown;
  gui::TCheckBox* cx_LevelColours;
  gui::TButton* b_Ok;
  gui::TButton* b_Cancel;

private:
  void ShowRules(int _Current);
  int Current() const;
  bool EditRule(TColourRule& _Rule);
  void b_AddClick(QObject* _Sender);
  void b_EditClick(QObject* _Sender);
  void b_RemoveClick(QObject* _Sender);
  void Move(int _By);
  void lv_RulesItemChanged(QTreeWidgetItem* _Item);
  void UpdateButtons();

  std::vector<TColourRule> FRules;
  bool FShowing = false;
};

/// Runs the dialog over `_Owner` with `_Rules` and `_LevelColours`. True when the user chose OK;
/// both then hold what the dialog shows and are left unchanged otherwise.
bool ShowColourRulesDialog(gui::TForm* _Owner, TColourRules& _Rules, bool& _LevelColours);
