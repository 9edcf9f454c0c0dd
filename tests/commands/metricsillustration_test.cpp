// The diagrams on the metrics pages: each page carries the picture of what its
// fields measure, and every picture draws a glyph with its own measures.

#include "commands/charinfosheet.h"
#include "commands/fontinfosheet.h"
#include "commands/metricsillustration.h"
#include "commands/optionsheet.h"

#include "testenv.h"

#include <QDir>
#include <QImage>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <tuple>
#include <vector>

namespace {

QImage Rendered(KvIllustration kind)
{
    CMetricsIllustration picture(kind, QStringLiteral("1375"));
    picture.resize(picture.sizeHint());
    return picture.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Pixels near a colour (the diagram is antialiased), from column fromX on.
int CountNear(const QImage& image, QColor colour, int fromX = 0)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = fromX; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green())
                    + std::abs(c.blue() - colour.blue())
                < 60)
                ++count;
        }
    return count;
}

TEST(MetricsIllustration, EveryKindDrawsAGlyphWithMeasuresAndDiffersFromTheOthers)
{
    const std::vector<KvIllustration> kinds = {KvIllustration::SideBearings,  KvIllustration::VerticalMetrics,
                                               KvIllustration::CentreLine,    KvIllustration::HalfWidthCentre,
                                               KvIllustration::AscentDescent, KvIllustration::BodyOffsets};
    // Kept for a look: the diagrams are judged by eye.
    const QString folder = testenv::BinaryDir() + QStringLiteral("/test-artifacts");
    QDir().mkpath(folder);
    std::vector<QImage> images;
    for (KvIllustration kind : kinds) {
        const QImage image = Rendered(kind);
        image.save(folder + QStringLiteral("/illustration-%1.png").arg(int(kind)));
        SCOPED_TRACE(int(kind));
        ASSERT_FALSE(image.isNull());
        EXPECT_GT(CountNear(image, QColor(150, 150, 150)), 200) << "the sample glyph";
        EXPECT_GT(CountNear(image, QColor(200, 40, 40)), 30) << "the measures";
        for (const QImage& other : images)
            EXPECT_NE(image, other);
        images.push_back(image);
    }
    // A smaller picture is the same diagram scaled, not a clipped one.
    CMetricsIllustration small(KvIllustration::SideBearings, QStringLiteral("1375"));
    small.setFixedSize(small.sizeHint() / 2);
    const QImage half = small.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The right side bearing's measure reaches the last third of the picture.
    EXPECT_GT(CountNear(half, QColor(200, 40, 40), half.width() * 2 / 3), 0);
}

// The kinds of the pictures a sheet's page carries, by control id.
std::map<QString, KvIllustration> Pictures(QWidget* page)
{
    std::map<QString, KvIllustration> found;
    for (auto* picture : page->findChildren<CMetricsIllustration*>())
        found[picture->objectName()] = picture->Kind();
    return found;
}

TEST(MetricsIllustration, EachMetricsPageShowsThePictureOfItsFields)
{
    using Map = std::map<QString, KvIllustration>;
    COptionSheet options(KvOptionValues{}, true);
    ASSERT_EQ(options.Tabs()->tabText(2), QStringLiteral("縦書き"));
    EXPECT_EQ(Pictures(options.Page(2)), (Map{{QStringLiteral("1375"), KvIllustration::HalfWidthCentre}}));
    ASSERT_EQ(options.Tabs()->tabText(4), QStringLiteral("実ボディ"));
    EXPECT_EQ(Pictures(options.Page(4)), (Map{{QStringLiteral("1375"), KvIllustration::BodyOffsets}}));
    for (int i : {0, 1, 3, 5, 6})
        EXPECT_TRUE(Pictures(options.Page(i)).empty()) << i;

    CSetCharInfoSheet charInfo(KvCharInfoValues{}, true, false);
    EXPECT_EQ(Pictures(charInfo.Page(0)), (Map{{QStringLiteral("1375"), KvIllustration::SideBearings}}));
    EXPECT_EQ(Pictures(charInfo.Page(1)), (Map{{QStringLiteral("1376"), KvIllustration::VerticalMetrics},
                                               {QStringLiteral("1377"), KvIllustration::CentreLine}}));

    // The name page has no picture: nothing on it is a measure.
    CFontInfoSheet fontInfo(KvFontInfoValues{}, 1000, KvFontInfoFlags{}, true);
    ASSERT_EQ(fontInfo.PageCount(), 2);
    EXPECT_TRUE(Pictures(fontInfo.Page(0)).empty());
    EXPECT_EQ(Pictures(fontInfo.Page(1)), (Map{{QStringLiteral("1132"), KvIllustration::AscentDescent}}));

    // Kept for a look at the pictures in their pages (the name page of an empty font
    // would not let the sheet leave it).
    CFontInfoSheet metricsOnly(KvFontInfoValues{}, 1000, KvFontInfoFlags{}, false);
    const QString folder = testenv::BinaryDir() + QStringLiteral("/test-artifacts");
    QDir().mkpath(folder);
    for (const auto& [sheet, index, name] : {std::tuple<CCBPropertySheet*, int, const char*>{&options, 2, "vert"},
                                             {&options, 4, "body"},
                                             {&charInfo, 0, "hmtx"},
                                             {&charInfo, 1, "vmtx"},
                                             {&metricsOnly, 0, "metrics"}}) {
        sheet->Tabs()->setCurrentIndex(index);
        sheet->show();
        sheet->grab().save(folder + QStringLiteral("/illustration-page-%1.png").arg(QLatin1String(name)));
        sheet->hide();
    }
}

} // namespace
