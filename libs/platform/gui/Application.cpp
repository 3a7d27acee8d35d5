// The application object and its exception boundary.
#include "gui/Application.h"

#include <iostream>

#include <QMessageBox>

#include "gui/Controls.h"
#include "gui/Forms.h"
#include "rtl/Exceptions.h"

namespace gui {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

TApplication::~TApplication() { FreeForms(); }

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    HandleException(std::current_exception());
    return false;
  }
}

void TApplication::HandleException(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const rtl::EAbort&) {
  } catch (const std::exception& e) {
    ShowException(e.what());
  } catch (...) {
    ShowException("Unknown exception");
  }
}

void TApplication::ShowException(const std::string& message) {
  std::string title = Title.empty() ? StdStr(applicationName()) : Title;
  if (OnShowException) {
    OnShowException(title, message);
    return;
  }
  QMessageBox::critical(activeWindow(), QStr(title), QStr(message));
}

void TApplication::AdoptForm(std::unique_ptr<TForm> form) {
  if (!FMainForm)
    FMainForm = form.get();
  FForms.push_back(std::move(form));
}

void TApplication::FreeForms() {
  while (!FForms.empty())
    FForms.pop_back();
}

int TApplication::Run() {
  if (!FMainForm)
    return 0;
  setQuitOnLastWindowClosed(false);
  QObject::connect(FMainForm, &QDialog::finished, this, [this] { Terminate(); });
  FMainForm->Show();
  int code = exec();
  FreeForms();
  return code;
}

void TApplication::Terminate() { quit(); }

TApplication* Application() { return dynamic_cast<TApplication*>(QCoreApplication::instance()); }

void CallHandler(const std::function<void()>& handler) {
  if (!handler)
    return;
  try {
    handler();
  } catch (...) {
    if (TApplication* app = Application()) {
      app->HandleException(std::current_exception());
      return;
    }
    try {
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
