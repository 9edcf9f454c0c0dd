#pragma once
// Disks that fail, for the tests of saving: writes and flushes that fail with the
// errors a full or broken disk gives, a file size limit the kernel enforces, and a
// watchdog for operations that could wait for ever on a pipe, and folders and files
// that refuse writing to root too. Header-only, so the platform and document tests
// share it.

#include "platform/bytefile.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace filefaults {

// What a failing disk does.
struct DiskPlan {
    int writeError = 0;         // errno of the writes that fail; 0: writes succeed
    size_t bytesBefore = 0;     // bytes written before they fail (the last write that fits is short)
    int syncError = 0;          // errno of every fsync and syncfs; 0: flushing succeeds
    std::function<void()> beforeFirstWrite = {};   // something else changing the folder while a save runs
};

// Every disk file of the process writes and flushes by the plan while the guard
// lives (through the byte files' system-call hook; the real calls do the rest).
class FailingDisk {
public:
    explicit FailingDisk(DiskPlan plan)
    {
        s_plan = std::move(plan);
        s_written = 0;
        m_previous = SetDiskFileCalls({&Write, &Fsync, &Syncfs});
    }
    ~FailingDisk()
    {
        SetDiskFileCalls(m_previous);
        s_plan = {};
    }
    FailingDisk(const FailingDisk&) = delete;
    FailingDisk& operator=(const FailingDisk&) = delete;

private:
    static ssize_t Write(int fd, const void* buffer, size_t count)
    {
        if (s_plan.beforeFirstWrite) {
            const std::function<void()> action = std::move(s_plan.beforeFirstWrite);
            s_plan.beforeFirstWrite = nullptr;
            action();
        }
        size_t allowed = count;
        if (s_plan.writeError != 0) {
            if (s_written >= s_plan.bytesBefore) {
                errno = s_plan.writeError;
                return -1;
            }
            allowed = std::min(count, s_plan.bytesBefore - s_written);
        }
        const ssize_t n = ::write(fd, buffer, allowed);
        if (n > 0)
            s_written += size_t(n);
        return n;
    }
    static int Fsync(int fd)
    {
        if (s_plan.syncError != 0) {
            errno = s_plan.syncError;
            return -1;
        }
        return ::fsync(fd);
    }
    static int Syncfs(int fd)
    {
        if (s_plan.syncError != 0) {
            errno = s_plan.syncError;
            return -1;
        }
        return ::syncfs(fd);
    }

    static inline DiskPlan s_plan;
    static inline size_t s_written = 0;
    DiskFileCalls m_previous;
};

// Lets this process grow no file beyond `bytes` while the guard lives (a disk that
// fills up midway, refused by the kernel itself and without a special file system).
// Writes past it fail with EFBIG.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit lowered = m_old;
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old {};
    void (*m_oldHandler)(int) = nullptr;
};

// Runs op on a thread of its own and waits at most `limit` for it. An op that is
// still running then is taken to be waiting in a write open of one of the pipes:
// each is opened for reading, which lets such an open go on, and op is waited for
// to the end. Returns whether op finished within the limit. The test thus ends
// quickly whatever op does with the pipes.
inline bool FinishesWithoutWaitingOnPipes(const std::function<void()>& op, const QStringList& pipes,
                                          std::chrono::seconds limit = std::chrono::seconds(20))
{
    std::future<void> done = std::async(std::launch::async, op);
    if (done.wait_for(limit) == std::future_status::ready) {
        done.get();
        return true;
    }
    std::vector<int> readers;
    for (const QString& pipe : pipes)
        readers.push_back(::open(QFile::encodeName(pipe).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    done.get();
    for (int fd : readers) {
        if (fd >= 0)
            ::close(fd);
    }
    return false;
}

// Makes a folder refuse new files, or a file refuse writing, while the guard lives,
// whoever runs the tests: its permission bits lose their write bits, and this thread
// gives up root's power to override permission bits (its other threads keep theirs)
// until the guard goes. Guards nest.
class ReadOnlyPath {
public:
    explicit ReadOnlyPath(const QString& path) : m_path(QFile::encodeName(path))
    {
        struct stat st {};
        if (::stat(m_path.constData(), &st) != 0)
            return;
        m_mode = st.st_mode & 07777;
        if (::chmod(m_path.constData(), m_mode & ~mode_t(0222)) != 0)
            return;
        m_capsHeld = ::syscall(SYS_capget, &m_header, m_caps) == 0;
        if (m_capsHeld) {
            __user_cap_data_struct dropped[_LINUX_CAPABILITY_U32S_3];
            std::memcpy(dropped, m_caps, sizeof dropped);
            for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER, CAP_LINUX_IMMUTABLE})
                dropped[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
            m_ok = ::syscall(SYS_capset, &m_header, dropped) == 0;
        }
    }
    ~ReadOnlyPath()
    {
        if (m_capsHeld)
            ::syscall(SYS_capset, &m_header, m_caps);
        if (m_mode != ~mode_t(0))
            ::chmod(m_path.constData(), m_mode);
    }
    ReadOnlyPath(const ReadOnlyPath&) = delete;
    ReadOnlyPath& operator=(const ReadOnlyPath&) = delete;

    bool ok() const { return m_ok; }

private:
    QByteArray m_path;
    mode_t m_mode = ~mode_t(0);
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_caps[_LINUX_CAPABILITY_U32S_3] {};
    bool m_capsHeld = false;
    bool m_ok = false;
};

} // namespace filefaults
