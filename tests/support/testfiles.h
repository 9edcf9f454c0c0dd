#pragma once
// File and environment helpers for tests: whole files written and read, a file's
// permission bits, and an environment variable put back when its scope ends.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

#include "testenv.h"

namespace testfiles {

// Writes the bytes as the whole file, creating its missing folders; false when the
// file cannot be written.
[[nodiscard]] inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Writes the bytes as a new file named name in a fresh temporary folder and returns
// its path; the test fails when the file cannot be written.
inline QString WriteTempFile(const QByteArray& bytes, const QString& name = QStringLiteral("font.ttf"))
{
    const QString path = testenv::MakeTempDir() + QLatin1Char('/') + name;
    EXPECT_TRUE(WriteFile(path, bytes)) << qPrintable(path);
    return path;
}

// The size of the huge files that readers must refuse from their first bytes or read
// no further than they need.
inline constexpr qint64 kHugeFileBytes = qint64(8) << 30;

// A sparse file of size bytes at path: the bytes of head at its start, and at offset
// at (when given) the bytes of tail; the rest reads as zeros and takes no room on
// disk, so that a test can hand a reader gigabytes at no cost. Returns the path.
inline QString WriteSparseFile(const QString& path, const QByteArray& head, qint64 size = kHugeFileBytes,
                               qint64 at = 0, const QByteArray& tail = {})
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << qPrintable(path);
    EXPECT_EQ(file.write(head), head.size());
    if (!tail.isEmpty()) {
        EXPECT_TRUE(file.seek(at));
        EXPECT_EQ(file.write(tail), tail.size());
    }
    EXPECT_TRUE(file.resize(size));
    return path;
}

// The file's bytes; "<missing>" when it cannot be read, so that a file that is not
// there never passes for an empty one.
inline QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The permission bits of a path (a link's own); 0 when it cannot be examined.
inline mode_t ModeOf(const QString& path)
{
    struct stat st {};
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// Puts an environment variable (or its absence) back when it goes; with a value it
// also sets the variable for its scope (nullopt unsets it).
class ScopedEnv {
public:
    explicit ScopedEnv(const char* name) : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {}
    ScopedEnv(const char* name, const std::optional<QString>& value) : ScopedEnv(name)
    {
        if (value)
            qputenv(name, QFile::encodeName(*value));
        else
            qunsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

} // namespace testfiles
