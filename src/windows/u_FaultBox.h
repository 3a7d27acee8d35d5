// A fault told once: the application's message box shows an error unless it is the one it showed
// last for the file shown (a try again that fails alike, the index write at the close after a full
// disk at the scan), which the status bar then says instead; an abort, asked for, is no fault.
#pragma once

#include <exception>
#include <string>

/// The text of what `_Error` holds, as the application's message box shows it.
std::string ExceptionText(std::exception_ptr _Error);

class TFaultBox {
public:
  /// The box shows `_Error` unless its text is the one shown last (false then, nothing shown); an
  /// abort is shown never and counts as told.
  bool BoxOnce(std::exception_ptr _Error);
  /// Another file, or the same one chosen again: its faults are news.
  void Forget() { FLastBoxed.clear(); }

private:
  std::string FLastBoxed;
};
