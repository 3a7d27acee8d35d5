// The program block: the units' start-up in their order, then the application with the main
// window, which asks for the file to show before it first appears.
#include <exception>
#include <iostream>

#include "gui/Application.h"
#include "rtl/Locale.h"
#include "u_jxConvertUtils.h"
#include "u_jxFile.h"
#include "w_Vandrel.h"

namespace {

int RunProgram(int _Argc, char** _Argv) {
  rtl::InitFormatSettings();
  InitJxConvertUtilsUnit();
  InitJxFileUnit();

  gui::TApplication application(_Argc, _Argv);
  application.Title = "Vandrel";
  application.MainFormOnTaskbar = true;
  application.CreateForm<Tf_Vandrel>();
  return application.Run();
}

} // namespace

int main(int _Argc, char** _Argv) {
  // Only start-up can end up here: once the loop runs, the application shows what its event
  // handlers raise and goes on.
  try {
    return RunProgram(_Argc, _Argv);
  } catch (const std::exception& error) {
    std::cerr << "Vandrel: " << error.what() << '\n';
  } catch (...) {
    std::cerr << "Vandrel: unknown exception\n";
  }
  return 1;
}
