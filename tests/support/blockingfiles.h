#pragma once
// Files whose opening waits, in a folder, for tests that whoever only lists or looks
// at files (a file dialog, its completer) never opens one on the window's thread:
//
// - regular files under a lease the test holds: the system makes any other open of
//   such a file wait until the holder gives the lease up (or the system's lease-break
//   time, 45 s by default, runs out), and refuses at once an open that must not wait.
//   They stand for the regular files whose reads never return (/proc/kmsg, a file on
//   a stalled network mount), which a reader takes for files like any other;
// - named pipes, which a reader may take for files by their names.
//
// Each kind once with a name that tells a type and once with one that tells none (a
// type can then only be guessed from the contents), and a link to a leased file. A
// test that waits on them is let go (the leases given up, the pipes fed) so that it
// fails instead of hanging.

#include "fifoprobe.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <unistd.h>
#include <vector>

namespace blockingfiles {

// A regular file under a write lease this process holds while the object lives.
class LeasedFile {
public:
    explicit LeasedFile(const QString& filePath) : path(filePath)
    {
        QFile::remove(path);
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        const QByteArray text = QByteArrayLiteral("<6>[    0.000000] Linux version\n");
        if (m_fd < 0 || ::write(m_fd, text.constData(), size_t(text.size())) != text.size())
            return;
        // The system tells the holder that someone waits by a signal: one whose default
        // is to be ignored, as this holder never answers.
        ::fcntl(m_fd, F_SETSIG, SIGURG);
        m_held = ::fcntl(m_fd, F_SETLEASE, F_WRLCK) == 0;
    }
    ~LeasedFile()
    {
        Release();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    LeasedFile(const LeasedFile&) = delete;
    LeasedFile& operator=(const LeasedFile&) = delete;

    bool Held() const { return m_held; }
    // Gives the lease up (from any thread): whoever waits to open the file goes on.
    void Release()
    {
        if (m_held.exchange(false))
            ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
    }

    const QString path;

private:
    int m_fd = -1;
    std::atomic<bool> m_held{false};
};

class BlockingFiles {
public:
    explicit BlockingFiles(const QString& folder)
        : leasedNoType(folder + QStringLiteral("/kmsg")),
          leasedFont(folder + QStringLiteral("/kmsg.ttf")),
          pipeNoType(folder + QStringLiteral("/block")),
          pipeFont(folder + QStringLiteral("/block.ttf")),
          linkToLeased(folder + QStringLiteral("/kmsg link")),
          m_leases{std::make_shared<LeasedFile>(leasedNoType), std::make_shared<LeasedFile>(leasedFont)}
    {
        m_made = m_leases[0]->Held() && m_leases[1]->Held() && fifoprobe::MakeFifo(pipeNoType)
                 && fifoprobe::MakeFifo(pipeFont) && QFile::link(leasedNoType, linkToLeased);
    }

    // False when the system refused a lease, a pipe or the link.
    bool Made() const { return m_made; }
    QStringList All() const { return {leasedNoType, leasedFont, pipeNoType, pipeFont, linkToLeased}; }

    // Lets go of whoever waits on them: the leases are given up for good, and each pipe
    // with a reader waiting gets a few bytes.
    void LetGo()
    {
        for (const auto& lease : m_leases)
            lease->Release();
        for (const QString& pipe : {pipeNoType, pipeFont}) {
            const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                const char bytes[16] = {};
                [[maybe_unused]] const ssize_t n = ::write(fd, bytes, sizeof bytes);
                ::close(fd);
            }
        }
    }

    // Runs op on this thread (widgets' work belongs to the window's thread) while a
    // watchdog waits: true when op returned within the time. Otherwise the watchdog
    // lets go of the files until op returns, and the answer is false.
    bool ReturnsWithoutWaiting(const std::function<void()>& op, std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        std::promise<void> finished;
        std::future<void> done = finished.get_future();
        std::atomic<bool> late{false};
        std::thread watchdog([&] {
            if (done.wait_for(limit) == std::future_status::ready)
                return;
            late = true;
            while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
                LetGo();
        });
        const auto finish = [&] {
            finished.set_value();
            watchdog.join();
        };
        try {
            op();
        } catch (...) {
            finish();
            throw;
        }
        finish();
        return !late;
    }

    const QString leasedNoType;   // a regular file named without an extension, as /proc/kmsg
    const QString leasedFont;     // one named as a TrueType font
    const QString pipeNoType;
    const QString pipeFont;
    const QString linkToLeased;   // a link to the first, named without an extension

private:
    std::vector<std::shared_ptr<LeasedFile>> m_leases;
    bool m_made = false;
};

} // namespace blockingfiles
