// The whole program on a virtual display, driven from outside: the SVG import through
// the File menu, the point popup's 削除, the left-right mirror key, and a square cut
// open with the knife that is saved only once it is closed again (with 数値入力 by a
// Ctrl double click and the thick-pen window's place on the way), each judged by what
// the edit window shows and what reaches the file. The edit window is a child of the main window's
// workspace, not a window of its own on the display, so its view is found in the
// screenshots: the largest pure white area of the main window. The point markers are
// found there by their colours and sizes as the view draws them: a hollow square of
// six pixels (three either side of the point), red for on-curve points and blue for
// off-curve ones, and eight pixels, filled, for a selected point. The screens are kept
// in test-artifacts/ (editpaths_*.png) to be looked at.

#include "freetypeface.h"
#include "ipafonts.h"
#include "platform/settingsstore.h"
#include "require.h"
#include "testenv.h"
#include "virtualdisplay.h"
#include "waitallowance.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using ipafonts::kIpaGothic;

constexpr QRgb kOnCurveColour = 0xFFFF0000;
constexpr QRgb kOffCurveColour = 0xFF0000FF;
constexpr int kMarkerSize = 6;
constexpr int kSelectedMarkerSize = 8;

// One point marker on the screen.
struct KvScreenMarker {
    QRect box;
    bool onCurve = false;
    bool selected = false;
    QPoint Centre() const { return box.topLeft() + QPoint(box.width() / 2, box.height() / 2); }
};

// The markers of a screenshot inside an area: the connected runs of a marker colour
// whose bounds have a marker's size. Markers that touch each other or a line of their
// colour (the red metric frame) are not counted, which the tests allow for by
// comparing counts of the same glyph and by acting only on markers standing alone.
std::vector<KvScreenMarker> FindScreenMarkers(const QImage& image, QRect area)
{
    area &= image.rect();
    std::vector<KvScreenMarker> markers;
    std::vector<char> seen(size_t(area.width()) * size_t(area.height()), 0);
    const auto index = [&](int x, int y) {
        return size_t(y - area.top()) * size_t(area.width()) + size_t(x - area.left());
    };
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb colour = image.pixel(x, y);
            if (seen[index(x, y)] || (colour != kOnCurveColour && colour != kOffCurveColour))
                continue;
            QRect bounds(x, y, 1, 1);
            std::vector<QPoint> stack{{x, y}};
            seen[index(x, y)] = 1;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                bounds |= QRect(p, QSize(1, 1));
                for (int dy = -1; dy <= 1; ++dy) {
                    for (int dx = -1; dx <= 1; ++dx) {
                        const QPoint q = p + QPoint(dx, dy);
                        if (!area.contains(q) || seen[index(q.x(), q.y())] || image.pixel(q) != colour)
                            continue;
                        seen[index(q.x(), q.y())] = 1;
                        stack.push_back(q);
                    }
                }
            }
            for (int size : {kMarkerSize, kSelectedMarkerSize}) {
                if (bounds.size() == QSize(size, size))
                    markers.push_back({bounds, colour == kOnCurveColour, size == kSelectedMarkerSize});
            }
        }
    }
    return markers;
}

struct KvMarkerCounts {
    int onCurve = 0;
    int offCurve = 0;
    int selectedOnCurve = 0;
    int selectedOffCurve = 0;
};

KvMarkerCounts CountMarkers(const std::vector<KvScreenMarker>& markers)
{
    KvMarkerCounts counts;
    for (const KvScreenMarker& m : markers) {
        if (m.selected)
            ++(m.onCurve ? counts.selectedOnCurve : counts.selectedOffCurve);
        else
            ++(m.onCurve ? counts.onCurve : counts.offCurve);
    }
    return counts;
}

// No pixel of either marker colour near the marker but its own.
bool StandsAlone(const QImage& image, const KvScreenMarker& marker, int margin)
{
    const QRect around = marker.box.adjusted(-margin, -margin, margin, margin) & image.rect();
    for (int y = around.top(); y <= around.bottom(); ++y) {
        for (int x = around.left(); x <= around.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            if ((c == kOnCurveColour || c == kOffCurveColour) && !marker.box.contains(x, y))
                return false;
        }
    }
    return true;
}

// The bounds of the largest 4-connected area of pure white inside the window: the edit
// view's drawing area around the glyph's frame (the rulers, the code bar's fields and
// the other white controls are far smaller).
QRect LargestWhiteArea(const QImage& image, QRect window)
{
    window &= image.rect();
    constexpr QRgb kWhite = 0xFFFFFFFF;
    std::vector<char> seen(size_t(window.width()) * size_t(window.height()), 0);
    const auto index = [&](QPoint p) {
        return size_t(p.y() - window.top()) * size_t(window.width()) + size_t(p.x() - window.left());
    };
    QRect best;
    qint64 bestCount = 0;
    for (int y = window.top(); y <= window.bottom(); ++y) {
        for (int x = window.left(); x <= window.right(); ++x) {
            if (seen[index({x, y})] || image.pixel(x, y) != kWhite)
                continue;
            QRect bounds(x, y, 1, 1);
            qint64 count = 0;
            std::vector<QPoint> stack{{x, y}};
            seen[index({x, y})] = 1;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                ++count;
                bounds |= QRect(p, QSize(1, 1));
                for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + step;
                    if (!window.contains(q) || seen[index(q)] || image.pixel(q) != kWhite)
                        continue;
                    seen[index(q)] = 1;
                    stack.push_back(q);
                }
            }
            if (count > bestCount) {
                bestCount = count;
                best = bounds;
            }
        }
    }
    return best;
}

// The number of pixels that differ between two screenshots inside an area.
int DifferingPixels(const QImage& a, const QImage& b, QRect area)
{
    int differing = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (a.pixel(x, y) != b.pixel(x, y))
                ++differing;
        }
    }
    return differing;
}

// A window's client area on the screen as the X server places it. (xdotool's geometry
// of a window that a window manager has framed is off by the client's offset in its
// frame.)
std::optional<QRect> ClientOnScreen(const KvVirtualDisplay& display, const QString& window)
{
    QProcess xwininfo;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display.Display());
    xwininfo.setProcessEnvironment(environment);
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    if (!xwininfo.waitForFinished(testenv::Allowing(10000)) || xwininfo.exitStatus() != QProcess::NormalExit || xwininfo.exitCode() != 0)
        return std::nullopt;
    int values[4] = {};
    bool found[4] = {};
    const char* names[4] = {"Absolute upper-left X:", "Absolute upper-left Y:", "Width:", "Height:"};
    for (const QString& line : QString::fromUtf8(xwininfo.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QString field = line.trimmed();
        for (int i = 0; i < 4; ++i) {
            if (field.startsWith(QLatin1String(names[i])))
                values[i] = field.mid(int(qstrlen(names[i]))).trimmed().toInt(&found[i]);
        }
    }
    if (!(found[0] && found[1] && found[2] && found[3]))
        return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

class EditPathsProgram : public KvVirtualDisplayTest {
protected:
    void SetUp() override
    {
        KvVirtualDisplayTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        KV_REQUIRE(QFile::exists(kIpaGothic)) << "IPA Gothic is not installed";
        // The program edits a copy: the installed font is never the one opened.
        m_folder = testenv::MakeTempDir(QStringLiteral("editpaths"));
        m_font = m_folder + QStringLiteral("/ipag.ttf");
        ASSERT_TRUE(QFile::copy(kIpaGothic, m_font));
        QFile::setPermissions(m_font, QFile::ReadOwner | QFile::WriteOwner);
    }

    // Starts the program on the copy and waits for the main window and the edit window
    // of the font's first character, with its view found and its markers drawn.
    void StartOnFont()
    {
        ASSERT_TRUE(m_display.StartProgram({m_font}));
        m_main = m_display.WaitForWindow(QStringLiteral("Kanvel$"));
        ASSERT_FALSE(m_main.isEmpty()) << "no main window; windows:\n" << m_display.ProgramWindowTitles().toStdString();
        QThread::msleep(1000);
        ASSERT_TRUE(m_display.Focus(m_main));
        const std::optional<QRect> geometry = m_display.WindowGeometry(m_main);
        ASSERT_TRUE(geometry.has_value());
        m_window = *geometry;
        // The view is drawn once the markers show.
        QImage shot;
        const bool drawn = KvVirtualDisplay::WaitUntil(
            [&] {
                shot = QImage(m_display.Screenshot(QStringLiteral("editpaths_start")));
                if (shot.isNull())
                    return false;
                m_view = LargestWhiteArea(shot, m_window);
                return !m_view.isEmpty() && !FindScreenMarkers(shot, m_view).empty();
            },
            20000, 300);
        ASSERT_TRUE(drawn) << "no edit window with point markers in " << WindowTitles();
    }

    // A screenshot once the view has stopped changing: two in a row show the same view.
    QImage SettledShot(const QString& name)
    {
        QImage last;
        for (int attempt = 0; attempt < 8; ++attempt) {
            QImage shot(m_display.Screenshot(name));
            if (!shot.isNull() && !last.isNull() && DifferingPixels(shot, last, m_view) == 0)
                return shot;
            last = shot;
            QThread::msleep(300);
        }
        return last;
    }

    std::string WindowTitles() const
    {
        return "windows:\n" + m_display.ProgramWindowTitles().toStdString();
    }

    QString m_folder;
    QString m_font;
    QString m_main;
    QRect m_window;
    QRect m_view;
};

TEST_F(EditPathsProgram, AnSvgFileImportedThroughTheFileMenuAddsItsOutlineToTheGlyph)
{
    ASSERT_NO_FATAL_FAILURE(StartOnFont());
    // A square near the top left corner of a 1000 by 1000 canvas: the import scales the
    // canvas's height to the font's ascent plus descent, so it lands inside the glyph's
    // frame, clear of the frame's lines and of the character's own points.
    const QString svg = m_folder + QStringLiteral("/square.svg");
    {
        QFile file(svg);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1000\" height=\"1000\"\n"
                   "     viewBox=\"0 0 1000 1000\">\n"
                   "  <path d=\"M 30 30 H 130 V 130 H 30 Z\" fill=\"black\"/>\n"
                   "</svg>\n");
    }
    const QImage before = SettledShot(QStringLiteral("editpaths_svg_before"));
    ASSERT_FALSE(before.isNull());
    const KvMarkerCounts was = CountMarkers(FindScreenMarkers(before, m_view));
    EXPECT_EQ(was.selectedOnCurve + was.selectedOffCurve, 0);

    // ファイル(&F) > インポート(&I) > SVGファイル(&V)...: the import's file dialog.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("i"), QStringLiteral("v")}));
    const QString dialog = m_display.WaitForWindow(QStringLiteral("^開く$"), 15000);
    ASSERT_FALSE(dialog.isEmpty()) << "no import dialog; " << WindowTitles();
    QThread::msleep(800);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("editpaths_svg_dialog")).isEmpty());
    // The file name field has the focus: the full path and Return open the file.
    ASSERT_TRUE(m_display.Focus(dialog));
    ASSERT_TRUE(m_display.Type(svg));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^開く$")))
        << "the dialog stayed open; " << WindowTitles();
    QThread::msleep(500);

    const QImage after = SettledShot(QStringLiteral("editpaths_svg_after"));
    ASSERT_FALSE(after.isNull());
    const KvMarkerCounts now = CountMarkers(FindScreenMarkers(after, m_view));
    // The square's four corners, on-curve and selected as the import leaves them, and
    // the character's own points still there.
    EXPECT_EQ(now.selectedOnCurve, 4) << "before: " << was.onCurve << " on-curve, " << was.offCurve << " off-curve";
    EXPECT_EQ(now.selectedOffCurve, 0);
    EXPECT_EQ(now.onCurve, was.onCurve);
    EXPECT_EQ(now.offCurve, was.offCurve);

    // The glyph changed, so quitting asks whether to save; いいえ(N) ends the program.
    ASSERT_TRUE(m_display.Focus(m_main));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("x")}));
    const QString question = m_display.WaitForWindow(QStringLiteral("^Kanvel$"), 15000);
    ASSERT_FALSE(question.isEmpty()) << "no save question; " << WindowTitles();
    QThread::msleep(500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("editpaths_svg_save_question")).isEmpty());
    ASSERT_TRUE(m_display.Focus(question));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("n")}));
    ASSERT_TRUE(m_display.WaitForProgramEnd(30000)) << "still running; " << WindowTitles();
    EXPECT_TRUE(m_display.ProgramExitedNormally());
    EXPECT_EQ(m_display.ProgramExitCode(), 0);
    // Not saved: the copy is still the installed font.
    QFile original(kIpaGothic), copy(m_font);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly) && copy.open(QIODevice::ReadOnly));
    EXPECT_TRUE(original.readAll() == copy.readAll());
}

TEST_F(EditPathsProgram, ThePointPopupsDeleteRemovesThePointUnderIt)
{
    ASSERT_NO_FATAL_FAILURE(StartOnFont());
    const QImage before = SettledShot(QStringLiteral("editpaths_popup_before"));
    ASSERT_FALSE(before.isNull());
    const std::vector<KvScreenMarker> markers = FindScreenMarkers(before, m_view);
    const KvMarkerCounts was = CountMarkers(markers);
    // An on-curve point whose marker stands alone, so that no other marker is hidden
    // under it or counted with it. Deleting it leaves its neighbours as they are (a
    // contour start first passes its place on to the next on-curve point).
    const auto target = std::find_if(markers.begin(), markers.end(), [&](const KvScreenMarker& m) {
        return m.onCurve && !m.selected && StandsAlone(before, m, 8);
    });
    ASSERT_NE(target, markers.end()) << "no on-curve marker stands alone among " << markers.size();
    const QPoint centre = target->Centre();

    ASSERT_TRUE(m_display.Click(centre, 3));
    QThread::msleep(800);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("editpaths_popup_menu")).isEmpty());
    // 削除 is the popup's first item and has no mnemonic: the first Down marks it.
    // Were it disabled, Down would pass on to 数値入力 and nothing would be deleted.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Down"), QStringLiteral("Return")}));
    QThread::msleep(500);

    const QImage after = SettledShot(QStringLiteral("editpaths_popup_after"));
    ASSERT_FALSE(after.isNull());
    const std::vector<KvScreenMarker> left = FindScreenMarkers(after, m_view);
    const KvMarkerCounts now = CountMarkers(left);
    EXPECT_EQ(now.onCurve, was.onCurve - 1)
        << "the marker at " << centre.x() << "," << centre.y() << "; " << WindowTitles();
    EXPECT_EQ(now.offCurve, was.offCurve);
    EXPECT_TRUE(std::none_of(left.begin(), left.end(), [&](const KvScreenMarker& m) { return m.box.contains(centre); }))
        << "a marker is still at " << centre.x() << "," << centre.y();
}

TEST_F(EditPathsProgram, CtrlShiftVMirrorsTheSelectionAndASecondPressRestoresIt)
{
    ASSERT_NO_FATAL_FAILURE(StartOnFont());
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+a")}));
    QThread::msleep(500);
    const QImage selected = SettledShot(QStringLiteral("editpaths_mirror_selected"));
    ASSERT_FALSE(selected.isNull());
    const KvMarkerCounts all = CountMarkers(FindScreenMarkers(selected, m_view));
    ASSERT_GT(all.selectedOnCurve, 0) << "Ctrl+A selected nothing; " << WindowTitles();

    // 描画ツールバー(&T) > 横方向鏡面反転(&V)'s key.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+shift+v")}));
    QThread::msleep(500);
    const QImage mirrored = SettledShot(QStringLiteral("editpaths_mirror_once"));
    ASSERT_FALSE(mirrored.isNull());
    // あ is far from symmetric: much of the view changes.
    EXPECT_GT(DifferingPixels(selected, mirrored, m_view), 500) << WindowTitles();

    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+shift+v")}));
    QThread::msleep(500);
    const QImage twice = SettledShot(QStringLiteral("editpaths_mirror_twice"));
    ASSERT_FALSE(twice.isNull());
    EXPECT_EQ(DifferingPixels(selected, twice, m_view), 0)
        << "the view " << m_view.x() << "," << m_view.y() << " " << m_view.width() << "x" << m_view.height();
}

// A square drawn over the emptied glyph and cut open with the knife along a line that
// crosses its top edge only: the file is not saved while the contour is open (the
// save says why and leaves the file as it was), and once a click on the path's start
// point closes it again, Ctrl+S writes the square whole and quitting asks nothing. On
// the way, a Ctrl double click on a corner opens 数値入力, and the thick-pen window,
// whose stored place lies far beyond the screen, comes up whole on the screen, its
// own caption and all, and that is the place stored when the program ends.
TEST_F(EditPathsProgram, AnOpenContourIsNotSavedUntilItIsClosedAgain)
{
    KV_REQUIRE(!QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) << "openbox is not installed";
    KV_REQUIRE(!QStandardPaths::findExecutable(QStringLiteral("xwininfo")).isEmpty()) << "xwininfo is not installed";
    m_display.InProgramHome([] {
        RegWriteString(QStringLiteral("SetThickPenWnd"), QStringLiteral("WindowPos"), QStringLiteral("5000,5000"));
    });
    ASSERT_TRUE(m_display.StartWindowManager());
    ASSERT_NO_FATAL_FAILURE(StartOnFont());
    QFile copy(m_font);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    const QByteArray original = copy.readAll();
    copy.close();
    const QSize screen(1280, 1024);

    // The thick pencil's window, at a place clamped with its title bar.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+shift+l")}));
    const QString pen = m_display.WaitForWindow(QStringLiteral("^太鉛筆の設定$"), 15000);
    ASSERT_FALSE(pen.isEmpty()) << "no thick-pen window; " << WindowTitles();
    QThread::msleep(800);   // the window manager frames it
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("editpaths_thickpen")).isEmpty());
    const std::optional<QRect> penClient = ClientOnScreen(m_display, pen);
    ASSERT_TRUE(penClient.has_value());
    EXPECT_LE(penClient->right(), screen.width() - 1) << penClient->x() << "," << penClient->y();
    EXPECT_LE(penClient->bottom(), screen.height() - 1) << penClient->x() << "," << penClient->y();
    EXPECT_GT(penClient->top(), 10) << "no room left for the title bar";
    // It draws its own caption; the window manager frames it with nothing (a frame of
    // openbox's carries a minimise button, which takes the program away with it).
    const QString extents = m_display.WindowProperty(pen, QStringLiteral("_NET_FRAME_EXTENTS"));
    EXPECT_TRUE(extents.endsWith(QStringLiteral("= 0, 0, 0, 0"))) << "a frame drawn: " << extents.toStdString();
    ASSERT_TRUE(m_display.Focus(m_main));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+shift+a")}));

    // The glyph emptied, then a square dragged with the rectangle tool.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+a"), QStringLiteral("Delete")}));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+shift+i")}));
    const int side = std::min(m_view.width(), m_view.height()) * 2 / 5;
    const QPoint topLeft = m_view.center() - QPoint(side / 2, side / 2);
    ASSERT_TRUE(m_display.Drag(topLeft, topLeft + QPoint(side, side)));
    QThread::msleep(500);
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+shift+a")}));
    ASSERT_TRUE(m_display.Click(m_view.topLeft() + QPoint(60, m_view.height() - 30)));   // nothing selected
    const QImage drawn = SettledShot(QStringLiteral("editpaths_square"));
    const std::vector<KvScreenMarker> corners = FindScreenMarkers(drawn, m_view);
    ASSERT_EQ(corners.size(), 4u) << "the glyph is not the square alone; " << WindowTitles();
    QRect square;
    for (const KvScreenMarker& m : corners)
        square |= QRect(m.Centre(), QSize(1, 1));
    ASSERT_GT(square.width(), 50);

    // Ctrl and a double click on the bottom left corner: 数値入力, cancelled.
    m_display.Xdotool({QStringLiteral("keydown"), QStringLiteral("ctrl")});
    ASSERT_TRUE(m_display.Click(square.bottomLeft(), 1, 2));
    m_display.Xdotool({QStringLiteral("keyup"), QStringLiteral("ctrl")});
    const QString numeric = m_display.WaitForWindow(QStringLiteral("^数値入力$"), 10000);
    ASSERT_FALSE(numeric.isEmpty()) << "no numeric input; " << WindowTitles();
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("editpaths_numeric_input")).isEmpty());
    ASSERT_TRUE(m_display.Focus(numeric));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Escape")}));
    ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^数値入力$")));
    ASSERT_TRUE(m_display.Focus(m_main));

    // The knife from above the top edge's middle down into the square: the contour
    // opens there, three edges of it left.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+shift+s")}));
    const QPoint middle(square.center().x(), square.top());
    ASSERT_TRUE(m_display.Drag(middle - QPoint(0, square.height() / 4), middle + QPoint(0, square.height() / 3)));
    QThread::msleep(500);
    QImage shot = SettledShot(QStringLiteral("editpaths_square_opened"));
    EXPECT_EQ(FindScreenMarkers(shot, m_view).size(), 4u);
    EXPECT_GT(DifferingPixels(shot, drawn, m_view), side / 2) << "the top edge is still drawn";

    // Ctrl+S: refused with a message, and the file is as it was.
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+s")}));
    const QString refusal = m_display.WaitForWindow(QStringLiteral("^Kanvel$"), 15000);
    ASSERT_FALSE(refusal.isEmpty()) << "the save said nothing; " << WindowTitles();
    QThread::msleep(500);
    EXPECT_FALSE(m_display.Screenshot(QStringLiteral("editpaths_open_contour_refused")).isEmpty());
    ASSERT_TRUE(m_display.Focus(refusal));
    ASSERT_TRUE(m_display.Keys({QStringLiteral("Return")}));
    ASSERT_TRUE(m_display.WaitForWindowGone(QStringLiteral("^Kanvel$")));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_TRUE(copy.readAll() == original) << "the save wrote the file";
    copy.close();

    // The knife left the on-curve tool in hand: a click on the path's start, the top
    // right corner, closes it. Ctrl+S then saves the square.
    ASSERT_TRUE(m_display.Focus(m_main));
    ASSERT_TRUE(m_display.Click(square.topRight()));
    QThread::msleep(500);
    shot = SettledShot(QStringLiteral("editpaths_square_closed"));
    EXPECT_EQ(FindScreenMarkers(shot, m_view).size(), 4u) << "the click added a point instead of closing";
    ASSERT_TRUE(m_display.Keys({QStringLiteral("ctrl+s")}));
    EXPECT_TRUE(KvVirtualDisplay::WaitUntil(
        [&] {
            QFile saved(m_font);
            return saved.open(QIODevice::ReadOnly) && saved.readAll() != original;
        },
        20000))
        << "Ctrl+S did not save; " << WindowTitles();
    QThread::msleep(1000);   // the save replaces the file once
    {
        FreeTypeFace face(m_font, 0);
        ASSERT_NE(face.face(), nullptr);
        FT_Outline* outline = face.LoadOutline(uint16_t(FT_Get_Char_Index(face.face(), 0x3042)));
        ASSERT_NE(outline, nullptr);
        EXPECT_EQ(outline->n_contours, 1);
        EXPECT_EQ(outline->n_points, 4);
    }

    // Saved: quitting asks nothing; the thick-pen window's place is stored as shown.
    const std::optional<QRect> mainClient = ClientOnScreen(m_display, m_main);
    ASSERT_TRUE(mainClient.has_value());
    ASSERT_TRUE(m_display.Keys({QStringLiteral("alt+f"), QStringLiteral("x")}));
    const bool ended = m_display.WaitForProgramEnd(20000);
    EXPECT_TRUE(ended) << "quitting asked or hung; " << WindowTitles();
    if (!ended)
        return;
    QString stored;
    m_display.InProgramHome(
        [&] { RegReadString(QStringLiteral("SetThickPenWnd"), QStringLiteral("WindowPos"), stored); });
    const QStringList xy = stored.split(QLatin1Char(','));
    ASSERT_EQ(xy.size(), 2) << stored.toStdString();
    const QPoint frameTopLeft = mainClient->topLeft() + QPoint(xy[0].toInt(), xy[1].toInt());
    EXPECT_GE(frameTopLeft.y(), 0) << stored.toStdString();
    EXPECT_LE(frameTopLeft.y(), penClient->top()) << stored.toStdString();
    EXPECT_GE(frameTopLeft.y(), penClient->top() - 60) << stored.toStdString();
    EXPECT_LE(frameTopLeft.x(), penClient->left()) << stored.toStdString();
    EXPECT_GE(frameTopLeft.x(), penClient->left() - 20) << stored.toStdString();
}

} // namespace
