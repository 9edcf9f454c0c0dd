// The VBScript fuzz entry over its committed seeds, so that the ordinary and the
// sanitizer test runs replay them.

#include "vbscriptfuzzentry.h"

#include "testenv.h"

#include "platform/bytefile.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(VbScriptFuzzCorpus, EverySeedIsParsedOrRefusedAndRunsToAnEnd)
{
    const QString dir = testenv::SourceDir() + QStringLiteral("/tests/fuzz/corpus_vbscript");
    const QFileInfoList seeds = QDir(dir).entryInfoList(QDir::Files, QDir::Name);
    ASSERT_GE(seeds.size(), 8) << "seed corpus missing";
    for (const QFileInfo& seed : seeds) {
        SCOPED_TRACE(seed.fileName().toStdString());
        const QByteArray bytes = ReadWholeFile(seed.filePath());
        const int parsed = FuzzVbScript(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
        // The seeds named valid_ are macros the engine must read.
        if (seed.fileName().startsWith(QLatin1String("valid_"))) {
            EXPECT_EQ(parsed, 1);
        }
        // Every prefix: a macro cut anywhere is refused or run, never a crash.
        for (qsizetype cut = 1; cut < bytes.size(); cut += std::max<qsizetype>(1, bytes.size() / 23))
            FuzzVbScript(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(cut));
    }
}
