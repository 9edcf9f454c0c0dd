// The fuzz entries over the committed seed corpora (small valid and broken fonts made
// by tools/gen_fuzz_seeds.py; small fonts of the tests' builders, written by
// gen_roundtrip_seeds) and the Debian fonts the other tests read, so that the
// ordinary test run checks them under the sanitizers.

#include "fakehost.h"
#include "fontfuzzentry.h"
#include "testenv.h"

#include "platform/bytefile.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <map>

namespace {

FuzzOutcome RunOn(const QString& path)
{
    const QByteArray bytes = ReadWholeFile(path);
    return FuzzFontImage(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

RoundTripOutcome RoundTrip(const QString& path)
{
    const QByteArray bytes = ReadWholeFile(path);
    return FuzzFontRoundTrip(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

QFileInfoList Seeds(const char* folder)
{
    return QDir(testenv::SourceDir() + QStringLiteral("/tests/fuzz/") + QLatin1String(folder))
        .entryInfoList(QDir::Files, QDir::Name);
}

} // namespace

TEST(FuzzCorpus, EverySeedIsReadOrRefused)
{
    FakeHost host;
    const QFileInfoList seeds = Seeds("corpus");
    ASSERT_GE(seeds.size(), 10) << "seed corpus missing";
    std::map<FuzzOutcome, int> outcomes;
    for (const QFileInfo& seed : seeds) {
        const QString name = seed.fileName();
        SCOPED_TRACE(name.toStdString());
        FuzzOutcome outcome = FuzzOutcome::Read;
        ASSERT_NO_THROW(outcome = RunOn(seed.filePath()));
        ++outcomes[outcome];
        // The generator names its seeds by what the reader must make of them; inputs
        // added from fuzzing runs have other names and only must not fail.
        if (name.startsWith(QLatin1String("valid_"))) {
            EXPECT_EQ(outcome, FuzzOutcome::Read);
        } else if (name.startsWith(QLatin1String("broken_gsub_lookup"))) {
            EXPECT_EQ(outcome, FuzzOutcome::ListIndex);
        } else if (name.startsWith(QLatin1String("broken_")) || name.startsWith(QLatin1String("refused_"))) {
            EXPECT_EQ(outcome, FuzzOutcome::Refused);
        }
    }
    EXPECT_GT(outcomes[FuzzOutcome::Read], 0);
    EXPECT_GT(outcomes[FuzzOutcome::Refused], 0);
}

TEST(FuzzCorpus, EdgeInputs)
{
    FakeHost host;
    const uint8_t nothing = 0;
    EXPECT_EQ(FuzzFontImage(&nothing, 0), FuzzOutcome::Refused);
    const uint8_t collectionSignature[] = {'t', 't', 'c', 'f'};
    EXPECT_EQ(FuzzFontImage(collectionSignature, sizeof collectionSignature), FuzzOutcome::Refused);
    const uint8_t trueTypeSignature[] = {0, 1, 0, 0, 0, 40};
    EXPECT_EQ(FuzzFontImage(trueTypeSignature, sizeof trueTypeSignature), FuzzOutcome::Refused);
}

TEST(FuzzCorpus, DebianFonts)
{
    FakeHost host;
    for (const char* path : {"/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
                             "/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf",
                             "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc",
                             "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"}) {
        SCOPED_TRACE(path);
        if (QFileInfo::exists(QString::fromLatin1(path))) {
            EXPECT_NO_THROW(RunOn(QString::fromLatin1(path)));
        }
    }
}

// A fault in the round trip aborts the process, so a seed that gets here was either
// refused (before or by the save) or saved and opened again with the same glyphs.
TEST(FuzzCorpus, RoundTripSeedsAreSavedAndOpenAgain)
{
    FakeHost host;
    const QFileInfoList seeds = Seeds("corpus_roundtrip");
    ASSERT_GE(seeds.size(), 3) << "round-trip seed corpus missing";
    for (const QFileInfo& seed : seeds) {
        SCOPED_TRACE(seed.fileName().toStdString());
        // A seed whose save is refused is a normal outcome of the round trip: the
        // entry reports it and the fuzzer goes on with the next input.
        RoundTripOutcome outcome = RoundTripOutcome::NotOpened;
        ASSERT_NO_THROW(outcome = RoundTrip(seed.filePath()));
        EXPECT_EQ(outcome, seed.fileName().startsWith(QLatin1String("refused_save_")) ? RoundTripOutcome::NotSaved
                                                                                      : RoundTripOutcome::Saved);
    }
}

TEST(FuzzCorpus, TheReadersSeedsGoThroughTheRoundTrip)
{
    FakeHost host;
    std::map<RoundTripOutcome, int> outcomes;
    for (const QFileInfo& seed : Seeds("corpus")) {
        SCOPED_TRACE(seed.fileName().toStdString());
        const RoundTripOutcome outcome = RoundTrip(seed.filePath());
        ++outcomes[outcome];
        if (seed.fileName().startsWith(QLatin1String("valid_"))) {
            EXPECT_EQ(outcome, RoundTripOutcome::Saved);
        }
    }
    EXPECT_GT(outcomes[RoundTripOutcome::Saved], 0);
    EXPECT_GT(outcomes[RoundTripOutcome::NotOpened], 0);
    const uint8_t nothing = 0;
    EXPECT_EQ(FuzzFontRoundTrip(&nothing, 0), RoundTripOutcome::NotOpened);
}
