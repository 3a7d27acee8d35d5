// The application object: Qt's application with the one catch at the event boundary, where an
// exception that reaches the loop is shown (EAbort silently dropped) and the program goes on.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QApplication>
#include <QPointer>

#include "gui/Forms.h"

namespace gui {

class TApplication : public QApplication {
public:
  TApplication(int& _Argc, char** _Argv);
  ~TApplication() override;

  /// Delivers the event; an exception out of its handling goes to HandleException.
  bool notify(QObject* _Receiver, QEvent* _Event) override;

  /// Shows the exception held by `_Error` with ShowException; EAbort is dropped silently.
  void HandleException(std::exception_ptr _Error);
  /// Shows `_Message` with OnShowException when set, else in a modal message box.
  void ShowException(const std::string& _Message);

  /// Replaces the message box, so that tests can watch without a modal box blocking.
  std::function<void(const std::string& _Title, const std::string& _Message)> OnShowException;

  /// The title of the message boxes; the application name when empty.
  std::string Title;
  /// The main window owns the task bar button; on Linux there is no hidden window, so this is a flag only.
  bool MainFormOnTaskbar = false;

  /// Creates a form the application owns; the first one becomes the main form.
  template <class F, class... Args> F* CreateForm(Args&&... _Args) {
    auto form = std::make_unique<F>(std::forward<Args>(_Args)...);
    F* result = form.get();
    AdoptForm(std::move(form));
    return result;
  }
  /// The main form, or none.
  TForm* MainForm() const { return FMainForm; }
  /// Makes `_Form` the main form without taking ownership (none clears it).
  void SetMainForm(TForm* _Form) { FMainForm = _Form; }

  /// Shows the main form and runs the loop until it is closed; then frees the forms the
  /// application owns. Returns the loop's exit code; without a main form, returns 0 at once.
  int Run();
  /// Ends the loop.
  void Terminate();

private:
  void AdoptForm(std::unique_ptr<TForm> _Form);
  void FreeForms();

  QPointer<TForm> FMainForm;
  std::vector<std::unique_ptr<TForm>> FForms;
};

/// The running TApplication, or none when the QApplication is not one.
TApplication* Application();

/// Runs `_Handler` as an event handler: an exception it raises is handled by the application
/// (shown, or dropped for EAbort) instead of unwinding into Qt. Without a TApplication the
/// message goes to standard error.
void CallHandler(const std::function<void()>& _Handler);

} // namespace gui
