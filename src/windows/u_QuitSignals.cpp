// The signals that ask a desktop program to end, taken into the event loop through a socket
// pair: a handler may only write a byte, the loop reads it and quits.
#include "windows/u_QuitSignals.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <utility>

#include <QObject>
#include <QSocketNotifier>

#include "u_jxOsError.h"

namespace {

// Written by the handler, read by the event loop; never closed, as a signal may come at any
// moment of the process's life.
int SignalFds[2] = {-1, -1};

extern "C" void WriteSignal(int _Signal) {
  const int saved = errno;
  const unsigned char byte = static_cast<unsigned char>(_Signal);
  // A full socket already holds a byte to wake the loop: one lost write loses nothing.
  [[maybe_unused]] const ssize_t written = ::write(SignalFds[1], &byte, 1);
  errno = saved;
}

void Handle(void (*_Handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = _Handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : {SIGTERM, SIGINT, SIGHUP})
    ::sigaction(signal, &action, nullptr);
}

} // namespace

void QuitOnSignals(QObject* _Owner, std::function<void()> _Quit) {
  if (SignalFds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, SignalFds) != 0)
    RaiseOsError(errno, "socketpair");
  auto* notifier = new QSocketNotifier(SignalFds[0], QSocketNotifier::Read, _Owner);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [quit = std::move(_Quit)] {
    unsigned char bytes[64];
    while (::read(SignalFds[0], bytes, sizeof bytes) > 0) {
    }
    quit();
  });
  Handle(WriteSignal);
  // Once nothing quits on them, the signals end the process again.
  QObject::connect(notifier, &QObject::destroyed, [] { Handle(SIG_DFL); });
}
