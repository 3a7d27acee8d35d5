// The program's main window: text files in tabs, the menus and keys acting on the current one,
// the title bar and the status bar showing it.
#include "windows/w_Vandrel.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <system_error>
#include <utility>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QMouseEvent>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>

#include <unistd.h>

#include "gui/Application.h"
#include "rtl/Exceptions.h"
#include "rtl/Format.h"
#include "u_jxTranslator.h"
#include "windows/c_DocumentView.h"
#include "windows/u_RecentFilesMenu.h"
#include "windows/u_StatusPanels.h"
#include "windows/u_WindowPlace.h"
#include "windows/w_BMSearchTest.h"
#include "windows/w_ColourRules.h"
#include "windows/w_FilterLines.h"
#include "windows/w_FindBar.h"
#include "windows/w_MarksList.h"

using namespace gui;

namespace {

// Written as VCL dialog filters are: the text shown, a bar, then the pattern. The open and save
// dialogs both take it.
const char* const OpenFilter = "all files (*.*)|*.*";
// The columns of text a window opens with at least.
constexpr int TextColumns = 100;

// Makes an action belonging to `_List`. An empty `_ShortCut` is for actions whose keys are set
// elsewhere: on a menu item, as for act_FileOpen, or through QtAction() where one action takes
// several keys.
TAction* NewAction(TActionList* _List, const char* _Name, const char* _Category, const char* _Caption,
                   const char* _ShortCut, TNotifyEvent _OnExecute) {
  auto* action = new TAction(_List);
  action->SetName(_Name);
  action->SetCategory(_Category);
  action->SetCaption(_Caption);
  action->SetShortCut(TextToShortCut(_ShortCut));
  action->OnExecute = std::move(_OnExecute);
  return action;
}

// `_Action` may be null: NewMenu passes that for items that only carry a caption, and the encoding
// items get an OnClick of their own instead.
TMenuItem* NewMenuItem(QObject* _Owner, const char* _Name, TAction* _Action) {
  auto* item = new TMenuItem(_Owner);
  item->SetName(_Name);
  item->SetAction(_Action);
  return item;
}

// A new item of `_Menu` that runs `_Action`.
TMenuItem* AddMenuItem(QObject* _Owner, TMenuItem* _Menu, const char* _Name, TAction* _Action) {
  TMenuItem* item = NewMenuItem(_Owner, _Name, _Action);
  _Menu->Add(item);
  return item;
}

// A menu of the menu bar, or a submenu, with its caption.
TMenuItem* NewMenu(QObject* _Owner, const char* _Name, const char* _Caption) {
  TMenuItem* menu = NewMenuItem(_Owner, _Name, nullptr);
  menu->SetCaption(_Caption);
  return menu;
}

} // namespace

Tf_Vandrel::Tf_Vandrel(QWidget* _Owner) : Tf_Vandrel(std::string(), _Owner) {}

// An empty name must become an empty list, not a list holding one empty name: only an empty list
// leads the constructor below to the open dialog.
Tf_Vandrel::Tf_Vandrel(const std::string& _StartFile, QWidget* _Owner)
    : Tf_Vandrel(_StartFile.empty() ? std::vector<std::string>() : std::vector<std::string>{_StartFile}, TOpenOptions(),
                 false, _Owner) {}

// Files restored from the last run open first, then `_Files` after them. With a and b restored and
// c named, the tabs are a, b, c, and c ends up current because its OpenFiles runs last. The dialog
// comes up only when `_Files` is empty and the restore left the current tab without a text.
Tf_Vandrel::Tf_Vandrel(const std::vector<std::string>& _Files, const TOpenOptions& _Options, bool _Restore,
                       QWidget* _Owner)
    : TForm(_Owner) {
  CreateComponents();
  // Runs once CreateComponents has given the menus and actions their English captions, and before
  // any dialog can appear.
  TranslateComponent(this);
  // A file that cannot be opened leaves nothing open; the window opens all the same, so that the
  // user can choose another one.
  const auto report = [this](std::exception_ptr _Error) { ReportStartupError(_Error); };
  if (_Restore) {
    // A rotated log gone since is no fault of this run.
    std::vector<std::string> kept;
    // This overload of exists reports through `error` instead of throwing, so a path that cannot
    // be checked counts as gone and is passed over without a message.
    for (const std::string& file : FSettings->OpenFiles())
      if (std::error_code error; std::filesystem::exists(file, error))
        kept.push_back(file);
    OpenFiles(kept, TOpenOptions(), report);
  }
  if (!_Files.empty())
    OpenFiles(_Files, _Options, report);
  else if (!_Restore || !CurrentTab()->Text())
    try {
      // For a single file ChooseAndOpenFile lets the error through. It has to be caught here, as
      // an exception leaving the constructor would mean no window at all.
      ChooseAndOpenFile();
    } catch (...) {
      report(std::current_exception());
    }
}

Tf_Vandrel::~Tf_Vandrel() {
  // The tabs go while the window they tell of their changes is still whole; each shows what its
  // release could not write.
  while (TabCount() > 0) {
    // removeTab only takes the page out of the bar and does not delete it, so the pointer owns it
    // and deletes it at the end of each turn, after it has left. When the last one goes,
    // CurrentTab() is null, which the currentChanged handler and ShowTab both allow for.
    const std::unique_ptr<TDocumentTab> tab(Tab(0));
    tc_Documents->removeTab(0);
  }
}

// Qt sends a drop only to a widget that accepted the drag as it entered. Here it is enough that
// there are URLs; dropEvent sorts the local ones from the rest.
void Tf_Vandrel::dragEnterEvent(QDragEnterEvent* _Event) {
  if (_Event->mimeData()->hasUrls())
    _Event->acceptProposedAction();
}

void Tf_Vandrel::dropEvent(QDropEvent* _Event) {
  const QList<QUrl> urls = _Event->mimeData()->urls();
  if (urls.isEmpty())
    return;
  _Event->acceptProposedAction();
  std::vector<std::string> files;
  for (const QUrl& url : urls) {
    if (url.isLocalFile())
      files.push_back(url.toLocalFile().toStdString());
    else
      CallHandler([&] {
        // Thrown inside CallHandler so that the message is shown for this one URL and the loop
        // goes on to the next. Nothing may be thrown out of a Qt event handler.
        throw rtl::Exception(
            rtl::Format(_("Only local files can be shown: %s is not one."), {url.toDisplayString().toStdString()}));
      });
  }
  // With no local file among the URLs the list is empty, and OpenFiles then leaves the current tab
  // as it is.
  OpenFiles(files);
}

// --- Building -------------------------------------------------------------------------------------

void Tf_Vandrel::CreateComponents() {
  // The settings come first: the colour rules, the recent files menu, the wrap check and every new
  // tab read them.
  FSettings = std::make_unique<TSettings>();
  // No tab exists yet, so this only fills FShownRules, whose address NewTab hands to each view.
  ShowColourRules();
  SetName("f_Vandrel");
  SetCaption("Vandrel");
  SetColor(clBtnFace);
  setAcceptDrops(true);
  SetPosition(poDefaultPosOnly);
  // The order of these four matters. Menu items take the actions, NewTab takes pm_Grid from
  // CreateMenus, and CreateStatusBar ends by showing the current tab, which sets menu checks and
  // an action's state.
  CreateActions();
  CreateMenus();
  CreateTabs();
  CreateStatusBar();
  TheOpenDialog = new TOpenDialog(this);
  TheOpenDialog->setObjectName("TheOpenDialog");
  TheOpenDialog->SetMultiSelect(true);
  TheSaveDialog = new TSaveDialog(this);
  TheSaveDialog->setObjectName("TheSaveDialog");
  // Comes last because LeastWindowWidth measures the first tab's grid and font, so CreateTabs must
  // have run.
  RestoreWindowPlace(*this, LeastWindowWidth());
}

int Tf_Vandrel::LeastWindowWidth() const {
  // A hundred columns of text beside the widest line numbers, the scroll bar and the frame.
  const TjxVirtualStringGrid* grid = CurrentTab()->sg_Display;
  const QFont font = CurrentTab()->View().TextFont();
  // INT32_MAX has ten digits, which reserves room for the longest line number. If a "0" is 8
  // pixels wide, the text part alone comes to 100 * 8 = 800 pixels; the other widths are added to
  // that.
  return TextColumns * QFontMetrics(font).horizontalAdvance(QLatin1Char('0')) +
         TDocumentView::LineNumberColumnWidth(font, INT32_MAX) +
         grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * grid->frameWidth() + 2 * grid->GridLineWidth();
}

void Tf_Vandrel::closeEvent(QCloseEvent* _Event) {
  // A settings file that could not be read stays as it is, for the user to mend.
  if (!FSettings->LeavesFileAsItIs())
    SaveWindowPlace(*this);
  // The files are listed in the order of the tabs, drags included, so the next run can open them
  // in that order. Tabs fed from a pipe are left out, since their text is no file the user opened
  // and could be given again.
  std::vector<std::string> open;
  for (int i = 0; i < TabCount(); ++i)
    if (Tab(i)->Text() && !Tab(i)->Input())
      open.push_back(Tab(i)->Text()->Filename());
  FSettings->SetOpenFiles(open);
  // Writes the list just set. The tabs themselves are not released here but in the destructor,
  // where each can still save its file's state.
  SaveSettings();
  TForm::closeEvent(_Event);
}

void Tf_Vandrel::CreateActions() {
  TheActionList = new TActionList(this);
  TheActionList->setObjectName("TheActionList");
  TActionList* list = TheActionList;
  // Both helpers turn a method into an action's handler. `run` calls one of the window's; `onTab`
  // looks up CurrentTab() when the action runs, not now, so the actions can be made before any tab
  // exists and follow each change of tab.
  const auto run = [this](void (Tf_Vandrel::*_Handler)(QObject*)) {
    return [this, _Handler](QObject* _Sender) { (this->*_Handler)(_Sender); };
  };
  const auto onTab = [this](void (TDocumentTab::*_Command)()) {
    return [this, _Command](QObject*) { (CurrentTab()->*_Command)(); };
  };
  act_LineCopy = NewAction(list, "act_LineCopy", "Line", "Copy", "Ctrl+C", onTab(&TDocumentTab::CopySelection));
  act_FileOpen = NewAction(list, "act_FileOpen", "File", "Open ...", "", run(&Tf_Vandrel::act_FileOpenExecute));
  act_FileSaveAs = NewAction(list, "act_FileSaveAs", "File", "Save &as ...", "Ctrl+Shift+S",
                             run(&Tf_Vandrel::act_FileSaveAsExecute));
  // Off until ShowTab finds a current tab that is fed from a pipe.
  act_FileSaveAs->SetEnabled(false);
  act_FileClose = NewAction(list, "act_FileClose", "File", "&Close", "Ctrl+W",
                            [this](QObject*) { CloseTab(tc_Documents->currentIndex()); });
  act_FileExit = NewAction(list, "act_FileExit", "File", "E&xit", "", run(&Tf_Vandrel::act_FileExitExecute));
  act_LineGoto =
      NewAction(list, "act_LineGoto", "Line", "Goto ...", "Ctrl+G", [this](QObject*) { CurrentTab()->GoToLine(this); });
  act_LineFind = NewAction(list, "act_LineFind", "Line", "&Find", "Ctrl+F", run(&Tf_Vandrel::act_LineFindExecute));
  act_MarkToggle =
      NewAction(list, "act_MarkToggle", "Line", "&Mark line", "Ctrl+F2", onTab(&TDocumentTab::ToggleCurrentMark));
  act_MarkNext =
      NewAction(list, "act_MarkNext", "Line", "Ne&xt mark", "F2", [this](QObject*) { CurrentTab()->GoToMark(true); });
  act_MarkPrevious = NewAction(list, "act_MarkPrevious", "Line", "Pre&vious mark", "Shift+F2",
                               [this](QObject*) { CurrentTab()->GoToMark(false); });
  act_MarksCopy =
      NewAction(list, "act_MarksCopy", "Line", "Copy marked &lines", "", onTab(&TDocumentTab::CopyMarkedLines));
  act_MarksList =
      NewAction(list, "act_MarksList", "Line", "Marked lines ...", "", [this](QObject*) { ShowMarksList(); });
  act_ViewFollow = NewAction(list, "act_ViewFollow", "View", "&Follow end", "F",
                             [this](QObject*) { CurrentTab()->SetFollow(!CurrentTab()->Following()); });
  act_ViewFilter = NewAction(list, "act_ViewFilter", "View", "F&ilter lines ...", "Ctrl+Shift+L",
                             run(&Tf_Vandrel::act_ViewFilterExecute));
  act_ViewFiltered = NewAction(list, "act_ViewFiltered", "View", "Filtered &view", "Ctrl+L", [this](QObject* _Sender) {
    // Without a filter there is nothing to switch to, so the key opens the filter dialog first.
    // Once a filter is set it switches between the two views.
    if (!CurrentTab()->Filter().HasRequest())
      act_ViewFilterExecute(_Sender);
    else
      CurrentTab()->ShowFiltered(!CurrentTab()->ShowingFiltered());
  });
  act_ViewColourRules = NewAction(list, "act_ViewColourRules", "View", "&Colour rules ...", "",
                                  run(&Tf_Vandrel::act_ViewColourRulesExecute));
  act_ViewReload = NewAction(list, "act_ViewReload", "View", "&Reload", "F5", onTab(&TDocumentTab::LookAtText));
  // The setting, not the menu item's check, is the state that gets reversed; SetWrapLines then
  // brings the check, the tabs and the settings into line.
  act_ViewWrap = NewAction(list, "act_ViewWrap", "View", "&Wrap long lines", "W",
                           [this](QObject*) { SetWrapLines(!FSettings->WrapLines()); });
  const auto resize = [this](int _Steps) { return [this, _Steps](QObject*) { ChangeTextSize(_Steps); }; };
  act_ViewLarger = NewAction(list, "act_ViewLarger", "View", "&Larger text", "Ctrl++", resize(1));
  // Plus takes Shift on many keyboards, where the key under it is "=".
  act_ViewLarger->QtAction()->setShortcuts({TextToShortCut("Ctrl++"), TextToShortCut("Ctrl+=")});
  act_ViewSmaller = NewAction(list, "act_ViewSmaller", "View", "&Smaller text", "Ctrl+-", resize(-1));
  act_ViewNormal = NewAction(list, "act_ViewNormal", "View", "&Normal size", "Ctrl+0", resize(0));
  act_TabNext = NewAction(list, "act_TabNext", "Tab", "Next tab", "", [this](QObject*) { StepTab(1); });
  act_TabNext->QtAction()->setShortcuts({TextToShortCut("Ctrl+Tab"), TextToShortCut("Ctrl+PgDown")});
  act_TabPrevious = NewAction(list, "act_TabPrevious", "Tab", "Previous tab", "", [this](QObject*) { StepTab(-1); });
  // Shift turns Tab into Backtab before shortcuts are matched.
  act_TabPrevious->QtAction()->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                             TextToShortCut("Ctrl+Shift+Tab"), TextToShortCut("Ctrl+PgUp")});
  // Keys of actions in no menu work through the window.
  for (TAction* action : {act_TabNext, act_TabPrevious}) {
    action->QtAction()->setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only if its action belongs to some widget. Actions in a menu have one
    // already; these two get the window itself.
    addAction(action->QtAction());
  }
}

void Tf_Vandrel::CreateMenus() {
  TheMainMenu = new TMainMenu(this);
  TheMainMenu->setObjectName("TheMainMenu");
  mi_File = NewMenu(this, "mi_File", "&File");
  mi_Open = AddMenuItem(this, mi_File, "mi_Open", act_FileOpen);
  // act_FileOpen was made without a key, so Ctrl+O is set on the item.
  mi_Open->SetShortCut(TextToShortCut("Ctrl+O"));
  mi_Recent = NewMenu(this, "mi_Recent", "Recent &files");
  mi_File->Add(mi_Recent);
  // Needs mi_Recent to exist, and is called again after each file opened to fill it anew.
  ShowRecentFiles();
  mi_SaveAs = AddMenuItem(this, mi_File, "mi_SaveAs", act_FileSaveAs);
  mi_Close = AddMenuItem(this, mi_File, "mi_Close", act_FileClose);
  mi_Exit = AddMenuItem(this, mi_File, "mi_Exit", act_FileExit);
  Line1 = NewMenu(this, "Line1", "&Line");
  mi_LineCopy = AddMenuItem(this, Line1, "mi_LineCopy", act_LineCopy);
  mi_LineFind = AddMenuItem(this, Line1, "mi_LineFind", act_LineFind);
  mi_LineGoto = AddMenuItem(this, Line1, "mi_LineGoto", act_LineGoto);
  mi_LineSearch = NewMenu(this, "mi_LineSearch", "&Search file");
  mi_LineSearch->SetShortCut(TextToShortCut("Ctrl+Shift+F"));
  // This item has no action behind it, so its handler finds the current tab's find bar itself at
  // each click.
  mi_LineSearch->OnClick = [this](QObject*) { CurrentTab()->TheFindBar->Open(); };
  Line1->Add(mi_LineSearch);
  Line1->Add(NewMenu(this, "mi_MarksLine", "-"));
  // substr(4) drops "act_" from the action's name, so act_MarkNext gives the item mi_MarkNext. An
  // action added to this list must keep that prefix.
  for (TAction* action : {act_MarkToggle, act_MarkNext, act_MarkPrevious, act_MarksCopy, act_MarksList})
    AddMenuItem(this, Line1, ("mi_" + action->Name().substr(4)).c_str(), action);
  mi_View = NewMenu(this, "mi_View", "&View");
  mi_Encoding = NewMenu(this, "mi_Encoding", "&Encoding");
  mi_View->Add(mi_Encoding);
  // Runs one past the encodings because item 0 is Auto: item i stands for TextEncodings[i - 1].
  // ChooseEncoding and the check marks in ShowTab count the same way, so all three must change
  // together.
  for (size_t i = 0; i <= TextEncodings.size(); ++i) {
    TMenuItem* item = AddMenuItem(this, mi_Encoding, "mi_Encoding", nullptr);
    // AddMenuItem gave every item of this loop the same name; the number makes each one distinct.
    item->SetName("mi_Encoding" + std::to_string(i));
    item->SetCaption(i == 0 ? std::string("&Auto") : std::string(EncodingName(TextEncodings[i - 1])));
    item->SetRadioItem(true);
    // `i` is captured by value: each item keeps its own number after the loop is over.
    item->OnClick = [this, i](QObject*) { ChooseEncoding(i); };
    mi_Encodings.push_back(item);
  }
  mi_FollowEnd = AddMenuItem(this, mi_View, "mi_FollowEnd", act_ViewFollow);
  mi_FollowEnd->SetChecked(false);
  mi_Reload = AddMenuItem(this, mi_View, "mi_Reload", act_ViewReload);
  mi_Filter = AddMenuItem(this, mi_View, "mi_Filter", act_ViewFilter);
  mi_Filtered = AddMenuItem(this, mi_View, "mi_Filtered", act_ViewFiltered);
  mi_Filtered->SetChecked(false);
  mi_ColourRules = AddMenuItem(this, mi_View, "mi_ColourRules", act_ViewColourRules);
  mi_WrapLines = AddMenuItem(this, mi_View, "mi_WrapLines", act_ViewWrap);
  mi_WrapLines->SetChecked(FSettings->WrapLines());
  mi_ViewLarger = AddMenuItem(this, mi_View, "mi_ViewLarger", act_ViewLarger);
  mi_ViewSmaller = AddMenuItem(this, mi_View, "mi_ViewSmaller", act_ViewSmaller);
  mi_ViewNormal = AddMenuItem(this, mi_View, "mi_ViewNormal", act_ViewNormal);
  TheMainMenu->Add(mi_File);
  TheMainMenu->Add(Line1);
  TheMainMenu->Add(mi_View);
  SetMenu(TheMainMenu);

  // Made here although it is in no menu bar, because CreateTabs runs next and NewTab gives this
  // menu to every grid.
  pm_Grid = new TPopupMenu(this);
  pm_Grid->setObjectName("pm_Grid");
  mi_Copy = NewMenuItem(this, "mi_Copy", act_LineCopy);
  pm_Grid->Add(mi_Copy);
}

void Tf_Vandrel::CreateTabs() {
  tc_Documents = new QTabWidget(this);
  tc_Documents->setObjectName("tc_Documents");
  // A lone file looks as it did before tabs: the bar comes with the second.
  tc_Documents->setTabBarAutoHide(true);
  tc_Documents->setDocumentMode(true);
  tc_Documents->setMovable(true);
  tc_Documents->setTabsClosable(true);
  tc_Documents->setUsesScrollButtons(true);
  tc_Documents->tabBar()->setElideMode(Qt::ElideMiddle);
  // QTabWidget has no signal for a middle click on a tab, so eventFilter watches the bar's mouse
  // events.
  tc_Documents->tabBar()->installEventFilter(this);
  QObject::connect(tc_Documents, &QTabWidget::tabCloseRequested, this,
                   [this](int _Index) { CallHandler([&] { CloseTab(_Index); }); });
  QObject::connect(tc_Documents, &QTabWidget::currentChanged, this, [this](int) {
    // The last tab goes only with the window. The focus goes with the page (QTabWidget).
    if (TDocumentTab* tab = CurrentTab()) {
      ShowTab(tab);
      ShowMarks();
    }
  });
  // Adding the first page makes it current and so fires the signal connected above. ShowTab then
  // sets only the tab's title, as there is no status bar yet.
  NewTab();
  SetClientControl(tc_Documents);
  CurrentTab()->setFocus();
}

// The tab is added but not made current, except for the very first, which QTabWidget selects
// itself. OpenFile and OpenInput switch to it only after the file has opened, and DropNewTab
// depends on that to tell a new tab from a reused one.
TDocumentTab* Tf_Vandrel::NewTab() {
  TDocumentTabHost host;
  host.Changed = [this](TDocumentTab& _Tab) { ShowTab(&_Tab); };
  host.FindHistoryChanged = [this](TDocumentTab& _Tab) { ShareFindHistory(_Tab); };
  host.Releasing = [this](TDocumentTab& _Tab) { KeepFileState(_Tab); };
  host.MarksChanged = [this](TDocumentTab& _Tab) {
    // The list of marks follows the current tab only; marks changed in another are picked up when
    // that tab becomes current.
    if (&_Tab == CurrentTab())
      ShowMarks();
  };
  auto* tab = new TDocumentTab(tc_Documents, std::move(host));
  tab->sg_Display->SetPopupMenu(pm_Grid->Menu());
  tab->View().SetTextSizeSteps(FSettings->TextSizeSteps());
  tab->SetWrapped(FSettings->WrapLines());
  tab->TheFindBar->SetHistory(FSettings->FindHistory());
  // All views point to the one FShownRules. ShowColourRules assigns to it in place, and the
  // destructor deletes the tabs before the member goes, so the pointer holds for a tab's whole
  // life.
  tab->View().SetColourRules(&FShownRules);
  tc_Documents->addTab(tab, QString());
  // The page was added with an empty title, and this fills it in.
  ShowTab(tab);
  return tab;
}

void Tf_Vandrel::CreateStatusBar() {
  TheStatusBar = new TStatusBar(this);
  TheStatusBar->SetName("TheStatusBar");
  TheStatusBar->SetHeight(19);
  TheStatusBar->AddPanel(150);
  TheStatusBar->AddPanel(150);
  TheStatusBar->AddPanel(100);
  TheStatusBar->AddPanel(50);
  SetStatusBar(TheStatusBar);
  FitStatusPanels(*TheStatusBar);
  // The ShowTab calls made while the tabs were built stopped before the title bar and menus for
  // want of a status bar. This one does that part.
  ShowTab(CurrentTab());
}

bool Tf_Vandrel::eventFilter(QObject* _Watched, QEvent* _Event) {
  if (_Watched == tc_Documents->tabBar() && _Event->type() == QEvent::MouseButtonRelease) {
    const auto* mouse = static_cast<QMouseEvent*>(_Event);
    const int at = tc_Documents->tabBar()->tabAt(mouse->position().toPoint());
    // tabAt gives -1 beside the tabs. A middle release on a tab is used up here; everything else
    // goes on to the base class, so ordinary clicks and drags still work.
    if (mouse->button() == Qt::MiddleButton && at >= 0) {
      CallHandler([&] { CloseTab(at); });
      return true;
    }
  }
  return TForm::eventFilter(_Watched, _Event);
}

// --- Tabs -----------------------------------------------------------------------------------------

TDocumentTab* Tf_Vandrel::CurrentTab() const { return static_cast<TDocumentTab*>(tc_Documents->currentWidget()); }

int Tf_Vandrel::TabCount() const { return tc_Documents->count(); }

// The cast holds because NewTab is the only place that adds pages. An index outside the bar gives
// null, so callers keep within TabCount().
TDocumentTab* Tf_Vandrel::Tab(int _Index) const { return static_cast<TDocumentTab*>(tc_Documents->widget(_Index)); }

TDocumentTab* Tf_Vandrel::TabShowing(const std::string& _Filename) const {
  for (int i = 0; i < TabCount(); ++i) {
    const TOpenedText* text = Tab(i)->Text();
    std::error_code error;
    // Compares the files themselves, not their names, so a link or a relative path finds the same
    // tab. If either name cannot be looked up the result is false rather than an exception, and
    // the file counts as not shown.
    if (text && std::filesystem::equivalent(text->Filename(), _Filename, error))
      return Tab(i);
  }
  return nullptr;
}

void Tf_Vandrel::OpenFile(const std::string& _Filename, const TOpenOptions& _Options) {
  // A file already shown is only brought to the front: `_Options` are not applied to it, and the
  // recent files stay as they are.
  if (TDocumentTab* shown = TabShowing(_Filename)) {
    tc_Documents->setCurrentWidget(shown);
    return;
  }
  TDocumentTab* tab = TabToOpenIn();
  try {
    tab->OpenFile(_Filename);
  } catch (...) {
    // A tab made for this file goes again, while an empty one that was reused stays. The error
    // travels on to the caller, which decides how to report it.
    DropNewTab(tab);
    throw;
  }
  tc_Documents->setCurrentWidget(tab);
  TOpenOptions kept;
  // What KeepFileState stored for this file when it was last let go. Marks are set straight on the
  // tab; line, following and encoding are merged with what the caller asked for.
  if (const std::optional<TFileSettings> file = FSettings->File(_Filename)) {
    kept.Line = file->Line;
    kept.Follow = file->Follow;
    kept.Encoding = file->Encoding;
    tab->SetMarks(TMarks(file->Marks));
  }
  tab->ShowAsAsked(WithKept(_Options, kept));
  // Reached only when the file has opened, so a name that fails never enters the recent files.
  FSettings->AddRecentFile(_Filename);
  ShowRecentFiles();
  SaveSettings();
}

void Tf_Vandrel::ShowRecentFiles() {
  FillRecentFilesMenu(
      *mi_Recent, FSettings->RecentFiles(), [this](const std::string& _File) { OpenFile(_File); },
      [this] {
        FSettings->ClearRecentFiles();
        SaveSettings();
        ShowRecentFiles();
      });
}

void Tf_Vandrel::act_ViewFilterExecute(QObject*) {
  TDocumentTab* tab = CurrentTab();
  if (!tab->Text())
    return;
  // The dialog edits a copy, so cancelling it leaves the tab's filter untouched.
  TFilterRequest request = tab->Filter().Request();
  if (ShowFilterLinesDialog(this, request))
    tab->SetFilter(request);
}

void Tf_Vandrel::act_ViewColourRulesExecute(QObject*) {
  // Copies again: a cancel returns before either reaches the settings. After an OK the settings
  // are stored first, because ShowColourRules reads the rules back from them.
  TColourRules rules = FSettings->ColourRules();
  bool levels = FSettings->LevelColours();
  if (!ShowColourRulesDialog(this, rules, levels))
    return;
  FSettings->SetColourRules(rules);
  FSettings->SetLevelColours(levels);
  SaveSettings();
  ShowColourRules();
}

void Tf_Vandrel::ShowColourRules() {
  const auto rgb = [](const QColor& _Colour) {
    return TRgb{static_cast<uint8_t>(_Colour.red()), static_cast<uint8_t>(_Colour.green()),
                static_cast<uint8_t>(_Colour.blue())};
  };
  // The lines' own colours: the rules are made to read on them, in a dark palette too.
  const QPalette colours = palette();
  FShownRules = ShownColourRules(FSettings->ColourRules(), FSettings->LevelColours(),
                                 rgb(colours.color(QPalette::Base)), rgb(colours.color(QPalette::Text)));
  // The views already point to FShownRules, so repainting is all they need. tc_Documents is still
  // null on the first call, from CreateComponents.
  for (int i = 0; tc_Documents && i < TabCount(); ++i)
    Tab(i)->sg_Display->Invalidate();
}

void Tf_Vandrel::ShowMarksList() {
  if (!FMarksList) {
    FMarksList = new Tf_MarksList(this);
    // The list is made once and serves every tab, so its three handlers look up the current tab at
    // each call instead of keeping one.
    FMarksList->OnLineText = [this](int32_t _Line) {
      std::string text;
      if (TOpenedText* shown = CurrentTab()->Text())
        shown->ReadViewLine(_Line, TCustomjxVirtualStringGrid::DrawnPrefixBytes(gui::taLeftJustify), text);
      return text;
    };
    FMarksList->OnGo = [this](int32_t _Line) { CurrentTab()->ShowLine(int64_t(_Line) + 1); };
    FMarksList->OnRemove = [this](int32_t _Line) { CurrentTab()->ToggleMark(_Line); };
  }
  // FMarksList is set by now, so this fills the list before it appears.
  ShowMarks();
  FMarksList->Show();
}

void Tf_Vandrel::ShowMarks() {
  if (FMarksList)
    FMarksList->SetLines(CurrentTab()->Marks().Lines());
}

// Runs as a tab lets its file go, while the text is still there: `text` is used without a test, so
// it must not be called for a tab without a file.
void Tf_Vandrel::KeepFileState(TDocumentTab& _Tab) {
  const TOpenedText* text = _Tab.Text();
  TFileSettings file;
  file.Line = _Tab.CurrentLine();
  file.Follow = _Tab.Following();
  file.Marks = _Tab.Marks().Lines();
  // Only an encoding the user chose is kept. One that was detected is left out, so that it is
  // found afresh at the next opening.
  if (text->EncodingChosen())
    file.Encoding = text->Encoding();
  FSettings->SetFile(text->Filename(), file);
  SaveSettings();
}

void Tf_Vandrel::SaveSettings() {
  FSettings->Save();
  // Shows a problem met while saving, since ShowTab passes FSettings->Problem() to the status bar.
  // While the destructor empties the bar CurrentTab() can be null, and ShowTab then returns at
  // once.
  ShowTab(CurrentTab());
}

// Goes the same way as OpenFile but leaves out the recent files and the kept state, which belong
// to files with a name.
void Tf_Vandrel::OpenInput(int _Fd) {
  TDocumentTab* tab = TabToOpenIn();
  try {
    tab->OpenInput(std::make_unique<TInputSpool>(_Fd));
  } catch (...) {
    DropNewTab(tab);
    throw;
  }
  tc_Documents->setCurrentWidget(tab);
}

TDocumentTab* Tf_Vandrel::TabToOpenIn() { return CurrentTab()->Text() ? NewTab() : CurrentTab(); }

// Works only while the new tab has not been made current. If `_Tab` is current it was there
// before, empty, and stays for the next file.
void Tf_Vandrel::DropNewTab(TDocumentTab* _Tab) {
  if (_Tab != CurrentTab())
    CloseTab(tc_Documents->indexOf(_Tab));
}

void Tf_Vandrel::OpenFiles(const std::vector<std::string>& _Filenames, const TOpenOptions& _Options,
                           const std::function<void(std::exception_ptr)>& _Report) {
  // The first file is the one to read first, as less shows it; the others wait in their tabs.
  TDocumentTab* first = nullptr;
  for (const std::string& filename : _Filenames) {
    try {
      if (filename == "-")
        OpenInput(STDIN_FILENO);
      else
        OpenFile(filename, _Options);
    } catch (...) {
      // The error is held in a pointer so that it can go either to `_Report` or, thrown again
      // inside CallHandler, to the application's box. In both cases the loop carries on with the
      // next file.
      const std::exception_ptr error = std::current_exception();
      if (_Report)
        _Report(error);
      else
        CallHandler([&] { std::rethrow_exception(error); });
    }
    if (!first && CurrentTab()->Text())
      first = CurrentTab();
  }
  // Each file opened made its own tab current. In a window without a file, a, b and c leave c in
  // front after the loop, and this goes back to a.
  if (first)
    tc_Documents->setCurrentWidget(first);
}

void Tf_Vandrel::CloseTab(int _Index) {
  // Also takes in the -1 that indexOf and currentIndex give for no tab.
  if (_Index < 0 || _Index >= TabCount())
    return;
  // The last tab gives up its file but stays, which keeps CurrentTab() non-null for all the
  // commands that use it unchecked.
  if (TabCount() == 1) {
    Tab(_Index)->CloseFileShowingFault();
    return;
  }
  // The tab's release boxes what it could not write; it tells the window nothing any more.
  const std::unique_ptr<TDocumentTab> tab(Tab(_Index));
  tc_Documents->removeTab(_Index);
}

void Tf_Vandrel::ShareFindHistory(TDocumentTab& _Tab) {
  const std::vector<std::string> history = _Tab.TheFindBar->History();
  // The tab that reported the change has the new history already, so only the others are given it.
  for (int i = 0; i < TabCount(); ++i)
    if (Tab(i) != &_Tab)
      Tab(i)->TheFindBar->SetHistory(history);
  FSettings->SetFindHistory(history);
  SaveSettings();
}

void Tf_Vandrel::StepTab(int _Step) {
  const int count = TabCount();
  // Adding `count` keeps the sum from going negative. Of three tabs, a step of -1 from tab 0 gives
  // (0 - 1 + 3) % 3 = 2, and a step of 1 from tab 2 gives 6 % 3 = 0.
  tc_Documents->setCurrentIndex((tc_Documents->currentIndex() + _Step + count) % count);
}

void Tf_Vandrel::ShowTab(TDocumentTab* _Tab) {
  const int at = tc_Documents->indexOf(_Tab);
  if (at < 0)
    return;
  const TOpenedText* text = _Tab->Text();
  const QString title = QString::fromStdString(text ? _Tab->Title() : std::string(_("(no file)")));
  if (tc_Documents->tabText(at) != title) {
    tc_Documents->setTabText(at, title);
    tc_Documents->setTabToolTip(at, text ? QString::fromStdString(text->Filename()) : QString());
  }
  // A tab in the background gets its title and no more. The test for the status bar covers the
  // calls made while the window is being built.
  if (_Tab != CurrentTab() || !TheStatusBar)
    return;
  SetCaption(text ? _Tab->Title() + " - Vandrel" : std::string("Vandrel"));
  act_FileSaveAs->SetEnabled(_Tab->Input() != nullptr);
  ShowTabStatus(*TheStatusBar, *_Tab, FSettings->Problem());
  mi_FollowEnd->SetChecked(_Tab->Following());
  mi_Filtered->SetChecked(_Tab->ShowingFiltered());
  // With no file, or an encoding that was detected, Auto is checked. If the user chose
  // TextEncodings[1], item 2 is checked and Auto is not.
  const bool chosen = text && text->EncodingChosen();
  for (size_t i = 0; i < mi_Encodings.size(); ++i)
    mi_Encodings[i]->SetChecked(i == 0 ? !chosen : chosen && TextEncodings[i - 1] == text->Encoding());
}

// --- Commands -------------------------------------------------------------------------------------

void Tf_Vandrel::act_FileOpenExecute(QObject*) { ChooseAndOpenFile(); }

void Tf_Vandrel::act_FileExitExecute(QObject*) { Close(); }

void Tf_Vandrel::act_FileSaveAsExecute(QObject*) {
  TDocumentTab* tab = CurrentTab();
  // Only text from a pipe can be kept under a name; a tab showing a file has no input to keep.
  if (!tab->Input())
    return;
  TheSaveDialog->SetFilter(OpenFilter);
  if (TheSaveDialog->Execute())
    tab->KeepInput(TheSaveDialog->FileName());
}

void Tf_Vandrel::act_LineFindExecute(QObject*) { ShowBMSearchTest(this, "while"); }

void Tf_Vandrel::ChooseEncoding(size_t _Item) {
  // An empty optional stands for Auto. Item 3 gives TextEncodings[2], as the menu was built.
  CurrentTab()->ChooseEncoding(_Item == 0 ? std::nullopt : std::optional<TTextEncoding>(TextEncodings[_Item - 1]));
}

void Tf_Vandrel::ChangeTextSize(int _Steps) {
  CurrentTab()->View().ChangeTextSize(_Steps);
  // The current view works out the new size, and the result is read back rather than computed
  // here. All tabs and the settings then take the same number, even if another tab stood at a
  // different size.
  const int steps = CurrentTab()->View().TextSizeSteps();
  for (int i = 0; i < TabCount(); ++i)
    Tab(i)->View().SetTextSizeSteps(steps);
  FSettings->SetTextSizeSteps(steps);
  SaveSettings();
}

void Tf_Vandrel::SetWrapLines(bool _Wrap) {
  for (int i = 0; i < TabCount(); ++i)
    Tab(i)->SetWrapped(_Wrap);
  mi_WrapLines->SetChecked(_Wrap);
  FSettings->SetWrapLines(_Wrap);
  SaveSettings();
}

void Tf_Vandrel::ChooseAndOpenFile() {
  TheOpenDialog->SetFilter(OpenFilter);
  if (!TheOpenDialog->Execute())
    return;
  const std::vector<std::string> files = TheOpenDialog->Files();
  // A lone file's error ends the command, as it always did; of several, each is told and the
  // others open.
  if (files.size() == 1)
    OpenFile(files.front());
  else
    OpenFiles(files);
}

void Tf_Vandrel::changeEvent(QEvent* _Event) {
  TForm::changeEvent(_Event);
  // Palette changes can arrive before the settings are made, hence the test. The shown rules
  // depend on the base and text colours, so they are worked out again.
  if (_Event->type() == QEvent::PaletteChange && FSettings)
    ShowColourRules();
  // Both the tabs and the status bar must exist, as a font change may come while the window is
  // still being built.
  if (_Event->type() == QEvent::FontChange && tc_Documents && TheStatusBar) {
    for (int i = 0; i < TabCount(); ++i)
      Tab(i)->View().ApplyTextSize();
    FitStatusPanels(*TheStatusBar);
  }
}

void Tf_Vandrel::ReportStartupError(std::exception_ptr _Error) {
  // Written before the box is shown, so a terminal has the message even while the box waits for an
  // answer.
  std::cerr << "Vandrel: " << ExceptionText(_Error) << '\n';
  CallHandler([&] { std::rethrow_exception(_Error); });
}
