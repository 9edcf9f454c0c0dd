#include "platform/apppaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

struct AppPathState {
    bool loggingOn = false;
    QString logPath;
    QString iniPath;
};

AppPathState& State()
{
    static AppPathState state;
    return state;
}

// An absolute folder from an environment variable, cleaned; empty when the variable
// is unset or relative (the XDG rules say a relative value is to be ignored).
QString AbsoluteFromEnv(const char* name)
{
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty() || QDir::isRelativePath(value))
        return QString();
    return QDir::cleanPath(value);
}

// An XDG base folder: its variable, else its default under the home folder. Empty
// when neither is known: the program's folders (and the delete-all of its data
// folder) must never land under the root or the current folder by default.
QString XdgBase(const char* variable, const QString& defaultUnderHome)
{
    const QString fromEnv = AbsoluteFromEnv(variable);
    if (!fromEnv.isEmpty())
        return fromEnv;
    const QString home = AbsoluteFromEnv("HOME");
    return home.isEmpty() ? QString() : QDir::cleanPath(home + u'/' + defaultUnderHome);
}

QString DataHome()
{
    return XdgBase("XDG_DATA_HOME", QStringLiteral(".local/share"));
}

QString ConfigHome()
{
    return XdgBase("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

QString ExecutableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object exists the kernel still knows the executable.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    return exe.isEmpty() ? QString() : QFileInfo(exe).absolutePath();
}

} // namespace

bool GetSpecialFolderPath(int csidl, QString& path)
{
    QString folder;
    switch (csidl) {
    case kCsidlPersonal:
        // The documents folder comes from the user's XDG user-dirs file when there is
        // one; without a home folder there is none.
        if (!AbsoluteFromEnv("HOME").isEmpty())
            folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        break;
    case kCsidlFonts:
        folder = DataHome();
        if (!folder.isEmpty())
            folder += QStringLiteral("/fonts");
        break;
    case kCsidlAppData:
        folder = DataHome();
        break;
    case kCsidlCommonAppData:
        folder = ConfigHome();
        break;
    case kCsidlWindows:
        folder = QStringLiteral("/usr");
        break;
    case kCsidlProgramFiles:
        folder = ExecutableFolder();
        break;
    default:
        break;
    }
    if (folder.isEmpty() || QDir::isRelativePath(folder)) {
        path.clear();
        return false;
    }
    path = QDir::cleanPath(folder);
    return true;
}

bool KvAppPaths::LoggingOn()
{
    return State().loggingOn;
}

void KvAppPaths::SetLoggingOn(bool on)
{
    State().loggingOn = on;
}

QString KvAppPaths::LogPath()
{
    return State().logPath;
}

void KvAppPaths::SetLogPath(const QString& path)
{
    State().logPath = path;
}

QString KvAppPaths::IniPath()
{
    return State().iniPath;
}

void KvAppPaths::SetIniPath(const QString& path)
{
    State().iniPath = path;
}
