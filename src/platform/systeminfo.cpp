/*
 * Answers questions about the running system from POSIX calls and /etc/os-release, asking afresh
 * at each call and keeping nothing between calls.
 */
#include "platform/systeminfo.h"

#include <QFile>

#include <grp.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <vector>

bool IsValidObjectPointer(const void* const* pointerToObjectPointer, size_t objectSize)
{
    (void)objectSize;
    // The outer pointer is tested first, as the second test reads through it; objectSize has no
    // influence.
    return pointerToObjectPointer != nullptr && *pointerToObjectPointer != nullptr;
}

bool IsUserAdmin()
{
    if (geteuid() == 0)
        return true;
    const group* sudo = getgrnam("sudo");
    if (!sudo)
        return false;
    // With size 0, getgroups only returns how many supplementary groups there are, which sizes the
    // array for the second call.
    const int count = getgroups(0, nullptr);
    if (count <= 0)
        return getegid() == sudo->gr_gid;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int n = getgroups(count, groups.data());
    // If the second call fails, n is -1 and the loop is skipped.
    for (int i = 0; i < n; ++i) {
        if (groups[size_t(i)] == sudo->gr_gid)
            return true;
    }
    // POSIX lets getgroups leave out the effective group, so it is compared separately.
    return getegid() == sudo->gr_gid;
}

bool GetWindowsVersionText(QString& text)
{
    QString name;
    QFile osRelease(QStringLiteral("/etc/os-release"));
    if (osRelease.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!osRelease.atEnd()) {
            const QString line = QString::fromUtf8(osRelease.readLine()).trimmed();
            if (line.startsWith(QLatin1String("PRETTY_NAME="))) {
                name = line.mid(12);
                // Strips one matching pair of quotes; the size test keeps a lone quote from
                // counting as both ends.
                if (name.size() >= 2 && (name.startsWith(u'"') || name.startsWith(u'\'')) && name.endsWith(name[0]))
                    name = name.mid(1, name.size() - 2);
                break;
            }
        }
    }
    if (name.isEmpty())
        name = QStringLiteral("Linux");
    utsname u{};
    if (uname(&u) == 0)
        name += QStringLiteral(" (kernel %1)").arg(QString::fromLocal8Bit(u.release));
    name += sizeof(void*) == 8 ? QStringLiteral(", 64-bit") : QStringLiteral(", 32-bit");
    text = name;
    return true;
}
