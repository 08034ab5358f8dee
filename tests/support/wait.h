// Waiting for something another thread or process does (a folder read in the
// background, a simulator's reply, characters through a pseudo-terminal).
// The bound is generous and only reached when the test fails: a busy machine
// may stall a test for seconds, and a short bound turned that into a failure.
#pragma once

#include <chrono>
#include <thread>

#include <QDeadlineTimer>

namespace kobrix::test {

constexpr int kFailWaitMs = 30000;

// Until the condition holds or the bound passes, without running events
// (QTest::qWaitFor with this bound runs them).
template <typename Condition>
bool WaitUntil(Condition condition, int ms = kFailWaitMs)
{
    const QDeadlineTimer deadline(ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

}  // namespace kobrix::test
