// The text tool of the image import window: a box dragged on the picture, text typed
// in a chosen font, rendered into the picture when the box is finished; compared with
// HarfBuzz's own rendering of the same text.

#include "bitmap/fontbitmapdoc.h"
#include "bitmap/fontbitmapview.h"
#include "fakehost.h"
#include "ipafonts.h"
#include "require.h"
#include "testenv.h"

#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace texttooltest {

CDib WhiteTextPicture(int w, int h)
{
    CDib dib(w, h, 1);
    dib.ColorTable()[0] = {0, 0, 0, 0};
    dib.ColorTable()[1] = {0xFF, 0xFF, 0xFF, 0};
    dib.Clear();
    return dib;
}

// The picture as a grey image, top line first.
QImage PictureToGrey(const CDib& dib)
{
    QImage image(dib.Width(), dib.AbsHeight(), QImage::Format_Grayscale8);
    const bool zeroDark = dib.IsZeroDark();
    for (int y = 0; y < dib.AbsHeight(); ++y)
        for (int x = 0; x < dib.Width(); ++x)
            image.scanLine(dib.AbsHeight() - 1 - y)[x] = dib.IsBlack(x, y, zeroDark) ? 0 : 255;
    return image;
}

QRect InkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Agreement of the two inks with their boxes' top-left corners laid on each other.
double InkAgreement(const QImage& a, const QImage& b)
{
    const QRect boxA = InkBox(a), boxB = InkBox(b);
    if (boxA.isEmpty() || boxB.isEmpty())
        return 0;
    const int w = std::max(boxA.width(), boxB.width()), h = std::max(boxA.height(), boxB.height());
    auto ink = [](const QImage& image, const QRect& box, int x, int y) {
        const QPoint p = box.topLeft() + QPoint(x, y);
        return image.rect().contains(p) && qGray(image.pixel(p)) < 128;
    };
    int same = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            same += ink(a, boxA, x, y) == ink(b, boxB, x, y);
    return double(same) / (w * h);
}

}   // namespace texttooltest

using namespace texttooltest;

TEST(BitmapTextTool, TypedTextAgreesWithHarfBuzzRendering)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaexGothic)) << "fonts-ipaexfont is not installed";
    KV_REQUIRE(QFile::exists(QStringLiteral("/usr/bin/hb-view"))) << "libharfbuzz-bin (hb-view) is not installed";
    FakeHost host;
    const int fontId = QFontDatabase::addApplicationFont(ipafonts::kIpaexGothic);
    ASSERT_GE(fontId, 0);
    const QString family = QFontDatabase::applicationFontFamilies(fontId).value(0);
    const QString text = QStringLiteral("永字八法");

    // 50 px: 0.88 em of ascent, a whole pixel in both. 72 px: 63.36 pixels of ascent,
    // which the text metrics make whole rows.
    for (const int size : {50, 72}) {
        SCOPED_TRACE(size);
        CFontBitmapDoc doc;
        doc.Pictures().image = WhiteTextPicture(420, 130);
        doc.Pictures().undo.Reset(doc.Pictures().image);
        CFontBitmapView view(doc);
        view.resize(600, 300);
        view.show();
        view.SetTextFontName(family);
        view.SetTextFontSize(size);
        KvBitmapEditModel& editor = doc.Editor();
        editor.SetTool(KvBmpTool::Text);
        QWidget* canvas = view.viewport();
        QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, view.ImagePixelToDevice({5, 110}));
        QTest::mouseMove(canvas, view.ImagePixelToDevice({390, 10}));
        QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, view.ImagePixelToDevice({390, 10}));
        ASSERT_TRUE(editor.TextBoxVisible());
        ASSERT_TRUE(view.TextBox()->isVisible());
        view.TextBox()->setPlainText(text);
        editor.SetTool(KvBmpTool::Pen);   // finishes the box into the picture
        EXPECT_FALSE(view.TextBox()->isVisible());
        EXPECT_EQ(doc.Pictures().undo.Count(), 2);

        const QString png = testenv::MakeTempDir(QStringLiteral("texttool")) + QStringLiteral("/hb%1.png").arg(size);
        QProcess hb;
        hb.start(QStringLiteral("/usr/bin/hb-view"),
                 {QStringLiteral("--font-size=") + QString::number(size), QStringLiteral("--margin=4"), QStringLiteral("--output-format=png"),
                  QStringLiteral("--output-file=") + png, ipafonts::kIpaexGothic, text});
        ASSERT_TRUE(hb.waitForFinished(60000) && hb.exitCode() == 0) << hb.readAllStandardError().toStdString();
        const QImage reference = QImage(png).convertToFormat(QImage::Format_Grayscale8);
        ASSERT_FALSE(reference.isNull());
        const double agreement = InkAgreement(PictureToGrey(doc.Pictures().image), reference);
        if (qEnvironmentVariableIsSet("KANVEL_DUMP_TEXT")) {
            PictureToGrey(doc.Pictures().image).save(QStringLiteral("/tmp/i47_ours%1.png").arg(size));
            reference.save(QStringLiteral("/tmp/i47_hb%1.png").arg(size));
        }
        EXPECT_GE(agreement, 0.98);
        RecordProperty("agreement" + std::to_string(size), QString::number(agreement).toStdString());
    }
}

TEST(BitmapTextTool, LinesFollowEachOtherByWholeLineHeights)
{
    KV_REQUIRE(QFile::exists(ipafonts::kIpaexGothic)) << "fonts-ipaexfont is not installed";
    FakeHost host;
    const int fontId = QFontDatabase::addApplicationFont(ipafonts::kIpaexGothic);
    ASSERT_GE(fontId, 0);
    const QString family = QFontDatabase::applicationFontFamilies(fontId).value(0);
    // A line is the font's ascent and descent for the screen (1802 and 401 of 2048
    // units) in whole pixels: at 72 px 63 + 14 rows, not the 77.4 of the design; the
    // same stroke on the next line lies exactly that much lower.
    CFontBitmapDoc doc;
    doc.Pictures().image = WhiteTextPicture(120, 200);
    doc.Pictures().undo.Reset(doc.Pictures().image);
    CFontBitmapView view(doc);
    view.resize(400, 400);
    view.show();
    view.SetTextFontName(family);
    view.SetTextFontSize(72);
    doc.Editor().SetTool(KvBmpTool::Text);
    QWidget* canvas = view.viewport();
    QTest::mousePress(canvas, Qt::LeftButton, Qt::NoModifier, view.ImagePixelToDevice({2, 195}));
    QTest::mouseMove(canvas, view.ImagePixelToDevice({110, 5}));
    QTest::mouseRelease(canvas, Qt::LeftButton, Qt::NoModifier, view.ImagePixelToDevice({110, 5}));
    ASSERT_TRUE(view.TextBox()->isVisible());
    view.TextBox()->setPlainText(QStringLiteral("一\n一"));
    doc.Editor().SetTool(KvBmpTool::Pen);
    const QImage picture = PictureToGrey(doc.Pictures().image);
    std::vector<int> inkRows;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (qGray(picture.pixel(x, y)) < 128) {
                inkRows.push_back(y);
                break;
            }
    ASSERT_FALSE(inkRows.empty());
    // Two strokes of equal thickness, one line apart.
    std::vector<std::pair<int, int>> runs;
    for (int y : inkRows) {
        if (runs.empty() || y != runs.back().second + 1)
            runs.push_back({y, y});
        else
            runs.back().second = y;
    }
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].first - runs[0].first, 77);
    EXPECT_EQ(runs[1].second - runs[1].first, runs[0].second - runs[0].first);
}

TEST(BitmapTextTool, TransparentBoxKeepsBlackUnderTheLettersAndAClickMakesOneLine)
{
    FakeHost host;
    CFontBitmapDoc doc;
    doc.Pictures().image = WhiteTextPicture(200, 100);
    // A black band under the box.
    const bool zeroDark = doc.Pictures().image.IsZeroDark();
    for (int y = 40; y < 60; ++y)
        for (int x = 0; x < 200; ++x)
            doc.Pictures().image.SetBlack(x, y, zeroDark);
    doc.Pictures().undo.Reset(doc.Pictures().image);
    CFontBitmapView view(doc);
    view.resize(400, 300);
    view.show();
    view.SetTextFontName(QStringLiteral("Sans"));
    view.SetTextFontSize(20);
    KvBitmapEditModel& editor = doc.Editor();
    for (const bool transparent : {true, false}) {
        editor.SetTransparentBackground(transparent);
        editor.SetTool(KvBmpTool::Text);
        // A click: a box one line high and one line wide.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.ImagePixelToDevice({10, 30}));
        ASSERT_TRUE(editor.TextBoxVisible());
        EXPECT_EQ(editor.SelectionRect().height(), 21);
        EXPECT_EQ(editor.SelectionRect().width(), 21);
        view.TextBox()->setPlainText(QStringLiteral("."));
        editor.CommitPendingEdits();
        // Row 50 inside the box lies on the band: white only with an opaque box.
        EXPECT_EQ(doc.Pictures().image.IsBlack(25, 50, zeroDark), transparent) << transparent;
    }
}
