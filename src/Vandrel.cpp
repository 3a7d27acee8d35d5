// The program block: the command line, the units' start-up in their order, then the application
// with the main window, which shows the file named or asks for one before it first appears.
#include <algorithm>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include <QIcon>

#include "gui/Application.h"
#include "rtl/Locale.h"
#include "u_CommandLine.h"
#include "u_jxConvertUtils.h"
#include "u_jxFile.h"
#include "w_Vandrel.h"

namespace {

int RunProgram(int _Argc, char** _Argv, const std::string& _StartFile) {
  rtl::InitFormatSettings();
  InitJxConvertUtilsUnit();
  InitJxFileUnit();

  gui::TApplication application(_Argc, _Argv);
  application.Title = "Vandrel";
  // The icon is built in (data/vandrel.svg); the desktop file name lets Wayland and X11 desktops
  // match the window to the installed launcher, and so to its icon and name.
  gui::TApplication::setWindowIcon(QIcon(":/icons/vandrel.svg"));
  gui::TApplication::setDesktopFileName("vandrel");
  application.MainFormOnTaskbar = true;
  application.CreateForm<Tf_Vandrel>(_StartFile);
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
  case TCommandLine::TAction::UsageError:
    std::cerr << line.Error << '\n';
    return 2;
  case TCommandLine::TAction::Run:
    break;
  }
  // Only start-up can end up here: once the loop runs, the application shows what its event
  // handlers raise and goes on.
  try {
    return RunProgram(_Argc, _Argv, line.File);
  } catch (const std::exception& error) {
    std::cerr << "Vandrel: " << error.what() << '\n';
  } catch (...) {
    std::cerr << "Vandrel: unknown exception\n";
  }
  return 1;
}
