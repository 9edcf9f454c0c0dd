#pragma once
// A named pipe in place of a file, for tests that a reader refuses it instead of
// waiting for a writer that never comes. A reader that does wait is let go (the pipe
// gets a writer and a few bytes) so that the test fails instead of hanging.

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fifoprobe {

// Makes a named pipe at path; false when the system refuses.
inline bool MakeFifo(const QString& path)
{
    QFile::remove(path);
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// Runs op on its own thread: true when it returned within a few seconds. Otherwise
// the pipe is written to and closed until op returns (and read from, for an op that
// waits to write into it), and the answer is false.
inline bool ReturnsWithoutWaiting(const QString& fifo, const std::function<void()>& op)
{
    std::packaged_task<void()> task(op);
    std::future<void> done = task.get_future();
    std::thread runner(std::move(task));
    const bool quick = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    int reader = -1;   // kept until op returns, so that op's writes find a reader
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        if (reader < 0)
            reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
        char drained[4096];
        while (reader >= 0 && ::read(reader, drained, sizeof drained) > 0) {
        }
        const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            const char bytes[16] = {};
            [[maybe_unused]] const ssize_t n = ::write(fd, bytes, sizeof bytes);
            ::close(fd);
        }
    }
    runner.join();
    if (reader >= 0)
        ::close(reader);
    done.get();   // an exception of op's reaches the caller
    return quick;
}

} // namespace fifoprobe
