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

// The reader each kind of broken seed is made for, by the seed's name.
const std::pair<const char*, int> kBrokenSeedReaders[] = {
    {"broken_svg_", kSvgReader},        {"broken_emf_", kMetafileReader},
    {"broken_wmf_", kMetafileReader},   {"broken_placeable_", kMetafileReader},
    {"broken_csv_", kCodePairReader},   {"broken_glyph_points_", kGlyphPointReader},
    {"broken_rtf_", kRichTextReader},
};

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
        // The seeds named valid_ hold something at least one reader takes; those named
        // broken_ are damaged files of one format, which its reader must refuse (the
        // same bytes may well be something another reader takes).
        const int n = RunReaders(seed.filePath());
        const QString name = seed.fileName();
        if (name.startsWith(QLatin1String("valid_"))) {
            EXPECT_NE(n, 0);
        }
        bool known = false;
        for (const auto& [prefix, reader] : kBrokenSeedReaders) {
            if (name.startsWith(QLatin1String(prefix))) {
                known = true;
                EXPECT_EQ(n & reader, 0) << "taken by the reader it breaks";
            }
        }
        if (name.startsWith(QLatin1String("broken_"))) {
            EXPECT_TRUE(known) << "a broken seed names the reader it is for";
        }
        accepted |= n;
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
