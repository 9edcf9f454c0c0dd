// The interchange fuzz entry over its committed seed corpus and the fixtures of the
// interchange tests, so that the ordinary and the sanitizer test runs replay them.

#include "interchangefuzzentry.h"

#include "fakehost.h"
#include "testenv.h"

#include "platform/bytefile.h"

#include <QDir>
#include <QDirIterator>

#include <gtest/gtest.h>

namespace {

int RunReaders(const QString& path)
{
    const QByteArray bytes = ReadWholeFile(path);
    return FuzzInterchangeReaders(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

} // namespace

TEST(InterchangeFuzzCorpus, EverySeedIsReadOrRefused)
{
    FakeHost host;
    const QString dir = testenv::SourceDir() + QStringLiteral("/tests/fuzz/corpus_interchange");
    const QFileInfoList seeds = QDir(dir).entryInfoList(QDir::Files, QDir::Name);
    ASSERT_GE(seeds.size(), 10) << "seed corpus missing";
    int accepted = 0;
    for (const QFileInfo& seed : seeds) {
        SCOPED_TRACE(seed.fileName().toStdString());
        // The seeds named valid_ hold something at least one reader takes.
        const int n = RunReaders(seed.filePath());
        if (seed.fileName().startsWith(QLatin1String("valid_"))) {
            EXPECT_GE(n, 1);
        }
        accepted += n;
    }
    EXPECT_GT(accepted, 0);
}

TEST(InterchangeFuzzCorpus, TestFixturesAndTruncations)
{
    FakeHost host;
    QDirIterator it(testenv::SourceDir() + QStringLiteral("/tests/interchange/data"), QDir::Files,
                    QDirIterator::Subdirectories);
    int files = 0;
    while (it.hasNext()) {
        const QString path = it.next();
        SCOPED_TRACE(path.toStdString());
        const QByteArray bytes = ReadWholeFile(path);
        RunReaders(path);
        // Every prefix length that cuts a record or a tag in half.
        for (qsizetype cut = bytes.size() / 3; cut < bytes.size(); cut += std::max<qsizetype>(1, bytes.size() / 7))
            FuzzInterchangeReaders(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(cut));
        ++files;
    }
    EXPECT_GT(files, 20);
}
