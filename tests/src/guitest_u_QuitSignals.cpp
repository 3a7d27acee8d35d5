/*
 * Raises SIGTERM, SIGINT and SIGHUP in turn while QuitOnSignals watches them, and checks that the
 * callback runs from the event loop and that the default action is back once the owner is
 * destroyed.
 */
#include "windows/u_QuitSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include <QObject>

#include "GuiWait.h"

namespace {

bool EndsTheProcess(int _Signal) {
  struct sigaction action = {};
  ::sigaction(_Signal, nullptr, &action);
  return action.sa_handler == SIG_DFL;
}

TEST(QuitSignalsTest, EachSignalQuitsInTheEventLoopAndEndsTheProcessAgainOnceTheWatchGoes) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal);
    int quits = 0;
    auto owner = std::make_unique<QObject>();
    QuitOnSignals(owner.get(), [&quits] { ++quits; });
    // This has to stop the test: raising a signal whose action is still the default would end the
    // whole test process.
    ASSERT_FALSE(EndsTheProcess(signal));
    ASSERT_EQ(0, std::raise(signal));
    EXPECT_EQ(0, quits) << "not inside the handler";
    ASSERT_SOON(quits == 1);
    owner.reset();
    EXPECT_TRUE(EndsTheProcess(signal));
  }
}

} // namespace
