// The image fuzz entry over its committed seed corpus (small pictures of every form
// the readers take, made with ImageMagick, and damaged copies of them), so that the
// ordinary test run checks it under the sanitizers.

#include "fakehost.h"
#include "imagefuzzentry.h"
#include "testenv.h"

#include "platform/bytefile.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(ImageFuzzCorpus, EverySeedIsReadOrRefused)
{
    FakeHost host;
    const QFileInfoList seeds = QDir(testenv::SourceDir() + QStringLiteral("/tests/fuzz/corpus_images"))
                                    .entryInfoList(QDir::Files, QDir::Name);
    ASSERT_GE(seeds.size(), 10) << "seed corpus missing";
    int read = 0, refused = 0;
    for (const QFileInfo& seed : seeds) {
        const QString name = seed.fileName();
        SCOPED_TRACE(name.toStdString());
        const QByteArray bytes = ReadWholeFile(seed.filePath());
        ImageFuzzOutcome outcome = ImageFuzzOutcome::Refused;
        ASSERT_NO_THROW(outcome = FuzzImageBytes(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())));
        (outcome == ImageFuzzOutcome::Read ? read : refused) += 1;
        // Seeds named by what the readers must make of them; others only must not fail.
        if (name.startsWith(QLatin1String("valid_"))) {
            EXPECT_EQ(outcome, ImageFuzzOutcome::Read);
        } else if (name.startsWith(QLatin1String("broken_"))) {
            EXPECT_EQ(outcome, ImageFuzzOutcome::Refused);
        }
    }
    EXPECT_GT(read, 0);
    EXPECT_GT(refused, 0);
}

TEST(ImageFuzzCorpus, EdgeInputs)
{
    FakeHost host;
    const uint8_t nothing = 0;
    EXPECT_EQ(FuzzImageBytes(&nothing, 0), ImageFuzzOutcome::Refused);
    const uint8_t bm[] = {'B', 'M'};
    EXPECT_EQ(FuzzImageBytes(bm, sizeof bm), ImageFuzzOutcome::Refused);
    const uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_EQ(FuzzImageBytes(png, sizeof png), ImageFuzzOutcome::Refused);
    const uint8_t jpeg[] = {0xFF, 0xD8, 0xFF};
    EXPECT_EQ(FuzzImageBytes(jpeg, sizeof jpeg), ImageFuzzOutcome::Refused);
}
