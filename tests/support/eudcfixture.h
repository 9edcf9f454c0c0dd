#pragma once
// What the gaiji-link tests share: small fonts made by tests/platform/eudc_fonts.py,
// a font configuration that takes the program's fragment in (so fc-match and
// fc-cache, run as children, see the links), and the links section emptied.

#include "platform/eudclinks.h"
#include "platform/settingsstore.h"
#include "require.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace eudcfixture {

inline const QString kPython = QStringLiteral("/usr/bin/python3");

// Makes a font with eudc_fonts.py ("gaiji" / "cff" / "ttc", then the families);
// the path, or empty with a test failure.
inline QString MakeFont(const QString& kind, const QString& fileName, const QStringList& families)
{
    const QString path = testenv::MakeTempDir(QStringLiteral("eudc")) + u'/' + fileName;
    QProcess p;
    p.start(kPython, QStringList{testenv::SourceDir() + QStringLiteral("/tests/platform/eudc_fonts.py"), kind, path}
                         + families);
    if (!p.waitForFinished(60000) || p.exitCode() != 0 || !QFileInfo::exists(path)) {
        ADD_FAILURE() << "eudc_fonts.py failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return path;
}

// A program's standard output (exit code 0 expected); empty with a failure otherwise.
inline QString RunTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Points FONTCONFIG_FILE (for the children this process starts) at a configuration
// that is the tests' own one plus the program's fragment; puts the old one back.
class FragmentConfiguration {
public:
    FragmentConfiguration()
    {
        m_previous = qgetenv("FONTCONFIG_FILE");
        const QString path = testenv::MakeTempDir(QStringLiteral("fcconf")) + QStringLiteral("/fonts.conf");
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly)) {
            ADD_FAILURE() << "cannot write " << path.toStdString();
            return;
        }
        f.write(QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                               "<fontconfig>\n  <include>%1</include>\n"
                               "  <include ignore_missing=\"yes\">%2</include>\n</fontconfig>\n")
                    .arg(QString::fromLocal8Bit(m_previous).toHtmlEscaped(), EudcFragmentPath().toHtmlEscaped())
                    .toUtf8());
        f.close();
        qputenv("FONTCONFIG_FILE", QFile::encodeName(path));
    }
    ~FragmentConfiguration() { qputenv("FONTCONFIG_FILE", m_previous); }

private:
    QByteArray m_previous;
};

// Empties the links and the fragment before and after each test.
class EudcLinksTest : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear()
    {
        // A refresh still running would scan the folder as it goes.
        WaitForEudcCacheRefresh();
        RegDeleteSection(kEudcLinkSection);
        QFile::remove(EudcFragmentPath());
        QDir(EudcLinkFolder()).removeRecursively();
    }
};

} // namespace eudcfixture
