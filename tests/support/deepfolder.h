#pragma once
// A folder of a test's own whose canonical path is exactly the length asked for (at
// least its temporary folder's length plus 12 characters), for paths longer than a
// fixed-size field holds.

#include "testenv.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

namespace deepfolder {

inline QString Make(qsizetype length)
{
    QString folder = QFileInfo(testenv::MakeTempDir(QStringLiteral("deep"))).canonicalFilePath();
    // Steps of 51 characters while more than 61 are missing, then one of the rest:
    // never a step of a slash alone.
    while (length - folder.size() > 61)
        folder += QLatin1Char('/') + QString(50, QLatin1Char('d'));
    const qsizetype rest = length - folder.size();
    EXPECT_GE(rest, 2) << "the temporary folder is too deep already";
    if (rest >= 2)
        folder += QLatin1Char('/') + QString(rest - 1, QLatin1Char('e'));
    EXPECT_TRUE(QDir().mkpath(folder));
    EXPECT_EQ(QFileInfo(folder).canonicalFilePath().size(), length);
    return folder;
}

} // namespace deepfolder
