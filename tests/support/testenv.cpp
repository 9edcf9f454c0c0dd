#include "testenv.h"

#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>

namespace testenv {
namespace {

std::unique_ptr<QTemporaryDir> g_home;

void SetEnv(const char* name, const QString& value)
{
    ::setenv(name, value.toLocal8Bit().constData(), 1);
}

} // namespace

void IsolateHome()
{
    g_home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kanvel-test-XXXXXX"));
    if (!g_home->isValid())
        std::abort();
    const QString home = g_home->path();
    for (const char* sub : {"config", "data", "cache", "state", "runtime", "home"})
        QDir(home).mkpath(QString::fromLatin1(sub));
    ::chmod((home + QStringLiteral("/runtime")).toLocal8Bit().constData(), 0700);
    SetEnv("HOME", home + QStringLiteral("/home"));
    SetEnv("XDG_CONFIG_HOME", home + QStringLiteral("/config"));
    SetEnv("XDG_DATA_HOME", home + QStringLiteral("/data"));
    SetEnv("XDG_CACHE_HOME", home + QStringLiteral("/cache"));
    SetEnv("XDG_STATE_HOME", home + QStringLiteral("/state"));
    SetEnv("XDG_RUNTIME_DIR", home + QStringLiteral("/runtime"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        SetEnv("QT_QPA_PLATFORM", QStringLiteral("offscreen"));
}

void RemoveHome()
{
    g_home.reset();
}

QString HomeDir()
{
    return g_home ? g_home->path() + QStringLiteral("/home") : QString();
}

QString SourceDir()
{
    const QString fromEnv = qEnvironmentVariable("KANVEL_SOURCE_DIR");
    return fromEnv.isEmpty() ? QStringLiteral(KANVEL_SOURCE_DIR_DEFAULT) : fromEnv;
}

QString BinaryDir()
{
    const QString fromEnv = qEnvironmentVariable("KANVEL_BINARY_DIR");
    return fromEnv.isEmpty() ? QStringLiteral(KANVEL_BINARY_DIR_DEFAULT) : fromEnv;
}

QString MakeTempDir(const QString& prefix)
{
    static int counter = 0;
    const QString path = g_home->path() + QStringLiteral("/tmp/%1-%2").arg(prefix).arg(++counter);
    QDir().mkpath(path);
    return path;
}

} // namespace testenv
