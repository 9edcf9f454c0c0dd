#pragma once
// Waits for a condition with the event loop running (another instance's messages, a
// child process's end), polling every few milliseconds.

#include "waitallowance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <functional>

#include <unistd.h>

namespace eventwait {

// Runs the event loop until the condition holds (true) or the time is up (false): the
// time a quiet machine needs, of which the wait allows testenv::kLoadAllowance times
// as much (waitallowance.h).
inline bool Until(const std::function<bool()>& condition, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    const qint64 allowed = testenv::Allowing(timeoutMs);
    while (!condition()) {
        if (clock.elapsed() > allowed)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        usleep(10 * 1000);
    }
    return true;
}

} // namespace eventwait
