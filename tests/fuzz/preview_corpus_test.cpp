// The preview reader's fuzz entry over its committed seed corpus (files the program
// wrote, written by gen_preview_seeds, and inputs the fuzzer found), so that the
// ordinary test run checks it under the sanitizers.

#include "previewfuzzentry.h"
#include "testenv.h"

#include "chartable/glyphpreviewwaku.h"
#include "platform/bytefile.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(PreviewFuzzCorpus, EverySeedIsReadOrRefused)
{
    SetPreviewFuzzFont(qPrintable(testenv::SourceDir() + QStringLiteral("/tests/chartable/data/planes.ttf")));
    const QFileInfoList seeds = QDir(testenv::SourceDir() + QStringLiteral("/tests/fuzz/corpus_preview"))
                                    .entryInfoList(QDir::Files, QDir::Name);
    ASSERT_GE(seeds.size(), 5) << "seed corpus missing";
    int read = 0;
    for (const QFileInfo& seed : seeds) {
        const QString name = seed.fileName();
        SCOPED_TRACE(name.toStdString());
        const QByteArray bytes = ReadWholeFile(seed.filePath());
        const int result = FuzzPreviewReader(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
        read += result == kPreviewOk;
        // What the program wrote it reads; what the fuzzer found must only not fail.
        if (name.startsWith(QLatin1String("valid_"))) {
            EXPECT_EQ(result, kPreviewOk);
        }
    }
    EXPECT_GE(read, 4);
}
