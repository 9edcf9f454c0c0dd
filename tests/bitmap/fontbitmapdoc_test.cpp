// The image import document without its window: loading, tracing, the options,
// finishing into the font's em box, and the dialogs' checks.

#include "bitmap/bmpdialogs.h"
#include "bitmap/fontbitmapdoc.h"
#include "bitmap/fontbitmapview.h"
#include "framework/floatspinbutton.h"
#include "bmpfiles.h"
#include "fakehost.h"
#include "platform/bytefile.h"
#include "platform/settingsstore.h"
#include "testenv.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QLabel>
#include <QSlider>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace bmpdoctest {

// Plays the window's part for the document. Answers come from target and optionsAnswer, which a
// test fills in before the call that needs them, and everything the document sends back is kept in
// plain fields to be checked afterwards. Calls with nothing worth recording do nothing.
struct ScriptedBitmapHost : KvBitmapDocHost {
    std::optional<KvImageTraceTarget> target;
    std::vector<CGlyphPoint> handed;
    // Starts at -2 because -1 is a value the document really hands over, when the glyph is to keep
    // its own advance width. A -2 left here means HandOutline was not called.
    int handedAdvance = -2;
    int handOvers = 0;
    int closes = 0;
    int tracingChanges = 0;
    // The options and the wallpaper flag a user would confirm. Left empty, it plays a cancelled
    // dialog.
    std::optional<std::pair<KvImageTraceOptions, bool>> optionsAnswer;

    std::optional<KvImageTraceTarget> CurrentFontTarget() override { return target; }
    void SetTracing(bool) override { ++tracingChanges; }
    void Pump() override {}
    void HandOutline(std::vector<CGlyphPoint> points, int advanceWidth) override
    {
        handed = std::move(points);
        handedAdvance = advanceWidth;
        ++handOvers;
    }
    bool SetWallpaper(const QString&, int) override { return false; }
    void CloseWindow() override { ++closes; }
    void Redraw() override {}
    // On a cancel both references stay untouched, so whatever the document passed in is what it
    // gets back.
    bool EditOptions(KvImageTraceOptions& options, bool& wallpaper) override
    {
        if (!optionsAnswer)
            return false;
        options = optionsAnswer->first;
        wallpaper = optionsAnswer->second;
        return true;
    }
};

using bmpfiles::WriteBmpFile;

// Ascent and descent add up to 1000, so a picture 101 pixels high scales by 1000 / 100 = 10 and
// the expected coordinates stay whole numbers.
KvImageTraceTarget Font880()
{
    KvImageTraceTarget t;
    t.ascent = 880;
    t.descent = 120;
    t.unitsPerEm = 1000;
    return t;
}

}   // namespace bmpdoctest

using namespace bmpdoctest;

TEST(FontBitmapDoc, LoadsPicturesOneBitBottomUpWithColourZeroBlack)
{
    FakeHost host;
    const QString dir = testenv::MakeTempDir(QStringLiteral("bmpdoc"));
    // The same rectangle is written in both row orders. Loading must give a positive height and
    // dark colour zero either way, so later code needs to know only one layout.
    for (const bool topDown : {false, true}) {
        CFontBitmapDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(
            WriteBmpFile(dir, QStringLiteral("p.bmp"), 30, 20, QRect(QPoint(2, 3), QPoint(5, 4)), topDown)));
        const CDib& image = doc.Pictures().image;
        EXPECT_EQ(image.BitCount(), 1);
        EXPECT_GT(image.Height(), 0);
        EXPECT_TRUE(image.IsZeroDark());
        // Rows 3..4 of the file's bit array: from the bottom when bottom-up, from the
        // top when top-down.
        const int row = topDown ? 20 - 1 - 3 : 3;
        // The top-down file's row 3 counts from the top and lands at 20 - 1 - 3 = 16 once rows
        // count from the bottom. The literal true says that colour zero is the dark one, which was
        // checked just above.
        EXPECT_TRUE(image.IsBlack(2, row, true)) << topDown;
        // The loaded picture itself is the first undo entry, the state that later edits go back
        // to.
        EXPECT_EQ(doc.Pictures().undo.Count(), 1);
        EXPECT_TRUE(doc.IsLoaded());
    }
    CFontBitmapDoc bad;
    const QString damaged = dir + QStringLiteral("/bad.bmp");
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Starts with the BMP signature, so a loader that looked only at the first two bytes would
    // take it.
    f.write("BM not a picture");
    f.close();
    EXPECT_FALSE(bad.OnOpenDocument(damaged));
    EXPECT_FALSE(bad.IsLoaded());
    ASSERT_FALSE(host.m_messages.empty());
    EXPECT_EQ(host.m_messages.back().text, InvalidBitmapMessage());
}

TEST(FontBitmapDoc, FinishingScalesToTheEmBoxWithTheAdvanceWidth)
{
    FakeHost host;
    const QString dir = testenv::MakeTempDir(QStringLiteral("bmpdoc"));
    // One picture size with the result expected of it. The scale is the usable em height over
    // (height - 1), because contours run through pixel centres, and dx and dy are added after
    // scaling. An advance of -1 means that no width is handed over.
    struct Case {
        int width, height;
        bool extension;
        double scale;
        int dx, dy;
        int advance;
    };
    const Case cases[] = {
        {51, 101, false, 10.0, 0, -120, 500},   // (1000) / 100; advance 50 x 10
        {51, 81, true, 10.0, 50, -20, -1},      // (1000 - 200) / 80; offsets 50 and 100
    };
    for (const Case& c : cases) {
        // With the extension on, the offset of 100 is taken off the em height at both ends, which
        // gives (1000 - 200) / 80 = 10. It also lifts the outline, so dy is 100 - 120 = -20.
        if (c.extension) {
            RegWriteDWORD(kvsettings::kSectionSettings, QStringLiteral("EnableBmpTraceExtention"), 1);
            RegWriteDWORD(kvsettings::kSectionSettings, QStringLiteral("BmpTraceOffsetX"), 50);
            RegWriteDWORD(kvsettings::kSectionSettings, QStringLiteral("BmpTraceOffsetY"), 100);
        }
        ScriptedBitmapHost scripted;
        scripted.target = Font880();
        CFontBitmapDoc doc(&scripted);
        ASSERT_TRUE(doc.OnOpenDocument(WriteBmpFile(dir, QStringLiteral("r.bmp"), c.width, c.height,
                                                    QRect(QPoint(10, 20), QPoint(30, 40)))));
        doc.OnTrace();
        ASSERT_TRUE(doc.HasTraceResult());
        // SetTracing is counted whatever its argument: one call as the trace begins and one as it
        // ends.
        EXPECT_EQ(scripted.tracingChanges, 2);
        // The straight edges must come down to the four corners, with no points left along them.
        ASSERT_EQ(doc.TracedPoints().size(), 4u);
        doc.OnImportFinish();
        ASSERT_EQ(scripted.handOvers, 1);
        ASSERT_EQ(scripted.handed.size(), 4u);
        // The extremes of int16_t, so the first point replaces both. They have the same type as
        // the coordinates because std::min and std::max take two values of one type.
        int16_t xMin = 32767, yMax = -32768;
        for (const CGlyphPoint& p : scripted.handed) {
            xMin = std::min(xMin, p.x);
            yMax = std::max(yMax, p.y);
        }
        // The rectangle's left edge is x = 10 and its highest row is 40. The first case gives 100
        // and 400 - 120 = 280, the second 100 + 50 = 150 and 400 - 20 = 380.
        EXPECT_EQ(xMin, int(10 * c.scale) + c.dx);
        EXPECT_EQ(yMax, int(40 * c.scale) + c.dy);
        EXPECT_EQ(scripted.handedAdvance, c.advance);
        // The setting is stored outside the document and would change the scale and advance in
        // later tests, so it is switched off again.
        if (c.extension)
            RegWriteDWORD(kvsettings::kSectionSettings, QStringLiteral("EnableBmpTraceExtention"), 0);
    }
}

TEST(FontBitmapDoc, OnePixelHighPictureFinishesAtOneUnitAPixel)
{
    FakeHost host;
    ScriptedBitmapHost scripted;
    scripted.target = Font880();
    CFontBitmapDoc doc(&scripted);
    // This QRect takes a width and a height, so all 40 pixels are black. The rectangles given as
    // two QPoints elsewhere include both corners.
    ASSERT_TRUE(doc.OnOpenDocument(WriteBmpFile(testenv::MakeTempDir(QStringLiteral("bmpdoc")),
                                                QStringLiteral("line.bmp"), 40, 1, QRect(0, 0, 40, 1))));
    doc.OnTrace();
    ASSERT_TRUE(doc.HasTraceResult());
    doc.OnImportFinish();
    // An empty outline is still handed over, along with its advance width, rather than treated as
    // a failure.
    EXPECT_EQ(scripted.handOvers, 1);
    EXPECT_TRUE(scripted.handed.empty());   // a one-pixel-high run has no contour
    EXPECT_EQ(scripted.handedAdvance, 39);  // (width - 1) x 1, not a division by zero
}

TEST(FontBitmapDoc, TraceResultLocksTheEditorAndBitmapEditGoesBack)
{
    FakeHost host;
    ScriptedBitmapHost scripted;
    // The host has no font target here: tracing and going back to the editor work without one.
    CFontBitmapDoc doc(&scripted);
    ASSERT_TRUE(doc.OnOpenDocument(WriteBmpFile(testenv::MakeTempDir(QStringLiteral("bmpdoc")), QStringLiteral("r.bmp"),
                                                40, 40, QRect(QPoint(5, 5), QPoint(20, 20)))));
    doc.OnTrace();
    ASSERT_TRUE(doc.HasTraceResult());
    EXPECT_TRUE(doc.Editor().IsLocked());
    // The point lies inside the black square and would be a valid place to draw, so only the lock
    // can refuse it. The same press is accepted below once the trace is dropped.
    EXPECT_FALSE(doc.Editor().Press({10, 10}, {}));
    // The picture shows grey under the contours, black again afterwards.
    const RGBQUAD dark = doc.Pictures().image.ColorTable()[0];
    // The grey is colour table entry 0, not changed pixels, which is why going back has to restore
    // that entry to 0.
    EXPECT_EQ(dark.rgbRed, 192);
    doc.OnBitmapEdit();
    EXPECT_FALSE(doc.HasTraceResult());
    EXPECT_TRUE(doc.TracedPoints().empty());
    EXPECT_EQ(doc.Pictures().image.ColorTable()[0].rgbRed, 0);
    EXPECT_TRUE(doc.Editor().Press({10, 10}, {}));
    // Cancel outside a trace closes the window.
    doc.OnImportCancel();
    EXPECT_EQ(scripted.closes, 1);
}

TEST(FontBitmapDoc, OptionsAreStoredAndRederiveTheCurves)
{
    FakeHost host;
    ScriptedBitmapHost scripted;
    CFontBitmapDoc doc(&scripted);
    ASSERT_TRUE(doc.OnOpenDocument(WriteBmpFile(testenv::MakeTempDir(QStringLiteral("bmpdoc")), QStringLiteral("r.bmp"),
                                                40, 40, QRect(QPoint(5, 5), QPoint(20, 20)))));
    doc.OnTrace();
    ASSERT_EQ(doc.TracedPoints().size(), 4u);
    // Starts from the document's current options, so the fields not set below keep their values.
    KvImageTraceOptions options = doc.Options();
    options.curvePoints = 4;
    options.lineLimit = 77;
    options.fitKind = 2;
    options.noiseThreshold = 321;
    options.medianFilter = true;
    options.medianAperture = 3;
    scripted.optionsAnswer = std::pair{options, true};
    doc.OnTraceOptions();
    // Confirming the options during a trace keeps the document in the trace; it does not drop back
    // to the editor.
    EXPECT_TRUE(doc.HasTraceResult());
    EXPECT_EQ(doc.TracedPoints().size(), 4u);   // traced again through the filter
    // The setting names the options are stored under, with flags stored as 1. The wallpaper flag,
    // the second half of the host's answer, is stored beside them although it is not part of
    // KvImageTraceOptions.
    const std::pair<const char*, uint32_t> stored[] = {
        {"nBSplineNumPoint", 4},         {"nBSplineLineLimit", 77},  {"nBmpOptionFitKind", 2},
        {"bBmpOptionSetBackPaper", 1},   {"nBmpOptionNoiseThreshold", 321},
        {"bBmpOptionMedianFilter", 1},   {"nBmpOptionMedianFilterSize", 3},
    };
    for (const auto& [name, value] : stored) {
        // None of the expected values is 0, so a value that was not filled in shows up as a
        // mismatch.
        uint32_t read = 0;
        ASSERT_TRUE(RegReadDWORD(kvsettings::kSectionSettings, QString::fromLatin1(name), read)) << name;
        EXPECT_EQ(read, value) << name;
    }
    CFontBitmapDoc next;   // a new document starts with them
    EXPECT_EQ(next.Options().lineLimit, 77);
    EXPECT_TRUE(next.Wallpaper());
    // A cancelled dialog changes nothing.
    scripted.optionsAnswer.reset();
    doc.OnTraceOptions();
    EXPECT_EQ(doc.Options().curvePoints, 4);
    // Put the defaults back for the other tests.
    scripted.optionsAnswer = std::pair{KvImageTraceOptions{}, false};
    doc.OnTraceOptions();
}

TEST(BmpDialogs, OptionDialogChecksTheApertureAndDefaultsNeedOk)
{
    FakeHost host;
    // An even number gets the message about odd numbers, while odd numbers outside 3 to 9, such as
    // 1 and 11, get the one that names the range. An empty string means the aperture is accepted.
    EXPECT_EQ(MedianApertureMessage(4), QStringLiteral("フィルタの口径は奇数で設定してください。"));
    EXPECT_EQ(MedianApertureMessage(11), QStringLiteral("フィルタの口径は3～9の奇数で設定してください。"));
    EXPECT_EQ(MedianApertureMessage(1), QStringLiteral("フィルタの口径は3～9の奇数で設定してください。"));
    EXPECT_TRUE(MedianApertureMessage(9).isEmpty());

    CBmpOptionDlg dialog;
    KvImageTraceOptions options;
    options.curvePoints = 3;
    options.medianAperture = 7;
    options.medianFilter = false;
    dialog.SetOptions(options, false);
    // exec() blocks in its own event loop, so the steps are queued beforehand and run once that
    // loop starts. They must end by closing the dialog, or exec() would not return. The other
    // dialog tests here work the same way.
    QTimer::singleShot(0, &dialog, [&] {
        // The aperture is checked even with the filter off.
        dialog.m_pAperture->setText(QStringLiteral("4"));
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        dialog.OnDefaults();
        // The defaults go into the controls only: curve points from 3 to 2 and the aperture to 5.
        // The median filter is off by default, which greys the aperture, while noise removal is
        // on.
        EXPECT_EQ(dialog.m_pCurveSlider->value(), 2);
        EXPECT_EQ(dialog.m_pAperture->text(), QStringLiteral("5"));
        EXPECT_FALSE(dialog.m_pAperture->isEnabled());
        EXPECT_TRUE(dialog.m_pNoise->isEnabled());
        dialog.reject();
    });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    ASSERT_FALSE(host.m_messages.empty());
    EXPECT_EQ(host.m_messages.back().text, QStringLiteral("フィルタの口径は奇数で設定してください。"));
    KvImageTraceOptions back;
    bool wallpaper = true;
    // Reads the values the dialog holds, not its controls. The controls last showed 2 and 5, yet 3
    // and 7 come back because nothing was accepted.
    dialog.GetOptions(back, wallpaper);
    EXPECT_EQ(back.curvePoints, 3);   // defaults and cancel leave the values
    EXPECT_EQ(back.medianAperture, 7);
}

TEST(BmpDialogs, RotateEnablesAnglesOnlyForATurnAndCanvasSizeRefusesOutOfRange)
{
    FakeHost host;
    CBmpRotateDlg rotate;
    // Set before exec(), because the dialog takes its starting choice from these members when it
    // opens. Kind 0 needs no angle, so the angle buttons begin disabled.
    rotate.m_nKind = 0;
    rotate.m_nAngle = 0;
    QTimer::singleShot(0, &rotate, [&] {
        for (QAbstractButton* b : rotate.m_pAngle->buttons())
            EXPECT_FALSE(b->isEnabled());
        // The number is the button's id in its group, and the same number comes back in m_nKind
        // after accepting.
        rotate.m_pKind->button(2)->click();
        for (QAbstractButton* b : rotate.m_pAngle->buttons())
            EXPECT_TRUE(b->isEnabled());
        rotate.m_pAngle->button(1)->click();
        rotate.accept();
    });
    ASSERT_EQ(rotate.exec(), QDialog::Accepted);
    EXPECT_EQ(rotate.m_nKind, 2);
    EXPECT_EQ(rotate.m_nAngle, 1);

    // One below and one above the accepted range of 1 to 10000.
    for (const char* bad : {"0", "10001"}) {
        CCampusSizeDlg size;
        size.m_nWidth = 100;
        size.m_nHeight = 50;
        QTimer::singleShot(0, &size, [&] {
            size.m_pWidth->setText(QString::fromLatin1(bad));
            size.accept();
            EXPECT_TRUE(size.isVisible()) << bad;
            size.reject();
        });
        EXPECT_EQ(size.exec(), QDialog::Rejected);
        // A refused entry must not reach the member, so the width is still the one set before
        // opening.
        EXPECT_EQ(size.m_nWidth, 100u);
    }
    CBmpExpandShearDlg shear;
    shear.m_nScaleX = shear.m_nScaleY = 100;
    QTimer::singleShot(0, &shear, [&] {
        // The third edit field feeds m_nShearX. 90 is refused with the dialog left open, so the
        // entry can be corrected and accepted in the same run; -89 is still allowed.
        shear.m_pEdits[2]->setText(QStringLiteral("90"));
        shear.accept();
        EXPECT_TRUE(shear.isVisible());
        shear.m_pEdits[2]->setText(QStringLiteral("-89"));
        shear.accept();
    });
    ASSERT_EQ(shear.exec(), QDialog::Accepted);
    EXPECT_EQ(shear.m_nShearX, -89);
}

// The numbers with spin buttons: each spin steps its own field within its range and
// stops at the ends; the trace options' two numbers go grey with their labels and
// spins while their check boxes are off.
TEST(BmpDialogs, SpinButtonsStepTheirFieldsWithinRangeAndGreyWithTheirLabels)
{
    FakeHost host;
    CCampusSizeDlg size;
    CBmpOptionDlg options;
    // The spin button is looked up by its object name, while the field is the dialog's own
    // pointer, so the check that they are buddies compares two independent sources.
    struct Case {
        QDialog* dialog;
        const char* spin;
        QLineEdit* field;
        int lower, upper;
    };
    const Case cases[] = {
        {&size, "1270", size.m_pWidth, 1, 10000},
        {&size, "1271", size.m_pHeight, 1, 10000},
        {&options, "1280", options.m_pNoise, 1, 1000},
        {&options, "1282", options.m_pAperture, 3, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spin);
        auto* spin = c.dialog->findChild<CFloatSpinButtonCtrl*>(QString::fromLatin1(c.spin));
        ASSERT_NE(spin, nullptr);
        EXPECT_EQ(spin->Buddy(), c.field);
        // Starts one below the top: the first step reaches the limit and the second must stay
        // there. For the width that is 9999, 10000, 10000.
        c.field->setText(QString::number(c.upper - 1));
        spin->Step(true);
        EXPECT_EQ(c.field->text(), QString::number(c.upper));
        spin->Step(true);
        EXPECT_EQ(c.field->text(), QString::number(c.upper));
        c.field->setText(QString::number(c.lower));
        spin->Step(false);
        EXPECT_EQ(c.field->text(), QString::number(c.lower));
    }

    KvImageTraceOptions values;
    // Both check boxes are set opposite to their defaults, so the grey states below have to come
    // from SetOptions.
    values.deleteNoise = false;
    values.medianFilter = true;
    options.SetOptions(values, false);
    // Turns the states into one line of text, so a failed comparison shows which widget differs. A
    // widget that does not exist reads as "missing" instead of being dereferenced.
    const auto enabled = [&options](std::initializer_list<const char*> ids) {
        QStringList states;
        for (const char* id : ids) {
            const QWidget* w = options.findChild<QWidget*>(QString::fromLatin1(id));
            states << (w ? (w->isEnabled() ? QStringLiteral("on") : QStringLiteral("off")) : QStringLiteral("missing"));
        }
        return states.join(QLatin1Char(' '));
    };
    QTimer::singleShot(0, &options, [&] {
        EXPECT_EQ(enabled({"1281", "1000", "1280"}), QStringLiteral("off off off"));
        EXPECT_EQ(enabled({"1334", "1333", "1282"}), QStringLiteral("on on on"));
        // Both boxes are flipped together and the two groups must swap, which shows that each
        // group follows its own box.
        options.m_pDeleteNoise->click();
        options.m_pMedian->click();
        EXPECT_EQ(enabled({"1281", "1000", "1280"}), QStringLiteral("on on on"));
        EXPECT_EQ(enabled({"1334", "1333", "1282"}), QStringLiteral("off off off"));
        options.reject();
    });
    // The result is not looked at: the loop runs only so that the queued checks happen.
    options.exec();
}

// 伸縮と傾き shows an icon beside each of its four numbers, each its own picture.
TEST(BmpDialogs, StretchAndShearShowAnIconForEachNumber)
{
    CBmpExpandShearDlg dialog;
    std::map<int, QImage> icons;
    // Icon labels are told apart from caption labels by their iconId property. The map is keyed by
    // that id, so two labels sharing one would leave fewer than four entries.
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->property("iconId").isValid())
            icons[label->property("iconId").toInt()] = label->pixmap().toImage();
    }
    ASSERT_EQ(icons.size(), 4u);
    for (const int id : {348, 350, 351, 352}) {
        SCOPED_TRACE(id);
        // Checked before indexing, because operator[] on a map would insert an empty image for an
        // id that is not there.
        ASSERT_TRUE(icons.count(id));
        const QImage& image = icons[id];
        ASSERT_FALSE(image.isNull());
        // Counts the pixels that are not fully transparent. More than an eighth of the icon must
        // be drawn, over 128 pixels for one of 32 x 32, so a blank or nearly blank picture fails.
        int drawn = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                drawn += qAlpha(image.pixel(x, y)) > 0;
        EXPECT_GT(drawn, image.width() * image.height() / 8);
        // Comparing two QImages compares their contents, so the same picture used under two ids is
        // caught.
        for (const auto& [other, picture] : icons)
            EXPECT_TRUE(other == id || picture != image) << other;
    }
}

TEST(FontBitmapDoc, ClipboardPicturesAreCheckedAndBoundedBeforeTheyFloat)
{
    FakeHost host;
    CDib picture;
    EXPECT_FALSE(ClipboardImageToPicture(QImage(), picture));
    // Only 32770 pixels in all, so it is the length of the side that is refused, not the area.
    EXPECT_FALSE(ClipboardImageToPicture(QImage(16385, 2, QImage::Format_Mono), picture));
    // Refused images leave the destination as it was.
    EXPECT_TRUE(picture.IsEmpty());
    // A grey picture: dark pixels black, light ones white, rows upside up.
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixel(0, 0, qRgb(20, 20, 20));
    image.setPixel(3, 2, qRgb(200, 200, 200));
    ASSERT_TRUE(ClipboardImageToPicture(image, picture));
    EXPECT_EQ(picture.Width(), 4);
    EXPECT_EQ(picture.AbsHeight(), 3);
    EXPECT_TRUE(picture.IsBlack(0, 2, picture.IsZeroDark()));   // the top line is the last row
    // The image's bottom line becomes row 0, and the light grey of 200 there turns white.
    EXPECT_FALSE(picture.IsBlack(3, 0, picture.IsZeroDark()));

    // Pasted: floating at the top-left corner, one undo picture with it stamped.
    CFontBitmapDoc doc;
    // Builds by hand what loading a file would leave: a one-bit picture with colour zero black,
    // and an undo list holding just that picture.
    doc.Pictures().image = CDib(10, 10, 1);
    doc.Pictures().image.ColorTable()[0] = {0, 0, 0, 0};
    doc.Pictures().image.ColorTable()[1] = {0xFF, 0xFF, 0xFF, 0};
    doc.Pictures().image.Clear();
    doc.Pictures().undo.Reset(doc.Pictures().image);
    doc.OnEditPaste(picture);
    EXPECT_TRUE(doc.Editor().IsFloating());
    // Rows count from the bottom, so three rows at the top of a ten-row picture start at 10 - 3 =
    // 7.
    EXPECT_EQ(doc.Editor().SelectionRect(), QRect(0, 7, 4, 3));
    EXPECT_EQ(doc.Pictures().undo.Count(), 2);
    doc.OnEditClear();   // dropped: the picture stays without it
    EXPECT_FALSE(doc.Editor().IsFloating());
    // The pasted picture's dark pixel (0, 2) stood at row 7 + 2 = 9, so white here shows that the
    // stamp is gone.
    EXPECT_TRUE(doc.Pictures().image.IsWhite(0, 9, doc.Pictures().image.IsZeroDark()));
    // Dropping the paste adds an undo entry of its own, so it can itself be undone.
    EXPECT_EQ(doc.Pictures().undo.Count(), 3);
}

TEST(BmpDialogs, FromOutlineKeepsTheGivenPercentageUntilTheSliderMoves)
{
    FakeHost host;
    {
        // A stored value outside the slider's range comes back as it was given.
        CBmpFromOutlineDlg dialog;
        dialog.m_nPercent = 12;
        QTimer::singleShot(0, &dialog, [&] {
            EXPECT_EQ(dialog.m_pValue->text(), QStringLiteral("12"));
            // The slider can only stand at its end, 9, while the text shows the real 12. The
            // dialog must not take the slider's limited position for a choice by the user, or
            // accepting would turn 12 into 9.
            EXPECT_EQ(dialog.m_pSlider->value(), 9);
            dialog.accept();
        });
        ASSERT_EQ(dialog.exec(), QDialog::Accepted);
        EXPECT_EQ(dialog.m_nPercent, 12);
        EXPECT_FALSE(dialog.m_bAllSizes);
    }
    CBmpFromOutlineDlg dialog;
    dialog.m_nPercent = 3;
    QTimer::singleShot(0, &dialog, [&] {
        // Moving the slider makes its position the value: the text follows at once, and accepting
        // returns 7 instead of the 3 given.
        dialog.m_pSlider->setValue(7);
        EXPECT_EQ(dialog.m_pValue->text(), QStringLiteral("7"));
        dialog.m_pAllSizes->setChecked(true);
        dialog.accept();
    });
    ASSERT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.m_nPercent, 7);
    EXPECT_TRUE(dialog.m_bAllSizes);
}
