// The signals that ask a desktop program to end (SIGTERM at logout or from kill, SIGINT from
// Ctrl+C in the terminal it was started from, SIGHUP when that terminal goes) end it as its
// close box would: the windows close, every file is released, the spool files of standard input
// go and the settings are kept. Without this they would end the process where it stands.
#pragma once

#include <functional>

class QObject;

/// From now on SIGTERM, SIGINT and SIGHUP call `_Quit` in the event loop (never inside the
/// signal handler); `_Owner` owns the watch, and once it goes the signals end the process again.
/// One watch at a time.
void QuitOnSignals(QObject* _Owner, std::function<void()> _Quit);
