// The whole program on a virtual display: the glyph preview of a copy of IPA Gothic
// (renamed, so that it does not clash with the installed one) asks for a temporary
// installation, shows the font as installed, follows the edited character, and shows
// the edited shape once the font is saved. The screens are kept in test-artifacts/
// (preview_opened.png, preview_next.png, preview_saved.png) to be looked at. The
// frames copied there are read back from the clipboard with xclip.

#include "chartable/glyphpreviewwaku.h"
#include "ipafonts.h"
#include "platform/settingsstore.h"
#include "renamedfont.h"
#include "require.h"
#include "screenpixels.h"
#include "testenv.h"
#include "testfiles.h"
#include "virtualdisplay.h"
#include "waitallowance.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>


namespace {

using ipafonts::kIpaGothic;

const QString kCopyFamily = QStringLiteral("KvPreviewGothic");

// Every name of the font becomes kCopyFamily.
bool WriteRenamedCopy(const QString& from, const QString& to)
{
    return renamedfont::WriteRenamedCopy(from, to, kCopyFamily);
}

// Dark pixels of a part of the screen.
int Dark(const QImage& part)
{
    return screenpixels::CountDark(part, part.rect());
}

class GlyphPreviewProgram : public KvVirtualDisplayTest {
protected:
    QString MainWindow() { return m_display.WaitForMainWindow(); }

    // 表示(&V) > プレビュー(&E) for a font that is not installed: the program asks to
    // install it for now (a message box titled as the program); はい(Y). Another item of
    // the menu shares its E, so the first press only moves to it. The question's
    // screen is kept as <screenshot>.png when one is named.
    void AnswerTheInstallQuestion(const QString& screenshot)
    {
        const QStringList known = m_display.ProgramWindows();
        ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+v"), QStringLiteral("e"), QStringLiteral("Return")}));
        const QString question = m_display.WaitForNewWindow(known, QStringLiteral("^Kanvel$"), 15000);
        ASSERT_FALSE(question.isEmpty()) << "no question; windows:\n" << m_display.ProgramWindowTitles().toStdString();
        ASSERT_TRUE(m_display.Focus(question));
        if (!screenshot.isEmpty()) {
            EXPECT_FALSE(m_display.Screenshot(screenshot).isEmpty());
        }
        ASSERT_TRUE(m_display.Keys({QStringLiteral("y")}));
    }

    // With the preview flag set, the program under a window manager with IPA Gothic
    // and its preview open (表示(&V) > プレビュー(&E)).
    void OpenPreviewWithFlag(const QString& flag, QString& main, QString& preview)
    {
        m_display.InProgramHome([&flag] { RegWriteDWORD(QStringLiteral("GlyphPreviewWnd"), flag, 1); });
        ASSERT_TRUE(m_display.StartWindowManager());
        ASSERT_TRUE(m_display.StartProgram({kIpaGothic}));
        main = MainWindow();
        ASSERT_FALSE(main.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
        ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+v"), QStringLiteral("e"), QStringLiteral("Return")}));
        preview = m_display.WaitForWindow(QStringLiteral("^プレビュー - "), 20000);
        ASSERT_FALSE(preview.isEmpty()) << "no preview window; windows:\n"
                                        << m_display.ProgramWindowTitles().toStdString();
    }
};

TEST_F(GlyphPreviewProgram, TheTemporarilyInstalledFontFollowsTheEditedCharacterAndShowsTheSavedShape)
{
    KV_REQUIRE(QFile::exists(kIpaGothic)) << "IPA Gothic is not installed";
    KV_REQUIRE(QFile::exists(QStringLiteral("/usr/bin/fc-list"))) << "fontconfig's tools are not installed";
    const QString dir = testenv::MakeTempDir(QStringLiteral("previewprogram"));
    const QString font = dir + QStringLiteral("/previewgothic.ttf");
    ASSERT_TRUE(WriteRenamedCopy(kIpaGothic, font)) << "fontTools could not write the copy";
    ASSERT_TRUE(m_display.StartProgram({font}));
    const QString main = MainWindow();
    ASSERT_FALSE(main.isEmpty()) << m_display.ProgramWindowTitles().toStdString();

    // 表示(&V) > プレビュー(&E): the font is not installed; はい(Y) to installing it.
    AnswerTheInstallQuestion(QStringLiteral("preview_question"));
    if (HasFatalFailure())
        return;
    const QString preview = m_display.WaitForWindow(QStringLiteral("^プレビュー - "), 20000);
    ASSERT_FALSE(preview.isEmpty()) << "no preview window; windows:\n" << m_display.ProgramWindowTitles().toStdString();
    EXPECT_TRUE(m_display.WindowTitle(preview).contains(kCopyFamily));

    QString listed;
    m_display.InProgramHome([&] {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/fc-list"), {QStringLiteral(":"), QStringLiteral("family")});
        p.waitForFinished(30000);
        listed = QString::fromUtf8(p.readAllStandardOutput());
    });
    EXPECT_TRUE(listed.contains(kCopyFamily)) << "fc-list does not list the temporarily installed copy";

    const std::optional<QRect> area = m_display.WindowGeometry(preview);
    ASSERT_TRUE(area);
    // Each picture once the preview has drawn what is awaited (a loaded machine draws
    // late).
    const auto settledDark = [&](const QString& name, const std::function<bool(int)>& awaited) {
        const QImage part = m_display.SettledRegion(*area, name, [&](const QImage& now) { return awaited(Dark(now)); });
        return part.isNull() ? -1 : Dark(part);
    };
    const int darkOpened = settledDark(QStringLiteral("preview_opened"), [](int dark) { return dark > 3000; });
    EXPECT_GT(darkOpened, 3000) << "the preview draws nothing";

    // The next character in the edit window: the frames follow it.
    m_display.Focus(main);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+Next")}));
    const int darkNext = settledDark(QStringLiteral("preview_next"), [&](int dark) { return dark != darkOpened; });
    EXPECT_NE(darkNext, darkOpened) << "the preview did not follow the next character";

    // Its points deleted and the font saved: the kind-1 frames now show an empty glyph.
    m_display.Focus(main);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+a"), QStringLiteral("Delete")}));
    QThread::msleep(500);
    const QByteArray before = [&] { QFile f(font); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+s")}));
    EXPECT_TRUE(KvVirtualDisplay::WaitUntil([&] {
        QFile f(font);
        return f.open(QIODevice::ReadOnly) && f.readAll() != before;
    }, 20000)) << "Ctrl+S did not save";
    EXPECT_LT(settledDark(QStringLiteral("preview_saved"), [&](int dark) { return dark < darkNext * 3 / 4; }),
              darkNext * 3 / 4)
        << "the preview still shows the old shape";

    // All frames copied in the preview: the private data and the text, read from the
    // clipboard by another program.
    m_display.Focus(preview);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")}));
    const auto clipboard = [&](const QString& target) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display.Display());
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                          QStringLiteral("-t"), target, QStringLiteral("-o")});
        p.waitForFinished(testenv::Allowing(20000));
        return p.readAllStandardOutput();
    };
    // The copy, once the program has taken the clipboard.
    QString text;
    KvVirtualDisplay::WaitUntil(
        [&] {
            text = QString::fromUtf8(clipboard(QStringLiteral("UTF8_STRING")));
            return text == QString::fromUtf16(u"ぃ\nぃ\nあぃ\nあぃ");
        },
        10000, 300);
    EXPECT_EQ(text, QString::fromUtf16(u"ぃ\nぃ\nあぃ\nあぃ"));
    const QByteArray payload = clipboard(QStringLiteral("GlyphPreviewWaku"));
    const KvPreviewFrames copied =
        ParseClipboardData({reinterpret_cast<const uint8_t*>(payload.constData()), size_t(payload.size())});
    ASSERT_EQ(copied.size(), 4u) << payload.toHex().toStdString();
    EXPECT_EQ(copied[0]->m_faceName, kCopyFamily);
    EXPECT_EQ(dynamic_cast<const CPreview1SizeMultiCodeWaku*>(copied[2].get())->m_chars.size(), 2u);

    m_display.Focus(main);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("x")}));
    ASSERT_TRUE(m_display.WaitForProgramEnd(30000)) << m_display.ProgramWindowTitles().toStdString();
}

// The glyph of a character in a font file as fontTools reads it: contours and points.
QString GlyphShape(const QString& font, uint32_t code)
{
    const QString script = QStringLiteral(
        "import sys\nfrom fontTools.ttLib import TTFont\nf = TTFont(sys.argv[1])\n"
        "g = f['glyf'][f.getBestCmap()[int(sys.argv[2], 16)]]\n"
        "print(g.numberOfContours, len(g.getCoordinates(f['glyf'])[0]) if g.numberOfContours > 0 else 0)\n");
    QProcess p;
    p.start(renamedfont::kPython, {QStringLiteral("-c"), script, font, QString::number(code, 16)});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// The preview follows every save, also once the font configuration has looked at its
// folders again (it does, on a lookup, when its rescan interval of 30 s has passed
// since it last looked; from then on the temporarily installed copy is an ordinary
// font of the user's font folder to it, which it went on naming after a save had
// deleted it, and the frames drew nothing). A square drawn over the emptied character
// and saved: the preview's frames show the square. The screen is kept as
// preview_saved_square.png.
TEST_F(GlyphPreviewProgram, ThePreviewShowsTheSavedShapeAfterTheFontConfigurationLookedAgain)
{
    KV_REQUIRE(QFile::exists(kIpaGothic)) << "IPA Gothic is not installed";
    const QString dir = testenv::MakeTempDir(QStringLiteral("previewsave"));
    const QString font = dir + QStringLiteral("/previewgothic.ttf");
    ASSERT_TRUE(WriteRenamedCopy(kIpaGothic, font)) << "fontTools could not write the copy";
    // The main window on the left, the preview beside it; edit windows maximised, so
    // that the middle of the main window lies in the edit view.
    m_display.InProgramHome([] {
        RegWriteString(QStringLiteral("FrameWindow"), QStringLiteral("WindowPos"),
                       QStringLiteral("0,1,-1,-1,-1,-1,0,0,600,1000"));
        RegWriteString(QStringLiteral("ChildFrame"), QStringLiteral("WindowPos"), QStringLiteral("3,480,400"));
        RegWriteString(QStringLiteral("PreviewWnd"), QStringLiteral("WindowPos"),
                       QStringLiteral("0,1,-1,-1,-1,-1,700,20,1280,820"));
    });
    ASSERT_TRUE(m_display.StartProgram({font}));
    const QString main = MainWindow();
    ASSERT_FALSE(main.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    const auto saveAndWait = [&] {
        const QByteArray before = [&] { QFile f(font); f.open(QIODevice::ReadOnly); return f.readAll(); }();
        return m_display.Keys({QStringLiteral("ctrl+s")}) && KvVirtualDisplay::WaitUntil([&] {
            QFile f(font);
            return f.open(QIODevice::ReadOnly) && f.readAll() != before;
        }, 20000);
    };
    // The character emptied and the font saved: from now on the font is as the program
    // writes it, and each installed copy is like the one before it (the configuration
    // has nothing to choose the newer one by).
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+a"), QStringLiteral("Delete")}));
    ASSERT_TRUE(saveAndWait()) << "Ctrl+S did not save";
    AnswerTheInstallQuestion(QString());
    if (HasFatalFailure())
        return;
    const QString preview = m_display.WaitForWindow(QStringLiteral("^プレビュー - "), 20000);
    ASSERT_FALSE(preview.isEmpty()) << "no preview window; windows:\n" << m_display.ProgramWindowTitles().toStdString();
    QElapsedTimer installed;
    installed.start();
    QThread::msleep(1000);   // the window takes its place
    const std::optional<QRect> area = m_display.WindowGeometry(preview);
    const std::optional<QRect> mainArea = m_display.WindowGeometry(main);
    ASSERT_TRUE(area && mainArea);
    ASSERT_FALSE(area->intersects(*mainArea)) << "the preview covers the main window";
    const uint32_t code = 0x3042;   // あ, the character the font opens on
    // A square dragged over the middle of the edit window with the rectangle tool
    // (長方形, Ctrl+Shift+I).
    m_display.Focus(main);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+shift+i")}));
    const QPoint middle = mainArea->center();
    ASSERT_TRUE(m_display.Drag(middle - QPoint(100, 100), middle + QPoint(100, 100)));
    QThread::msleep(500);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+shift+a")}));

    // Once the configuration may look again, the next character and back (each asks
    // for the installed face), and the save.
    const qint64 wait = 31000 - installed.elapsed();
    if (wait > 0)
        QThread::msleep(ulong(wait));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+Next"), QStringLiteral("ctrl+Prior")}));
    QThread::msleep(800);
    ASSERT_TRUE(saveAndWait()) << "Ctrl+S did not save";
    EXPECT_EQ(GlyphShape(font, code), QStringLiteral("1 4")) << "the saved glyph is not the square";

    const QImage saved = m_display.SettledRegion(*area, QStringLiteral("preview_saved_square"),
                                                 [](const QImage& part) { return screenpixels::LargestDarkSquare(part, part.rect()) >= 24; });
    EXPECT_GE(screenpixels::LargestDarkSquare(saved, saved.rect()), 24) << "the preview does not show the saved square";
    m_display.Focus(main);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("x")}));
    // Quitting with the font saved asks nothing.
    ASSERT_TRUE(m_display.WaitForProgramEnd(30000)) << m_display.ProgramWindowTitles().toStdString();
}

// A Western font (a (3,1) cmap of A to C, each a rectangle) whose name table has
// English and Japanese names, written by fontTools.
bool WriteWesternFontWithJapaneseNames(const QString& path, const QString& english, const QString& japanese)
{
    const QString script = QStringLiteral(
        "import sys\n"
        "from fontTools.fontBuilder import FontBuilder\n"
        "from fontTools.pens.ttGlyphPen import TTGlyphPen\n"
        "def box(x0, y0, x1, y1):\n"
        "    p = TTGlyphPen(None)\n"
        "    p.moveTo((x0, y0)); p.lineTo((x0, y1)); p.lineTo((x1, y1)); p.lineTo((x1, y0)); p.closePath()\n"
        "    return p.glyph()\n"
        "path, en, ja = sys.argv[1:4]\n"
        "fb = FontBuilder(1000, isTTF=True)\n"
        "fb.setupGlyphOrder(['.notdef', 'A', 'B', 'C'])\n"
        "fb.setupCharacterMap({0x41: 'A', 0x42: 'B', 0x43: 'C'})\n"
        "fb.setupGlyf({'.notdef': box(50, 0, 450, 700), 'A': box(100, 0, 500, 700),\n"
        "              'B': box(100, 0, 450, 600), 'C': box(100, 100, 500, 500)})\n"
        "fb.setupHorizontalMetrics({g: (600, 50 if g == '.notdef' else 100) for g in fb.font.getGlyphOrder()})\n"
        "fb.setupHorizontalHeader(ascent=800, descent=-200)\n"
        "fb.setupNameTable({'familyName': en, 'styleName': 'Regular', 'uniqueFontIdentifier': en,\n"
        "                   'fullName': en, 'psName': en, 'version': 'Version 1.00'}, mac=False)\n"
        "name = fb.font['name']\n"
        "name.setName(ja, 1, 3, 1, 0x411)\n"
        "name.setName(ja, 4, 3, 1, 0x411)\n"
        "fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200,\n"
        "            ulCodePageRange1=1)\n"
        "fb.setupPost()\n"
        "fb.font['cmap'].tables = [t for t in fb.font['cmap'].tables if t.platformID == 3]\n"
        "fb.save(path)\n");
    QProcess p;
    p.start(renamedfont::kPython, {QStringLiteral("-c"), script, path, english, japanese});
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The languages of a font file's name records (Windows platform), as fontTools reads them.
QString NameLanguages(const QString& font)
{
    const QString script = QStringLiteral(
        "import sys\nfrom fontTools.ttLib import TTFont\n"
        "print(' '.join(sorted({hex(r.langID) for r in TTFont(sys.argv[1])['name'].names if r.platformID == 3})))\n");
    QProcess p;
    p.start(renamedfont::kPython, {QStringLiteral("-c"), script, font});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// A Western font with Japanese names, temporarily installed for the preview, a bar
// drawn across its A and the font saved: the save keeps the English names only, and
// the preview goes on drawing the font by its English face (it asked for the
// Japanese face the saved copy no longer has, and the font configuration drew another
// font's "A" in every frame, the frames laid over one another). The frames copied
// from the preview name the English face. The screen is kept as
// preview_western_saved.png.
TEST_F(GlyphPreviewProgram, AWesternFontWithJapaneseNamesIsStillDrawnAfterASave)
{
    const QString english = QStringLiteral("KvWesternPreview");
    const QString japanese = QStringLiteral("ＫＶ欧文プレビュー");
    const QString dir = testenv::MakeTempDir(QStringLiteral("previewwestern"));
    const QString font = dir + QStringLiteral("/western.ttf");
    ASSERT_TRUE(WriteWesternFontWithJapaneseNames(font, english, japanese)) << "fontTools could not write the font";
    ASSERT_EQ(NameLanguages(font), QStringLiteral("0x409 0x411"));
    m_display.InProgramHome([] {
        RegWriteString(QStringLiteral("FrameWindow"), QStringLiteral("WindowPos"),
                       QStringLiteral("0,1,-1,-1,-1,-1,0,0,600,1000"));
        RegWriteString(QStringLiteral("ChildFrame"), QStringLiteral("WindowPos"), QStringLiteral("3,480,400"));
        RegWriteString(QStringLiteral("PreviewWnd"), QStringLiteral("WindowPos"),
                       QStringLiteral("0,1,-1,-1,-1,-1,700,20,1280,820"));
    });
    ASSERT_TRUE(m_display.StartProgram({font}));
    const QString main = MainWindow();
    ASSERT_FALSE(main.isEmpty()) << m_display.ProgramWindowTitles().toStdString();

    // 表示(&V) > プレビュー(&E) > はい(Y): installed for now.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+v"), QStringLiteral("e"), QStringLiteral("Return")}));
    QThread::msleep(1500);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("y")}));
    const QString preview = m_display.WaitForWindow(QStringLiteral("^プレビュー - "), 20000);
    ASSERT_FALSE(preview.isEmpty()) << "no preview window; windows:\n" << m_display.ProgramWindowTitles().toStdString();
    EXPECT_EQ(m_display.WindowTitle(preview), QStringLiteral("プレビュー - ") + english);
    QThread::msleep(1000);   // the window takes its place
    const std::optional<QRect> area = m_display.WindowGeometry(preview);
    const std::optional<QRect> mainArea = m_display.WindowGeometry(main);
    ASSERT_TRUE(area && mainArea);
    ASSERT_FALSE(area->intersects(*mainArea)) << "the preview covers the main window";
    const auto showsTheRectangles = [](const QImage& part) {
        return screenpixels::LargestDarkSquare(part, part.rect()) >= 24;
    };
    const QImage opened = m_display.SettledRegion(*area, QStringLiteral("preview_western_opened"), showsTheRectangles);
    ASSERT_GE(screenpixels::LargestDarkSquare(opened, opened.rect()), 24) << "the preview does not draw the font's A";
    const int darkOpened = screenpixels::CountDark(opened, opened.rect());

    // A bar across the edit view (長方形, Ctrl+Shift+I), wider than the A, from right of
    // the tool box and the ruler to left of the scroll bar.
    m_display.Focus(main);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+shift+i")}));
    const QPoint middle = mainArea->center();
    ASSERT_TRUE(m_display.Drag(QPoint(mainArea->left() + 100, middle.y() - 20),
                               QPoint(mainArea->right() - 60, middle.y() + 20)));
    QThread::msleep(500);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+shift+a")}));
    const QByteArray before = testfiles::ReadAll(font);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+s")}));
    const bool written = KvVirtualDisplay::WaitUntil([&] { return testfiles::ReadAll(font) != before; }, 20000);
    if (!written)
        m_display.Screenshot(QStringLiteral("preview_western_not_saved"));
    ASSERT_TRUE(written) << "Ctrl+S did not save";
    EXPECT_EQ(NameLanguages(font), QStringLiteral("0x409")) << "the save kept other names than the English";
    EXPECT_EQ(GlyphShape(font, 0x41), QStringLiteral("2 8")) << "the saved A is not the rectangle and the bar";

    // The frames draw the saved A: the rectangle, now with the bar.
    const QImage saved = m_display.SettledRegion(*area, QStringLiteral("preview_western_saved"), [&](const QImage& part) {
        return showsTheRectangles(part) && screenpixels::CountDark(part, part.rect()) > darkOpened;
    });
    EXPECT_GE(screenpixels::LargestDarkSquare(saved, saved.rect()), 24) << "the preview draws another font";
    EXPECT_GT(screenpixels::CountDark(saved, saved.rect()), darkOpened) << "the preview does not show the bar";

    // The frames, copied, name the face the saved font has.
    m_display.Focus(preview);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")}));
    QThread::msleep(800);
    QProcess xclip;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display.Display());
    xclip.setProcessEnvironment(env);
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                          QStringLiteral("GlyphPreviewWaku"), QStringLiteral("-o")});
    xclip.waitForFinished(20000);
    const QByteArray payload = xclip.readAllStandardOutput();
    const KvPreviewFrames copied =
        ParseClipboardData({reinterpret_cast<const uint8_t*>(payload.constData()), size_t(payload.size())});
    ASSERT_EQ(copied.size(), 4u) << payload.toHex().toStdString();
    for (const auto& frame : copied)
        EXPECT_EQ(frame->m_faceName, english);

    m_display.Focus(main);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("x")}));
    ASSERT_TRUE(m_display.WaitForProgramEnd(30000)) << m_display.ProgramWindowTitles().toStdString();
}

// With 常に手前に表示 on, the preview window stays above the main window, and its
// settings dialog (書式設定 with no frame selected) opens above the preview, where
// it can be used. The screen is kept as preview_setup_on_top.png.
TEST_F(GlyphPreviewProgram, TheSettingsDialogOpensAboveAPreviewKeptOnTop)
{
    KV_REQUIRE(QFile::exists(kIpaGothic)) << "IPA Gothic is not installed";
    KV_REQUIRE(QFile::exists(QStringLiteral("/usr/bin/xprop"))) << "x11-utils is not installed";
    QString main, preview;
    OpenPreviewWithFlag(QStringLiteral("bTopMost"), main, preview);
    if (HasFatalFailure())
        return;
    QThread::msleep(1500);
    const std::optional<QRect> area = m_display.WindowGeometry(preview);
    ASSERT_TRUE(area);

    // The context menu of an empty place of the view (which selects no frame), 書式設定(&S).
    ASSERT_TRUE(m_display.Click(area->bottomRight() - QPoint(40, 40), 3));
    QThread::msleep(800);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("s")}));
    const QString setup = m_display.WaitForWindow(QStringLiteral("^プレビューウィンドウ 設定$"), 15000);
    ASSERT_FALSE(setup.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(1000);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("preview_setup_on_top")).isEmpty());
    const QList<qulonglong> stacking = m_display.StackingOrder();
    const qsizetype mainAt = stacking.indexOf(main.toULongLong());
    const qsizetype previewAt = stacking.indexOf(preview.toULongLong());
    const qsizetype setupAt = stacking.indexOf(setup.toULongLong());
    ASSERT_GE(mainAt, 0);
    ASSERT_GE(previewAt, 0);
    ASSERT_GE(setupAt, 0);
    EXPECT_GT(previewAt, mainAt) << "the preview is not kept above the main window";
    EXPECT_GT(setupAt, previewAt) << "the settings dialog opened behind the preview";

    // Its keys reach it: Escape closes it.
    m_display.Focus(setup);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Escape")}));
    EXPECT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^プレビューウィンドウ 設定$")));
    m_display.Focus(main);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("x")}));
    ASSERT_TRUE(m_display.WaitForProgramEnd(30000)) << m_display.ProgramWindowTitles().toStdString();
}

// With プログラムがアクティブでない時は表示しない on, the preview hides while another
// program (a second instance) has the focus, and comes back when the user returns to
// the main window, which keeps the focus. The screen is kept as preview_back.png.
TEST_F(GlyphPreviewProgram, AHiddenPreviewComesBackWithoutTakingTheFocus)
{
    KV_REQUIRE(QFile::exists(kIpaGothic)) << "IPA Gothic is not installed";
    QString main, preview;
    OpenPreviewWithFlag(QStringLiteral("bHidesOnDeactivate"), main, preview);
    if (HasFatalFailure())
        return;

    const qint64 other = m_display.StartOtherProgram({});
    ASSERT_NE(other, 0);
    const QString otherMain = m_display.WaitForWindowOf(other, QStringLiteral("Kanvel"), 30000);
    ASSERT_FALSE(otherMain.isEmpty());
    m_display.Focus(otherMain);
    EXPECT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^プレビュー - "), 15000))
        << "the preview stays while another program is active";

    m_display.Focus(main);
    EXPECT_FALSE(m_display.WaitForWindow(QStringLiteral("^プレビュー - "), 15000).isEmpty())
        << "the preview did not come back";
    QThread::msleep(1500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("preview_back")).isEmpty());
    EXPECT_EQ(m_display.Xdotool({QStringLiteral("getactivewindow")}), main) << "the preview took the focus";

    m_display.Focus(main);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("x")}));
    ASSERT_TRUE(m_display.WaitForProgramEnd(30000)) << m_display.ProgramWindowTitles().toStdString();
}

} // namespace

