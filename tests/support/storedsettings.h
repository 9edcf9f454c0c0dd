#pragma once
// The program's settings file read from outside, as a test of the whole program checks
// what it stored: Python's configparser, not the program's own reader.

#include <QProcess>
#include <QString>

namespace storedsettings {

// The value of a key of the settings file's "Settings" section, as configparser reads it.
inline QString StoredSetting(const QString& iniPath, const QString& key)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import configparser, sys\n"
                            "c = configparser.ConfigParser(interpolation=None)\n"
                            "c.optionxform = str\n"
                            "c.read(sys.argv[1], encoding='utf-8')\n"
                            "print(c.get('Settings', sys.argv[2], fallback=''))\n"),
             iniPath, key});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("(configparser failed: %1)").arg(QString::fromUtf8(p.readAllStandardError()));
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

} // namespace storedsettings
