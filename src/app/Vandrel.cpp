// The program block: the command line, the units' start-up in their order, then the application
// with the main window, which shows the file named or asks for one before it first appears.
#include <algorithm>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include "app/u_CommandLine.h"
#include "document/u_InputSpool.h"
#include "gui/Application.h"
#include "gui/Dialogs.h"
#include "rtl/Locale.h"
#include "u_jxConvertUtils.h"
#include "u_jxFile.h"
#include "windows/u_QuitSignals.h"
#include "windows/w_Vandrel.h"

namespace {

void InitUnits() {
  rtl::InitFormatSettings();
  InitJxConvertUtilsUnit();
  InitJxFileUnit();
}

// A menu text as the user reads it: without the underlined letter's mark, the dots of an item
// that asks before it acts, and the shortcut shown beside it.
std::string ReadMenuText(const QString& _Text) {
  const std::string raw = _Text.section('\t', 0, 0).toStdString();
  std::string text;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '&' && i + 1 < raw.size())
      ++i;
    text += raw[i];
  }
  while (!text.empty() && (text.back() == '.' || text.back() == ' '))
    text.pop_back();
  return text;
}

// The keys of `_Action` as the help and the manual name them ("Ctrl+Plus" for Ctrl++), joined
// by ", ": its own shortcuts, or the one its text shows for the window's action behind it.
std::string ShortcutNames(const QAction& _Action) {
  QList<QKeySequence> keys = _Action.shortcuts();
  if (keys.isEmpty() && _Action.text().contains('\t'))
    keys.append(QKeySequence(_Action.text().section('\t', 1), QKeySequence::PortableText));
  std::string names;
  for (const QKeySequence& key : keys) {
    std::string name = key.toString(QKeySequence::PortableText).toStdString();
    if (name.size() > 1 && name[name.size() - 2] == '+' && (name.back() == '+' || name.back() == '-'))
      name.replace(name.size() - 1, 1, name.back() == '+' ? "Plus" : "Minus");
    names += (names.empty() ? "" : ", ") + name;
  }
  return names;
}

void PrintMenus(const QList<QAction*>& _Actions, const std::string& _Path) {
  for (const QAction* action : _Actions) {
    if (action->isSeparator())
      continue;
    const std::string path = _Path + ReadMenuText(action->text());
    if (action->menu())
      PrintMenus(action->menu()->actions(), path + " > ");
    else
      std::cout << path << '\t' << ShortcutNames(*action) << '\n';
  }
}

// Every item of the main window's menu bar, one "Menu > Item<TAB>its keys" a line, the window never shown: what
// the manual must name, read from the menus themselves.
int ListMenus(int _Argc, char** _Argv) {
  InitUnits();
  // The menus of a first run: the files a user opened are no items the manual could name.
  const QTemporaryDir settings;
  qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
  gui::TApplication application(_Argc, _Argv);
  // Without a file the window asks for one as it is made: no file is needed to read its menus.
  gui::TOpenDialog::ExecuteHook = [](gui::TOpenDialog&) { return false; };
  const Tf_Vandrel window;
  for (const QMenuBar* bar : window.findChildren<QMenuBar*>())
    PrintMenus(bar->actions(), "");
  return 0;
}

int RunProgram(int _Argc, char** _Argv, const TCommandLine& _Line) {
  InitUnits();

  gui::TApplication application(_Argc, _Argv);
  application.Title = "Vandrel";
  // The icon is built in (data/vandrel.svg); the desktop file name lets Wayland and X11 desktops
  // match the window to the installed launcher, and so to its icon and name.
  gui::TApplication::setWindowIcon(QIcon(":/icons/vandrel.svg"));
  gui::TApplication::setDesktopFileName("vandrel");
  application.MainFormOnTaskbar = true;
  // What a crash or a kill of another run left of standard input in the cache goes first.
  TInputSpool::RemoveLeftSpools();
  // `producer | vandrel` reads the pipe as `producer | vandrel -` would.
  std::vector<std::string> files = _Line.Files;
  if (files.empty() && ReadsStandardInputImplicitly(STDIN_FILENO))
    files.push_back("-");
  application.CreateForm<Tf_Vandrel>(files, _Line.Open, _Line.Restore);
  // Ctrl+C in the terminal, a logout or a kill end the program as its close box does.
  QuitOnSignals(&application, [&application] {
    if (gui::TForm* form = application.MainForm())
      form->Close();
    else
      application.Terminate();
  });
  return application.Run();
}

} // namespace

int main(int _Argc, char** _Argv) {
  // Read before the application exists, so that help and version need no display.
  const TCommandLine line = ParseCommandLine(std::vector<std::string>(_Argv + std::min(_Argc, 1), _Argv + _Argc));
  switch (line.Action) {
  case TCommandLine::TAction::Help:
    std::cout << HelpText();
    return 0;
  case TCommandLine::TAction::Version:
    std::cout << VersionText();
    return 0;
  case TCommandLine::TAction::ListMenus:
    return ListMenus(_Argc, _Argv);
  case TCommandLine::TAction::UsageError:
    std::cerr << line.Error << '\n';
    return 2;
  case TCommandLine::TAction::Run:
    break;
  }
  // Only start-up can end up here: once the loop runs, the application shows what its event
  // handlers raise and goes on.
  try {
    return RunProgram(_Argc, _Argv, line);
  } catch (const std::exception& error) {
    std::cerr << "Vandrel: " << error.what() << '\n';
  } catch (...) {
    std::cerr << "Vandrel: unknown exception\n";
  }
  return 1;
}
