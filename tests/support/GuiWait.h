// Waiting in GUI tests: the condition is polled while events are processed, and a timeout is a
// GoogleTest failure. (QTest's QTRY_* macros report into QTest's own log, which GoogleTest never
// sees, so a timeout there would pass silently.)
#pragma once

#include <QTest>
#include <gtest/gtest.h>

/// Processes events until `_Cond` holds or 5 s have passed; fails the test (and returns) if not.
#define ASSERT_SOON(_Cond) ASSERT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(_Cond); }, 5000)) << #_Cond
/// As ASSERT_SOON, but the test goes on after a failure.
#define EXPECT_SOON(_Cond) EXPECT_TRUE(QTest::qWaitFor([&] { return static_cast<bool>(_Cond); }, 5000)) << #_Cond
