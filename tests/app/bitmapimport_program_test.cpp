// The whole program on a virtual display: with an IPA glyph open, a picture saved by
// ImageMagick is imported (ファイル > インポート > ビットマップファイル), its window's
// dialogs are opened and closed, it is drawn on with the pen, traced and finished with
// OK; the glyph's window then shows the outline. The screens are kept in
// test-artifacts/ (bitmap_stretch_shear.png, bitmap_canvas_size.png,
// bitmap_trace_options.png, bitmap_drawn.png, bitmap_traced.png, bitmap_finished.png)
// to be looked at.

#include "ipafonts.h"
#include "randomgestures.h"
#include "require.h"
#include "testenv.h"
#include "virtualdisplay.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <iostream>

namespace {

using ipafonts::kIpaGothic;

// Where the random gestures land, from the top-left corner of the main window.
const QRect kPaintRegion(46, 145, 560, 400);
// The import bar's ｵﾌﾟｼｮﾝ... button, from the same corner.
const QPoint kOptionsButton(500, 118);
// The paint tools' テキスト (A), and a white place of the picture, from the same corner.
const QPoint kTextTool(83, 262);
const QPoint kPictureCorner(200, 200);

class BitmapImportProgram : public KvVirtualDisplayTest {
protected:
    // A white picture with a black ring, as ImageMagick saves it; empty when it fails.
    static QString MakeRingPicture()
    {
        const QString picture = testenv::MakeTempDir(QStringLiteral("bmpimport")) + QStringLiteral("/ring.bmp");
        QProcess convert;
        convert.start(QStringLiteral("/usr/bin/convert"),
                      {QStringLiteral("-size"), QStringLiteral("500x500"), QStringLiteral("xc:white"),
                       QStringLiteral("-fill"), QStringLiteral("black"), QStringLiteral("-draw"),
                       QStringLiteral("circle 250,250 250,60"), QStringLiteral("-fill"), QStringLiteral("white"),
                       QStringLiteral("-draw"), QStringLiteral("circle 250,250 250,140"), QStringLiteral("-type"),
                       QStringLiteral("truecolor"), picture});
        return convert.waitForFinished(60000) && convert.exitCode() == 0 ? picture : QString();
    }

    // The program on IPA Gothic under openbox; its main window once it shows, empty
    // when it does not.
    QString StartUnderWindowManager()
    {
        if (!m_display.StartWindowManager() || !m_display.StartProgram({kIpaGothic}))
            return {};
        const QString main = m_display.WaitForMainWindow();
        QThread::msleep(800);
        return main;
    }

    // ファイル(&F) > インポート(&I) > ビットマップファイル(&B)...: the path typed in.
    bool ImportPicture(const QString& picture)
    {
        if (!m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("i"), QStringLiteral("b")}))
            return false;
        QThread::msleep(1500);
        if (!m_display.Type(picture) || !m_display.Keys({QStringLiteral("Return")}))
            return false;
        QThread::msleep(1500);
        return true;
    }

    // 伸縮と傾き, キャンパスのサイズ and the trace options, each looked at and closed
    // with nothing changed. In 伸縮と傾き Alt+E reaches the vertical shear, whose
    // range refuses 90 (the horizontal scale, which has the focus first, takes it).
    void ShowTheDialogs(const QString& main)
    {
        m_display.Focus(main);
        // 変形(&I) > 伸縮と傾き(&S)...
        ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+i"), QStringLiteral("s")}));
        const QString stretch = m_display.WaitForWindow(QStringLiteral("^伸縮と傾き$"), 15000);
        ASSERT_FALSE(stretch.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
        QThread::msleep(500);
        EXPECT_FALSE(m_display.Screenshot(QStringLiteral("bitmap_stretch_shear")).isEmpty());
        ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+e"), QStringLiteral("ctrl+a")}));
        ASSERT_TRUE(m_display.Type(QStringLiteral("90")));
        ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
        const QString refusal = m_display.WaitForWindow(QStringLiteral("^Kanvel$"), 15000);
        EXPECT_FALSE(refusal.isEmpty()) << "90 was not typed into the vertical shear";
        if (!refusal.isEmpty()) {
            EXPECT_FALSE(m_display.Screenshot(QStringLiteral("bitmap_stretch_shear_refused")).isEmpty());
            m_display.Focus(refusal);
            ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
            ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^Kanvel$")));
            m_display.Focus(stretch);
            ASSERT_TRUE(m_display.Keys({QStringLiteral("Escape")}));
        }
        ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^伸縮と傾き$")));

        // 変形(&I) > キャンパスのサイズ(&A)...
        m_display.Focus(main);
        QThread::msleep(300);
        ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+i"), QStringLiteral("a")}));
        ASSERT_FALSE(m_display.WaitForWindow(QStringLiteral("^キャンパスのサイズ$"), 15000).isEmpty());
        QThread::msleep(500);
        EXPECT_FALSE(m_display.Screenshot(QStringLiteral("bitmap_canvas_size")).isEmpty());
        ASSERT_TRUE(m_display.Keys({QStringLiteral("Escape")}));
        ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^キャンパスのサイズ$")));

        // ｵﾌﾟｼｮﾝ... on the import bar, right of the window's other buttons.
        const std::optional<QRect> window = m_display.WindowGeometry(main);
        ASSERT_TRUE(window.has_value());
        ASSERT_TRUE(m_display.Click(window->topLeft() + kOptionsButton));
        const QString options = m_display.WaitForWindow(QStringLiteral("^オプション$"), 15000);
        ASSERT_FALSE(options.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
        QThread::msleep(500);
        EXPECT_FALSE(m_display.Screenshot(QStringLiteral("bitmap_trace_options")).isEmpty());
        m_display.Focus(options);
        ASSERT_TRUE(m_display.Keys({QStringLiteral("Escape")}));
        ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^オプション$")));
        m_display.Focus(main);
    }
};

TEST_F(BitmapImportProgram, PictureDrawnTracedAndFinishedIntoTheGlyph)
{
    KV_REQUIRE(QFile::exists(kIpaGothic)) << "IPA Gothic is not installed";
    KV_REQUIRE(QFile::exists(QStringLiteral("/usr/bin/convert"))) << "ImageMagick is not installed";
    const QString picture = MakeRingPicture();
    ASSERT_FALSE(picture.isEmpty());

    ASSERT_TRUE(m_display.StartProgram({kIpaGothic}));
    const QString main = m_display.WaitForMainWindow();
    ASSERT_FALSE(main.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(800);
    // The edit window's drawing of あ, before and after the import.
    const std::optional<QRect> window = m_display.WindowGeometry(main);
    ASSERT_TRUE(window.has_value());
    const QRect glyphArea = QRect(60, 150, 430, 300).translated(window->topLeft());
    const QImage before = m_display.SettledRegion(glyphArea, QStringLiteral("bitmap_before"));
    ASSERT_FALSE(before.isNull());
    ASSERT_TRUE(ImportPicture(picture));
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("bitmap_opened")).isEmpty());
    ShowTheDialogs(main);

    // The pen (the window's first tool) across the picture's middle: the view shows
    // the picture from its top-left corner, under the import bar and right of the tools.
    const std::optional<QRect> area = m_display.WindowGeometry(main);
    ASSERT_TRUE(area.has_value());
    const QPoint from = area->topLeft() + QPoint(area->width() / 4, area->height() / 3);
    const QPoint to = from + QPoint(200, 40);
    m_display.Drag(from, to);
    QThread::msleep(500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("bitmap_drawn")).isEmpty());

    // トレース(&T) > 輪郭トレース(&O), then ファイル(&F) > イメージ取り込み終了(&X).
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+t"), QStringLiteral("o")}));
    QThread::msleep(1500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("bitmap_traced")).isEmpty());
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("x")}));
    // The traced ring joined あ's outline: its edit window draws it.
    const QImage after = m_display.SettledRegion(glyphArea, QStringLiteral("bitmap_finished"),
                                                 [&before](const QImage& now) { return now != before; });
    EXPECT_NE(after, before) << "the traced outline did not reach the edit window";
    // Its points come selected, drawn as filled red and blue squares.
    const auto markerPixels = [](const QImage& image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QRgb c = image.pixel(x, y) & 0xFFFFFF; c == 0xFF0000 || c == 0x0000FF)
                    ++count;
        return count;
    };
    EXPECT_GT(markerPixels(after), markerPixels(before) + 500);
    EXPECT_TRUE(m_display.ProgramRunning());
}

// Random clicks, drags, double clicks and keys over the paint tools, their options
// panel and the picture: the program keeps running. A short run here; a long one by
// hand with KANVEL_RANDOM_RUN_SECONDS.
TEST_F(BitmapImportProgram, RandomGesturesOverThePaintToolsKeepTheProgramRunning)
{
    KV_REQUIRE(QFile::exists(kIpaGothic)) << "IPA Gothic is not installed";
    KV_REQUIRE(QFile::exists(QStringLiteral("/usr/bin/convert"))) << "ImageMagick is not installed";
    const QString picture = MakeRingPicture();
    ASSERT_FALSE(picture.isEmpty());
    ASSERT_TRUE(m_display.StartProgram({kIpaGothic}));
    const QString main = m_display.WaitForMainWindow();
    ASSERT_FALSE(main.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(800);
    ASSERT_TRUE(ImportPicture(picture));
    const std::optional<QRect> window = m_display.WindowGeometry(main);
    ASSERT_TRUE(window.has_value());
    // The picture's window opens at the top-left corner of the window area: its tool
    // bar and options panel down its left side, the picture right of them, the import
    // bar above (left alone: its buttons end the import).
    const QRect region = kPaintRegion.translated(window->topLeft());
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("bitmap_random_before")).isEmpty());
    KvRandomGestures gestures(m_display, region,
                              {QStringLiteral("Escape"), QStringLiteral("Delete"), QStringLiteral("ctrl+z"),
                               QStringLiteral("ctrl+y"), QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c"),
                               QStringLiteral("ctrl+v"), QStringLiteral("ctrl+x"), QStringLiteral("ctrl+i"),
                               QStringLiteral("a"), QStringLiteral("Return"), QStringLiteral("BackSpace")});
    EXPECT_TRUE(gestures.Run(KvRandomGestures::Seconds(20))) << gestures.Log();
    std::cout << gestures.Log() << std::endl;
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("bitmap_random_after")).isEmpty());
}

// The tracing window left where it opened, over part of the glyph's window: right
// after OK the glyph's window shows the traced ring whole, as a repaint of it (Ctrl+@,
// which fits the glyph to the window it already fits) shows it
// (bitmap_partial_finished.png, bitmap_partial_repainted.png).
TEST_F(BitmapImportProgram, TheTracedOutlineIsDrawnWholeRightAfterOk)
{
    KV_REQUIRE(QFile::exists(kIpaGothic)) << "IPA Gothic is not installed";
    KV_REQUIRE(QFile::exists(QStringLiteral("/usr/bin/convert"))) << "ImageMagick is not installed";
    const QString picture = MakeRingPicture();
    ASSERT_FALSE(picture.isEmpty());

    const QString main = StartUnderWindowManager();
    ASSERT_FALSE(main.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    const std::optional<QRect> window = m_display.WindowGeometry(main);
    ASSERT_TRUE(window.has_value());
    // The workspace below the bars and above the status bar.
    const QRect workspace = window->adjusted(0, 110, 0, -40);
    const QImage before = m_display.SettledRegion(workspace, QStringLiteral("bitmap_partial_before"));
    ASSERT_FALSE(before.isNull());

    ASSERT_TRUE(ImportPicture(picture));
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("bitmap_partial_opened")).isEmpty());
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+t"), QStringLiteral("o")}));
    QThread::msleep(1500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("bitmap_partial_traced")).isEmpty());
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("x")}));
    const QImage finished = m_display.SettledRegion(workspace, QStringLiteral("bitmap_partial_finished"),
                                                    [&before](const QImage& now) { return now != before; });
    ASSERT_NE(finished, before) << "the traced outline did not reach the edit window";

    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+at")}));
    QThread::msleep(500);
    const QImage repainted = m_display.SettledRegion(workspace, QStringLiteral("bitmap_partial_repainted"));
    int differing = 0;
    for (int y = 0; y < finished.height() && y < repainted.height(); ++y)
        for (int x = 0; x < finished.width() && x < repainted.width(); ++x)
            differing += finished.pixel(x, y) != repainted.pixel(x, y);
    EXPECT_EQ(differing, 0) << "the view right after OK differs from its repaint in " << differing << " pixels";
    EXPECT_TRUE(m_display.ProgramRunning());
}

} // namespace

namespace {

// The text tool's floating font bar is a tool window, and a window manager minimises
// a tool window together with the window it belongs to, the whole program; openbox
// offers minimising whatever buttons the window asks for. The bar draws its own mini
// frame, a caption and a close button, and asks the window manager for none
// (bitmap_font_bar.png).
TEST_F(BitmapImportProgram, TheFloatingFontBarHasNoMinimiseButton)
{
    KV_REQUIRE(QFile::exists(kIpaGothic)) << "IPA Gothic is not installed";
    KV_REQUIRE(QFile::exists(QStringLiteral("/usr/bin/convert"))) << "ImageMagick is not installed";
    KV_REQUIRE(QFile::exists(QStringLiteral("/usr/bin/xprop"))) << "xprop (x11-utils) is not installed";
    const QString picture = MakeRingPicture();
    ASSERT_FALSE(picture.isEmpty());

    const QString main = StartUnderWindowManager();
    ASSERT_FALSE(main.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    ASSERT_TRUE(ImportPicture(picture));
    const QStringList before = m_display.ProgramWindows(QStringLiteral("^.*$"));
    // Clicks within the main window, as xdotool places them there (the window
    // manager's frame moves the window on the screen).
    const auto click = [&](QPoint at) {
        bool ok = false;
        m_display.Xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"), main,
                           QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")},
                          &ok);
        QThread::msleep(300);
        return ok;
    };
    ASSERT_TRUE(click(kTextTool));
    ASSERT_TRUE(click(kPictureCorner));
    QString bar;
    KvVirtualDisplay::WaitUntil(
        [&] {
            for (const QString& w : m_display.ProgramWindows(QStringLiteral("^.*$")))
                if (!before.contains(w))
                    bar = w;
            return !bar.isEmpty();
        },
        10000);
    QThread::msleep(500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("bitmap_font_bar")).isEmpty());
    ASSERT_FALSE(bar.isEmpty()) << "no font bar came with the text box: " << m_display.ProgramWindowTitles().toStdString();

    // The program asks for no decoration and the window manager draws no frame around
    // the bar: there is no button of its own to minimise it with.
    const QString hints = m_display.WindowProperty(bar, QStringLiteral("_MOTIF_WM_HINTS"));
    const QStringList fields = hints.section(u'=', 1).split(u',', Qt::SkipEmptyParts);
    ASSERT_GE(fields.size(), 3) << hints.toStdString();
    EXPECT_EQ(fields[2].trimmed(), QStringLiteral("0x0")) << "decorations asked for: " << hints.toStdString();
    const QString extents = m_display.WindowProperty(bar, QStringLiteral("_NET_FRAME_EXTENTS"));
    EXPECT_TRUE(extents.endsWith(QStringLiteral("= 0, 0, 0, 0"))) << "a frame drawn: " << extents.toStdString();

    // Its own close button, at the right end of its caption, hides it; the program stays.
    const std::optional<QRect> barArea = m_display.WindowGeometry(bar);
    ASSERT_TRUE(barArea.has_value());
    bool closed = false;
    m_display.Xdotool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QStringLiteral("--window"), bar,
                       QString::number(barArea->width() - 8), QStringLiteral("8"), QStringLiteral("click"),
                       QStringLiteral("1")},
                      &closed);
    ASSERT_TRUE(closed);
    EXPECT_TRUE(KvVirtualDisplay::WaitUntil(
        [&] { return !m_display.ProgramWindows(QStringLiteral("^.*$")).contains(bar); }, 5000))
        << "the close button left the bar";
    EXPECT_TRUE(m_display.ProgramWindows(QStringLiteral("^.*$")).contains(main));
    EXPECT_TRUE(m_display.ProgramRunning());
}

} // namespace
