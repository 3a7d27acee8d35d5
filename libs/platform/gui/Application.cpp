// The application object and its exception boundary.
#include "gui/Application.h"

#include <iostream>

#include <QMessageBox>

#include "gui/Controls.h"
#include "gui/Forms.h"
#include "rtl/Exceptions.h"

namespace gui {

// Runs the event loop and keeps exceptions from unwinding through Qt. Both notify and CallHandler
// catch everything and pass it to HandleException, which sorts it by type and hands the message to
// ShowException. Forms adopted by the application live until Run's loop ends or, if Run never got
// that far, until the destructor.
TApplication::TApplication(int& _Argc, char** _Argv) : QApplication(_Argc, _Argv) {}

TApplication::~TApplication() { FreeForms(); }

bool TApplication::notify(QObject* _Receiver, QEvent* _Event) {
  try {
    return QApplication::notify(_Receiver, _Event);
  } catch (...) {
    HandleException(std::current_exception());
    return false;
  }
}

void TApplication::HandleException(std::exception_ptr _Error) {
  try {
    std::rethrow_exception(_Error);
  } catch (const rtl::EAbort&) {
  } catch (const std::exception& e) {
    ShowException(e.what());
  } catch (...) {
    ShowException("Unknown exception");
  }
}

void TApplication::ShowException(const std::string& _Message) {
  std::string title = Title.empty() ? StdStr(applicationName()) : Title;
  if (OnShowException) {
    OnShowException(title, _Message);
    return;
  }
  QMessageBox::critical(activeWindow(), QStr(title), QStr(_Message));
}

void TApplication::AdoptForm(std::unique_ptr<TForm> _Form) {
  if (!FMainForm)
    FMainForm = _Form.get();
  FForms.push_back(std::move(_Form));
}

void TApplication::FreeForms() {
  // Popping from the back destroys the forms in reverse order of creation, so a form can still use
  // an earlier one while it goes.
  while (!FForms.empty())
    FForms.pop_back();
}

int TApplication::Run() {
  if (!FMainForm)
    return 0;
  // Only the main form's finished signal should end the loop; otherwise Qt could quit when the
  // last visible window closes.
  setQuitOnLastWindowClosed(false);
  QObject::connect(FMainForm, &QDialog::finished, this, [this] { Terminate(); });
  FMainForm->Show();
  int code = exec();
  FreeForms();
  return code;
}

void TApplication::Terminate() { quit(); }

TApplication* Application() { return dynamic_cast<TApplication*>(QCoreApplication::instance()); }

void CallHandler(const std::function<void()>& _Handler) {
  if (!_Handler)
    return;
  try {
    _Handler();
  } catch (...) {
    if (TApplication* app = Application()) {
      app->HandleException(std::current_exception());
      return;
    }
    try {
      // Rethrows the exception the outer catch is still handling, to sort it by type as
      // HandleException does.
      throw;
    } catch (const rtl::EAbort&) {
    } catch (const std::exception& e) {
      std::cerr << e.what() << '\n';
    } catch (...) {
      std::cerr << "Unknown exception\n";
    }
  }
}

} // namespace gui
