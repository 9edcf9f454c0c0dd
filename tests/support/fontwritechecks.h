#pragma once
// What the font-writer tests share: the independent checkers (fontTools through
// fontwrite_check.py, ots-sanitize) and a place for the fonts they look at.

#include "testenv.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdint>
#include <span>

namespace fontwrite {

inline const QString kPython = QStringLiteral("/usr/bin/python3");
inline const QString kOts = QStringLiteral("/usr/bin/ots-sanitize");

// A program's standard output and error together (empty when it did not end within
// four minutes); its exit code in *exitCode when asked.
inline QString RunForOutput(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(240000))
        return {};
    if (exitCode)
        *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

inline bool CheckersInstalled()
{
    return QFileInfo::exists(kPython) && QFileInfo::exists(kOts);
}

// Runs fontwrite_check.py; the parsed JSON it prints, or an empty document (with a
// test failure) when it fails.
inline QJsonDocument RunFontTools(const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.start(kPython, QStringList{testenv::SourceDir() + QStringLiteral("/tests/fontfile/fontwrite_check.py")} + args);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "fontTools check failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    QJsonParseError error;
    QJsonDocument json = QJsonDocument::fromJson(p.readAllStandardOutput(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return json;
}

// The name records of a font file as fontTools decodes them (platformID,
// encodingID, languageID, nameID, text).
inline QJsonArray NameRecords(const QString& font)
{
    return RunFontTools({QStringLiteral("font"), font, QStringLiteral("--keep-glyphs")})
        .object()
        .value(QStringLiteral("names"))
        .toArray();
}

struct OtsResult {
    int exitCode = -1;
    std::string output;
};

// ots-sanitize's verdict on a font file (exit code 0: the font passes).
inline OtsResult RunOts(const QString& path)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(kOts, {path, QStringLiteral("/dev/null")});
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return {p.exitCode(), p.readAll().toStdString()};
}

// Writes bytes to a new file in a fresh temporary folder; returns its path.
inline QString WriteTempFile(std::span<const uint8_t> bytes, const QString& name = QStringLiteral("font.ttf"))
{
    const QString path = testenv::MakeTempDir(QStringLiteral("fontwrite")) + QLatin1Char('/') + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size()));
    return path;
}

} // namespace fontwrite
