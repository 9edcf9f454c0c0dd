/*
 * Carries out small window operations and answers questions about the user's rights and the
 * operating system. The operations that find, resize or retitle a window go through one window
 * system, held in a file-wide pointer that SetWindowSystem replaces. While it is null they do
 * nothing and report no window or no change. The user and system queries do not depend on it and
 * ask the operating system directly.
 */
#include "document/windowfunctions.h"

#include "platform/host.h"

#include <QFile>

#include <grp.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <vector>

namespace {

// Not owned: nothing here deletes it, so whoever installs a window system keeps it alive until it
// is replaced.
KvWindowSystem* g_windowSystem = nullptr;

const QString kImeRegisterFailed = QStringLiteral("IMEの単語登録ダイアログボックスを表示できませんでした。");

} // namespace

KvWindowSystem* CurrentWindowSystem()
{
    return g_windowSystem;
}

// Returns the system installed before, so that a caller can put it back afterwards; null
// uninstalls.
KvWindowSystem* SetWindowSystem(KvWindowSystem* system)
{
    KvWindowSystem* previous = g_windowSystem;
    g_windowSystem = system;
    return previous;
}

KvWindowHandle FindWindowByClassAndCaption(const QString& className, const QString& caption)
{
    return g_windowSystem ? g_windowSystem->FindWindow(className, caption) : kNoWindow;
}

void ResizeWindowToClient(KvWindowHandle window, int clientWidth, int clientHeight)
{
    if (!g_windowSystem || window == kNoWindow || clientWidth < 0 || clientHeight < 0)
        return;
    int outerW = 0, outerH = 0, clientW = 0, clientH = 0;
    if (!g_windowSystem->GetWindowSizes(window, outerW, outerH, clientW, clientH))
        return;
    // Outer minus client size is the frame's share, which is added to the wanted client size. With
    // an outer width of 816 and a client width of 800, a wanted 1024 gives 1040.
    g_windowSystem->SetWindowOuterSize(window, clientWidth + (outerW - clientW), clientHeight + (outerH - clientH));
}

bool SetWindowTextIfChanged(KvWindowHandle window, const QString& text)
{
    if (!g_windowSystem || window == kNoWindow)
        return false;
    const QString current = g_windowSystem->GetWindowText(window);
    // Only this many leading characters are compared, so texts that differ only after them count
    // as equal and the window keeps its old text.
    constexpr int kCompared = kWindowTextCompareMax - 1;
    if (current.left(kCompared) == text.left(kCompared))
        return false;
    g_windowSystem->SetWindowText(window, text);
    return true;
}

bool ShowImeWordRegisterDialog(KvWindowHandle owner, char32_t character, bool unicode)
{
    (void)owner;
    (void)character;
    (void)unicode;
    CurrentHost().MessageBox(kImeRegisterFailed, KvHost::Buttons::Ok, KvHost::Icon::Error);
    return false;
}

bool IsWindowOnCurrentVirtualDesktop(KvWindowHandle window, bool& onCurrentDesktop)
{
    (void)window;
    (void)onCurrentDesktop;
    return false;
}

bool IsValidObjectPointer(const void* const* pointerToObjectPointer, size_t objectSize)
{
    (void)objectSize;
    return pointerToObjectPointer != nullptr && *pointerToObjectPointer != nullptr;
}

bool IsUserAdmin()
{
    if (geteuid() == 0)
        return true;
    const group* sudo = getgrnam("sudo");
    if (!sudo)
        return false;
    // A size of 0 makes getgroups return the number of groups without storing them.
    const int count = getgroups(0, nullptr);
    if (count <= 0)
        return getegid() == sudo->gr_gid;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    const int n = getgroups(count, groups.data());
    // If the second call fails, n is -1 and the loop does not run.
    for (int i = 0; i < n; ++i) {
        if (groups[size_t(i)] == sudo->gr_gid)
            return true;
    }
    // POSIX leaves open whether getgroups includes the effective group, so it is tested
    // separately.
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
                // The length test keeps a lone quote from being taken as both the opening and the
                // closing one.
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
    // Pointer size tells the width of this program's build, not that of the kernel.
    name += sizeof(void*) == 8 ? QStringLiteral(", 64-bit") : QStringLiteral(", 32-bit");
    text = name;
    return true;
}
