/*
 * Sorts arguments into switches and file names, derives the start-up command from them, and waits
 * for another process to end. ParseArguments feeds ParseParam, which sets the program's own flags
 * and passes everything on to ParseCommon for the automation switches and the file name.
 * AdjustShellCommand corrects the result, so it must come after all arguments are parsed.
 * ScanWaitTerminate reads the raw list by itself and needs none of that state.
 */
#include "shell/commandline.h"

#include <QElapsedTimer>

#include <algorithm>

#include <cerrno>
#include <csignal>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

void CKVLCommandLineInfo::ParseParam(const QString& param, bool isFlag, bool isLast)
{
    (void)isLast;
    if (isFlag) {
        if (param == QLatin1String("NewFile"))
            m_bNewFile = true;
        else if (param == QLatin1String("FileCopy"))
            m_bFileCopy = true;
        else if (param == QLatin1String("MakeMiddleFile"))
            m_bMakeMiddleFile = true;
        else if (param == QLatin1String("Gaiji"))
            m_bGaiji = true;
        else if (param == QLatin1String("WaitTerminate"))
            m_bWaitTerminate = true;
    }
    ParseCommon(param, isFlag);
}

void CKVLCommandLineInfo::ParseCommon(const QString& param, bool isFlag)
{
    if (isFlag) {
        // The automation switches are recognised in any letter case.
        if (param.compare(QLatin1String("Embedding"), Qt::CaseInsensitive) == 0
            || param.compare(QLatin1String("Automation"), Qt::CaseInsensitive) == 0)
            m_nShellCommand = KvShellCommand::Automation;
        else if (param.compare(QLatin1String("Unregister"), Qt::CaseInsensitive) == 0
                 || param.compare(QLatin1String("Unregserver"), Qt::CaseInsensitive) == 0)
            m_nShellCommand = KvShellCommand::AppUnregister;
        return;
    }
    // The first file name counts.
    if (m_strFileName.isEmpty()) {
        m_strFileName = param;
        // Only the default command turns into an open: after "/Embedding", a file name is stored
        // but the command stays Automation.
        if (m_nShellCommand == KvShellCommand::FileNew)
            m_nShellCommand = KvShellCommand::FileOpen;
    }
}

bool IsCommandLineFlag(const QString& argument)
{
    if (argument.size() < 2)
        return false;
    // A lone "-" was ruled out by the length test and counts as a file name.
    if (argument.startsWith(QLatin1Char('-')))
        return true;
    if (!argument.startsWith(QLatin1Char('/')))
        return false;
    // An absolute path begins with '/' too: only the names of switches are switches.
    static const char* const kSwitches[] = {"NewFile", "FileCopy", "MakeMiddleFile", "Gaiji", "WaitTerminate",
                                            "Embedding", "Automation", "Unregister", "Unregserver"};
    // "/Gaiji" is a switch, "/home/a.ttf" a path. "/gaiji" is a switch here too, but ParseParam
    // compares exactly and ignores it.
    const QString name = argument.mid(1);
    for (const char* s : kSwitches) {
        if (name.compare(QLatin1String(s), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void CKVLCommandLineInfo::ParseArguments(const QStringList& arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        const bool isFlag = IsCommandLineFlag(a);
        ParseParam(isFlag ? a.mid(1) : a, isFlag, i + 1 == arguments.size());
    }
}

void CKVLCommandLineInfo::AdjustShellCommand()
{
    if (m_nShellCommand == KvShellCommand::FileNew && !m_bNewFile)
        m_nShellCommand = KvShellCommand::FileNothing;
    // Comes last because it overrides whatever was chosen before, automation included.
    if (m_bWaitTerminate)
        m_nShellCommand = KvShellCommand::FileNothing;
}

std::optional<int64_t> ScanWaitTerminate(const QStringList& arguments)
{
    std::optional<int64_t> pid;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (!IsCommandLineFlag(a))
            continue;
        if (a.mid(1).compare(QLatin1String("WaitTerminate"), Qt::CaseInsensitive) != 0 || i + 1 >= arguments.size())
            continue;
        bool ok = false;
        const qlonglong value = arguments[i + 1].toLongLong(&ok, 10);
        ++i;   // the id is not looked at again
        // The upper limit keeps the later cast to pid_t exact. A bad number leaves an earlier good
        // one in place.
        if (ok && value > 0 && value <= INT32_MAX)
            pid = value;
    }
    return pid;
}

bool WaitForProcessEnd(int64_t pid, int timeoutMs)
{
    // Waiting for itself would only run out the time, and kill() takes 0 or a negative id as a
    // process group.
    if (pid <= 0 || pid == int64_t(getpid()))
        return true;
#ifdef SYS_pidfd_open
    const int fd = int(syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (fd >= 0) {
        QElapsedTimer clock;
        clock.start();
        int r;
        do {
            pollfd p{fd, POLLIN, 0};
            // Worked out again after each interrupting signal, so signals cannot stretch the wait.
            // It never goes below 0, as poll() would take a negative time as endless.
            const int left = int(std::max<qint64>(0, timeoutMs - clock.elapsed()));
            r = poll(&p, 1, left);
        } while (r < 0 && errno == EINTR);
        close(fd);
        // The descriptor becomes readable when the process ends; 0 means the time ran out.
        return r > 0;
    }
    if (errno == ESRCH)
        return true;
#endif
    // Without a process handle: look every 50 ms whether it is still there.
    QElapsedTimer clock;
    clock.start();
    // Signal 0 sends nothing and only tests for the process. EPERM means it exists but belongs to
    // another user, so the wait goes on.
    while (kill(pid_t(pid), 0) == 0 || errno == EPERM) {
        if (clock.elapsed() >= timeoutMs)
            return false;
        usleep(50 * 1000);
    }
    return true;
}
