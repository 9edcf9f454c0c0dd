#pragma once
// What fontTools reads from an installed font (tests/platform/installedfonts_oracle.py),
// the oracle of the installed-font tests, and the IPA fonts they read.

#include "ipafonts.h"
#include "testenv.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <cstdint>

namespace installedfontoracle {

using ipafonts::kIpaGothic;
using ipafonts::kIpaexGothic;

// Debian's own interpreter, which imports Debian's fontTools.
inline const QString kPython = QStringLiteral("/usr/bin/python3");

// The oracle's JSON for a character of the font; an empty object, with a test
// failure, when the oracle does not answer.
inline QJsonObject Oracle(const QString& font, uint32_t code)
{
    QProcess p;
    p.start(kPython, {testenv::SourceDir() + QStringLiteral("/tests/platform/installedfonts_oracle.py"), font,
                      QStringLiteral("0x%1").arg(code, 0, 16)});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

} // namespace installedfontoracle
