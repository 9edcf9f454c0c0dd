// The whole program on a virtual display: "/Gaiji" runs 外字の作成 through the link
// dialog, driven by keys; the new file passes ots-sanitize, is linked to the chosen
// typeface, and opens in gaiji mode. Screens kept in test-artifacts/
// (gaiji_link_dialog.png, gaiji_opened.png, gaiji_name_proposed.png,
// gaiji_pipe_refused.png, gaiji_other_file_proposed.png, gaiji_code_chooser.png) to be
// looked at.

#include "eudcfixture.h"
#include "fifoprobe.h"
#include "require.h"
#include "virtualdisplay.h"

#include "platform/eudclinks.h"
#include "platform/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include <sys/stat.h>

namespace {

class GaijiCreationProgram : public KvVirtualDisplayTest {
protected:
    // 外字の作成 through the link dialog, driven by keys: 指定したフォントにリンクする and
    // the first typeface (or すべてのフォントにリンクする as the dialog proposes it),
    // リンクファイルの指定 with the file typed in, OK; then waits for the new instance's
    // windows on the file.
    void CreateAndLink(const QString& file, bool allTypefaces = false)
    {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
        ASSERT_TRUE(m_display.StartProgram({QStringLiteral("/Gaiji")}));
        const QString dialog = m_display.WaitForWindow(QStringLiteral("^外字のリンク$"), 30000);
        ASSERT_FALSE(dialog.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
        m_display.Focus(dialog);
        QThread::msleep(500);
        // 指定したフォントにリンクする(&S), the first typeface, ﾘﾝｸﾌｧｲﾙの指定(&F).
        if (!allTypefaces) {
            ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+s")}));
            QThread::msleep(300);
            ASSERT_TRUE(m_display.Keys({QStringLiteral("Home"), QStringLiteral("space")}));
            QThread::msleep(300);
        }
        EXPECT_FALSE(m_display.Screenshot(QStringLiteral("gaiji_link_dialog")).isEmpty());
        ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f")}));
        const QString chooser = m_display.WaitForWindow(QStringLiteral("^外字ファイル名の変更$"), 15000);
        ASSERT_FALSE(chooser.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
        m_display.Focus(chooser);
        QThread::msleep(500);
        ASSERT_TRUE(m_display.Type(file));
        ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
        ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^外字ファイル名の変更$")));
        m_display.Focus(dialog);
        QThread::msleep(300);
        ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
        ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^外字のリンク$")))
            << m_display.ProgramWindowTitles().toStdString();

        ASSERT_TRUE(KvVirtualDisplay::WaitUntil([&] { return QFileInfo::exists(file); }, 15000));
        ASSERT_TRUE(KvVirtualDisplay::WaitUntil(
            [&] { return m_display.ProgramWindowTitles().contains(QStringLiteral("new.tte")); }, 15000))
            << m_display.ProgramWindowTitles().toStdString();
        // The font's windows come once its reading has finished.
        KvVirtualDisplay::WaitUntil([&] { return m_display.ProgramWindows().size() > 1; }, 20000);
        QThread::msleep(3000);
    }

    // A message box of the program's: a window titled "Kanvel" besides the main window,
    // which has that title too while no font is open; empty when none came in time.
    QString WaitForMessageBox(int timeoutMs = 10000) const
    {
        QString box;
        KvVirtualDisplay::WaitUntil(
            [&] {
                for (const QString& w : m_display.ProgramWindows(QStringLiteral("^Kanvel$"))) {
                    if (!m_mainWindows.contains(w))
                        box = w;
                }
                return !box.isEmpty();
            },
            timeoutMs);
        return box;
    }

    QStringList m_mainWindows;   // the main window, once the link dialog shows
};

TEST_F(GaijiCreationProgram, TheLinkDialogMakesLinksAndOpensTheNewFile)
{
    KV_REQUIRE(QFileInfo::exists(QStringLiteral("/usr/bin/ots-sanitize"))) << "ots-sanitize missing";
    const QString file = m_display.ProgramHome() + QStringLiteral("/gaiji/new.tte");
    CreateAndLink(file);
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("gaiji_opened")).isEmpty());

    QProcess ots;
    ots.start(QStringLiteral("/usr/bin/ots-sanitize"), {file, QStringLiteral("/dev/null")});
    ASSERT_TRUE(ots.waitForFinished(60000));
    EXPECT_EQ(ots.exitCode(), 0) << ots.readAll().toStdString();
    // Linked in the program's own settings, and its fragment names the file's link.
    std::vector<KvEudcLink> links;
    QString fragment;
    m_display.InProgramHome([&] {
        ReadEudcLinks(links);
        fragment = EudcFragmentPath();
    });
    bool linked = false;
    for (const KvEudcLink& link : links)
        linked = linked || (link.m_strFilePath == file && link.m_strTypeface != kSystemDefaultEudcFace);
    EXPECT_TRUE(linked);
    EXPECT_TRUE(QFileInfo::exists(fragment)) << fragment.toStdString();
    EXPECT_TRUE(m_display.ProgramRunning());
}

// すべてのフォントにリンクする, as the dialog proposes it, makes a gaiji file that
// every typeface falls back on, and nothing more, on a desktop whose generic families
// are bound weakly as a stock configuration binds them: fontconfig answers every
// generic name as before and sans-serif falls back on the file first for its codes;
// and an instance started afterwards draws its menu bar pixel for pixel as one
// started before: its interface face is still the one the desktop names (a strongly
// bound gaiji family would be that face, its letters drawn from fallbacks)
// (gaiji_menu_before.png, gaiji_menu_after.png).
TEST_F(GaijiCreationProgram, ALinkForAllTypefacesLeavesTheDesktopsFontsAsTheyWere)
{
    QString fragment;
    m_display.InProgramHome([&] { fragment = EudcFragmentPath(); });
    const eudcfixture::FragmentConfiguration configuration(eudcfixture::FragmentConfiguration::Generic::Desktop, fragment);
    m_display.SetProgramVariable(QStringLiteral("FONTCONFIG_FILE"), configuration.Path());
    const QStringList generic = eudcfixture::GenericFamilies();
    const QString language = QStringLiteral("en");
    QStringList before;
    {
        const eudcfixture::FontAnswers answers(configuration.Path());
        for (const QString& family : generic)
            before << answers.Best(family, language);
    }

    // The menu bar of an instance's main window, once it shows; the instance ends.
    auto menuBar = [&](const QString& name) {
        const qint64 pid = m_display.StartOtherProgram({});
        const QString window = m_display.WaitForWindowOf(pid, QStringLiteral("Kanvel$"));
        QImage bar;
        const std::optional<QRect> area = window.isEmpty() ? std::nullopt : m_display.WindowGeometry(window);
        if (area.has_value()) {
            const QRect strip(area->topLeft(), QSize(std::min(area->width(), 600), 40));
            bar = m_display.SettledRegion(strip, name, [](const QImage& image) {
                // Drawn: the menus' names are there.
                const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
                int dark = 0;
                for (int y = 0; y < gray.height(); ++y) {
                    for (int x = 0; x < gray.width(); ++x)
                        dark += gray.pixelColor(x, y).value() < 96 ? 1 : 0;
                }
                return dark > 50;
            });
        }
        m_display.KillOtherProgram(pid);
        return bar;
    };
    const QImage barBefore = menuBar(QStringLiteral("gaiji_menu_before"));
    ASSERT_FALSE(barBefore.isNull()) << "no main window";

    const QString file = m_display.ProgramHome() + QStringLiteral("/gaiji/new.tte");
    CreateAndLink(file, true);
    if (HasFatalFailure())
        return;
    std::vector<KvEudcLink> links;
    m_display.InProgramHome([&] { ReadEudcLinks(links); });
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].m_strTypeface, kSystemDefaultEudcFace);
    EXPECT_EQ(links[0].m_strFilePath, file);

    {
        const eudcfixture::FontAnswers answers(configuration.Path());
        for (qsizetype i = 0; i < generic.size(); ++i)
            EXPECT_EQ(answers.Best(generic[i], language).toStdString(), before[i].toStdString()) << generic[i].toStdString();
        EXPECT_EQ(answers.FirstWith(QStringLiteral("sans-serif"), language, 0xE000).toStdString(),
                  EudcFamilyForFile(file).toStdString());
    }
    const QImage barAfter = menuBar(QStringLiteral("gaiji_menu_after"));
    ASSERT_FALSE(barAfter.isNull()) << "no main window";
    EXPECT_TRUE(barAfter.convertToFormat(QImage::Format_RGB32) == barBefore.convertToFormat(QImage::Format_RGB32))
        << "the menu bar is drawn otherwise after the link";
    EXPECT_TRUE(m_display.ProgramRunning());
}

// The new gaiji font is the user's own file: a rectangle drawn at its first code is
// saved in place with Ctrl+S (gaiji_drawn.png), and only that glyph changes. The
// titles name the code, and the gaiji chooser shows the file's own glyphs.
TEST_F(GaijiCreationProgram, ADrawingInTheNewFileIsSavedWithCtrlS)
{
    KV_REQUIRE(QFileInfo::exists(QStringLiteral("/usr/bin/ots-sanitize"))) << "ots-sanitize missing";
    KV_REQUIRE(QFileInfo::exists(QStringLiteral("/usr/bin/python3"))) << "python3 missing";
    const QString file = m_display.ProgramHome() + QStringLiteral("/gaiji/new.tte");
    CreateAndLink(file);
    if (HasFatalFailure())
        return;
    const QString made = file + QStringLiteral(".made");
    ASSERT_TRUE(QFile::copy(file, made));
    const qint64 madeTime = QFileInfo(file).lastModified().toMSecsSinceEpoch();

    // 長方形 (Ctrl+Shift+I), dragged across the middle of the window of U+E000.
    const QStringList windows = m_display.ProgramWindows(QStringLiteral("new.tte"));
    ASSERT_FALSE(windows.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    const QString main = windows.front();
    m_display.Focus(main);
    QThread::msleep(300);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+shift+i")}));
    const std::optional<QRect> area = m_display.WindowGeometry(main);
    ASSERT_TRUE(area.has_value());
    const QPoint from = area->topLeft() + QPoint(area->width() * 3 / 10, area->height() * 4 / 10);
    const QPoint to = area->topLeft() + QPoint(area->width() * 4 / 10, area->height() * 55 / 100);
    m_display.Drag(from, to);
    QThread::msleep(800);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("gaiji_drawn")).isEmpty());

    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+s")}));
    EXPECT_TRUE(KvVirtualDisplay::WaitUntil(
        [&] { return QFileInfo(file).lastModified().toMSecsSinceEpoch() != madeTime; }, 20000))
        << "Ctrl+S wrote nothing; windows:\n" << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(1000);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("gaiji_saved")).isEmpty());
    // No window names U+E000 by a character, which the window system would draw from
    // some other font.
    const QString titles = m_display.ProgramWindowTitles();
    EXPECT_FALSE(titles.contains(QChar(0xE000))) << titles.toStdString();
    // 他の文字 (Ctrl+T) is the gaiji chooser: its cells show the file's own glyphs, the
    // rectangle at E000 and nothing at the empty codes (gaiji_code_chooser.png).
    m_display.Focus(main);
    QThread::msleep(300);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+t")}));
    const QString chooser = m_display.WaitForWindow(QStringLiteral("^コードの選択$"), 15000);
    ASSERT_FALSE(chooser.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    QThread::msleep(800);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("gaiji_code_chooser")).isEmpty());
    m_display.Focus(chooser);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Escape")}));
    EXPECT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^コードの選択$")));

    QProcess ots;
    ots.start(QStringLiteral("/usr/bin/ots-sanitize"), {file, QStringLiteral("/dev/null")});
    ASSERT_TRUE(ots.waitForFinished(60000));
    EXPECT_EQ(ots.exitCode(), 0) << ots.readAll().toStdString();
    // U+E000 holds one closed contour of four on-curve points, a rectangle; every
    // other glyph is as the file was made.
    const QString script = QStringLiteral(
        "import sys\nfrom fontTools.ttLib import TTFont\n"
        "a, b = TTFont(sys.argv[1]), TTFont(sys.argv[2])\n"
        "name = b.getBestCmap()[0xE000]\n"
        "g = b['glyf'][name]\n"
        "pts = list(g.getCoordinates(b['glyf'])[0]) if g.numberOfContours > 0 else []\n"
        "xs = sorted(set(p[0] for p in pts)); ys = sorted(set(p[1] for p in pts))\n"
        "assert g.numberOfContours == 1 and len(pts) == 4 and len(xs) == 2 and len(ys) == 2, (g.numberOfContours, pts)\n"
        "def same(n):\n"
        "    ga, gb = a['glyf'][n], b['glyf'][n]\n"
        "    ca = list(ga.getCoordinates(a['glyf'])[0]) if ga.numberOfContours else []\n"
        "    cb = list(gb.getCoordinates(b['glyf'])[0]) if gb.numberOfContours else []\n"
        "    return ca == cb\n"
        "others = [n for n in a.getGlyphOrder() if n != name and not same(n)]\n"
        "assert not others, others\n"
        "print(xs[1] - xs[0], ys[1] - ys[0])\n");
    QProcess check;
    check.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, made, file});
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardError().toStdString();
    EXPECT_TRUE(m_display.ProgramRunning());
}

// 外字の作成 (Ctrl+G) from the gaiji file's window starts another instance for the new
// gaiji file; キャンセル in its link dialog ends that instance: no empty window of it
// stays (gaiji_cancelled.png), and the gaiji file's instance goes on.
TEST_F(GaijiCreationProgram, ACancelledCreationFromTheGaijiWindowLeavesNoWindowBehind)
{
    const QString file = m_display.ProgramHome() + QStringLiteral("/gaiji/new.tte");
    CreateAndLink(file, true);
    if (HasFatalFailure())
        return;
    const QStringList windows = m_display.ProgramWindows(QStringLiteral("new.tte"));
    ASSERT_FALSE(windows.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    m_display.Focus(windows.front());
    QThread::msleep(300);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+g")}));
    // The other instance's link dialog (any process's window of that title).
    QString dialog;
    KvVirtualDisplay::WaitUntil(
        [&] {
            dialog = m_display.Xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                        QStringLiteral("^外字のリンク$")})
                         .section(QLatin1Char('\n'), 0, 0);
            return !dialog.isEmpty();
        },
        60000);
    ASSERT_FALSE(dialog.isEmpty()) << "no link dialog of a new instance";
    bool ok = false;
    const qint64 other = m_display.Xdotool({QStringLiteral("getwindowpid"), dialog}).toLongLong(&ok);
    ASSERT_TRUE(ok && other > 0);
    EXPECT_NE(other, m_display.ProgramPid());
    m_display.Focus(dialog);
    QThread::msleep(500);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Escape")}));
    // Ended: its process is gone (or waits only to be reaped) and none of its windows shows.
    const auto ended = [other] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(other));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        return close >= 0 && line.mid(close + 2, 1) == "Z";
    };
    const bool gone = KvVirtualDisplay::WaitUntil([&] { return ended() && m_display.WindowsOf(other).isEmpty(); }, 30000);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("gaiji_cancelled")).isEmpty());
    EXPECT_TRUE(gone) << "the instance started for the gaiji file stays after キャンセル; its windows: "
                      << m_display.WindowsOf(other).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(m_display.ProgramRunning());
    EXPECT_FALSE(m_display.ProgramWindows(QStringLiteral("new.tte")).isEmpty());
}

// A fresh home has no font folder yet, and the link to all fonts names the default
// gaiji file, which is missing. ﾘﾝｸﾌｧｲﾙの指定: a name typed without its extension gets
// ".tte", and so names a pipe, which is refused at once. OK asks for another file
// (the default one is missing); the file choice proposes the default file's name in
// the user's font folder, and accepting it makes the gaiji file there: the font
// folder stays a folder (a file of that name would hide the user's fonts).
TEST_F(GaijiCreationProgram, TheFileChoiceProposesAGaijiFileInTheFontFolder)
{
    const QString home = m_display.ProgramHome();
    const QString pipe = home + QStringLiteral("/pipe.tte");
    ASSERT_TRUE(fifoprobe::MakeFifo(pipe));
    QString fonts;
    QString defaultFile;
    m_display.InProgramHome([&] {
        fonts = EudcFontsFolder();
        defaultFile = DefaultEudcFilePath();
        ASSERT_TRUE(RegWriteString(kEudcLinkSection, kSystemDefaultEudcFace, defaultFile));
    });
    ASSERT_FALSE(fonts.isEmpty());
    ASSERT_FALSE(QFileInfo::exists(fonts));
    ASSERT_FALSE(QFileInfo::exists(defaultFile));

    ASSERT_TRUE(m_display.StartProgram({QStringLiteral("/Gaiji")}));
    const QString dialog = m_display.WaitForWindow(QStringLiteral("^外字のリンク$"), 30000);
    ASSERT_FALSE(dialog.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    m_mainWindows = m_display.ProgramWindows(QStringLiteral("^Kanvel$"));
    m_display.Focus(dialog);
    QThread::msleep(500);
    // すべてのフォントにリンクする, the fresh setting; ﾘﾝｸﾌｧｲﾙの指定(&F).
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f")}));
    QString chooser = m_display.WaitForWindow(QStringLiteral("^外字ファイル名の変更$"), 15000);
    ASSERT_FALSE(chooser.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    m_display.Focus(chooser);
    QThread::msleep(500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("gaiji_name_proposed")).isEmpty());
    ASSERT_TRUE(m_display.Type(home + QStringLiteral("/pipe")));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    const QString refusal = WaitForMessageBox();
    ASSERT_FALSE(refusal.isEmpty()) << "the pipe was not refused; windows:\n"
                                    << m_display.ProgramWindowTitles().toStdString();
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("gaiji_pipe_refused")).isEmpty());
    m_display.Focus(refusal);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(KvVirtualDisplay::WaitUntil(
        [&] { return !m_display.ProgramWindows(QStringLiteral("^Kanvel$")).contains(refusal); }, 10000));
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(pipe).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // OK: the default file is missing, so another one is asked for; accepted as proposed.
    m_display.Focus(dialog);
    QThread::msleep(300);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    const QString question = WaitForMessageBox();
    ASSERT_FALSE(question.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    m_display.Focus(question);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("y")}));
    chooser = m_display.WaitForWindow(QStringLiteral("^外字ﾌｧｲﾙ名の変更$"), 15000);
    ASSERT_FALSE(chooser.isEmpty()) << m_display.ProgramWindowTitles().toStdString();
    m_display.Focus(chooser);
    QThread::msleep(500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("gaiji_other_file_proposed")).isEmpty());
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^外字のリンク$")))
        << m_display.ProgramWindowTitles().toStdString();

    const QString made = fonts + QStringLiteral("/EUDC.TTE");
    EXPECT_TRUE(KvVirtualDisplay::WaitUntil([&] { return QFileInfo(made).isFile(); }, 15000))
        << "nothing made in the font folder; it is "
        << (QFileInfo(fonts).isDir() ? "a folder" : QFileInfo(fonts).isFile() ? "a file" : "missing");
    EXPECT_TRUE(QFileInfo(fonts).isDir());
    EXPECT_FALSE(QFileInfo::exists(fonts + QStringLiteral(".tte")));
    EXPECT_TRUE(KvVirtualDisplay::WaitUntil(
        [&] { return m_display.ProgramWindowTitles().contains(QStringLiteral("EUDC.TTE")); }, 20000))
        << m_display.ProgramWindowTitles().toStdString();
    std::vector<KvEudcLink> links;
    m_display.InProgramHome([&] { ReadEudcLinks(links); });
    QString allFonts;
    for (const KvEudcLink& link : links) {
        if (link.m_strTypeface == kSystemDefaultEudcFace)
            allFonts = link.m_strFilePath;
    }
    EXPECT_EQ(allFonts, made);
    EXPECT_TRUE(m_display.ProgramRunning());
}

} // namespace
