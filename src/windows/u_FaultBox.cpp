// A fault told once.
#include "windows/u_FaultBox.h"

#include "gui/Application.h"
#include "rtl/Exceptions.h"

// Turns a held exception into text and boxes it by rethrowing it inside `gui::CallHandler`; the
// remembered text makes an immediate repeat return false, while an abort returns true early and
// leaves that text alone.
std::string ExceptionText(std::exception_ptr _Error) {
  try {
    std::rethrow_exception(_Error);
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "Unknown exception";
  }
}

bool TFaultBox::BoxOnce(std::exception_ptr _Error) {
  try {
    std::rethrow_exception(_Error);
  } catch (const rtl::EAbort&) {
    return true; // asked for, nothing to tell
  } catch (...) {
  }
  const std::string text = ExceptionText(_Error);
  if (text == FLastBoxed)
    return false;
  FLastBoxed = text;
  gui::CallHandler([&] { std::rethrow_exception(_Error); });
  return true;
}
