// The point and contour commands, bold and thin and corner rounding on an edit
// window given by a fake: each command that changes the outline is one undo step
// (and undo brings the outline back), commands that find nothing take none, the
// filled area changes only as the command means (measured by rasterising the
// outline with Qt), on small contours and on real glyphs of IPAex Gothic. Then every
// command on every glyph of IPAex Gothic: the font saves and passes ots-sanitize.

#include "commands/boldthin.h"
#include "commands/doccommands.h"
#include "commands/fontimportdlg.h"
#include "commands/importnameglyphdlg.h"
#include "commands/pointcommands.h"
#include "commands/pointdialogs.h"
#include "commands/roundcommands.h"

#include "document/cornerround.h"
#include "document/kanveldoc.h"
#include "document/pointedits.h"
#include "editview/selectiontransform.h"
#include "framework/commandids.h"
#include "framework/dialogbuttons.h"
#include "framework/floatspinbutton.h"
#include "framework/numericedit.h"
#include "platform/settingsstore.h"

#include "commandtestutil.h"
#include "fakehost.h"
#include "outlinepath.h"
#include "fontwritechecks.h"
#include "ipafonts.h"
#include "pointlists.h"
#include "testenv.h"
#include "require.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using commandtest::SelectAll;
using ipafonts::kIpaexGothic;
using pointlists::E;
using pointlists::O;
using pointlists::Pts;
using pointlists::S;

constexpr uint16_t L = kPointSelected;


// The filled area in square font units, by rasterising at two units a pixel with
// antialiasing (each pixel counts by its coverage).
double RasterisedArea(const std::vector<CGlyphPoint>& points)
{
    const QPainterPath path = OutlinePainterPath(points);
    const QRectF box = path.boundingRect().adjusted(-8, -8, 8, 8);
    constexpr double kScale = 0.5;
    QImage image(int(std::ceil(box.width() * kScale)) + 1, int(std::ceil(box.height() * kScale)) + 1,
                 QImage::Format_Grayscale8);
    image.fill(0);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(kScale, kScale);
        painter.translate(-box.topLeft());
        painter.fillPath(path, Qt::white);
    }
    double sum = 0;
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = image.constScanLine(y);
        for (int x = 0; x < image.width(); ++x)
            sum += line[x];
    }
    return sum / 255.0 / (kScale * kScale);
}

double Perimeter(const std::vector<CGlyphPoint>& points)
{
    return OutlinePainterPath(points).length();
}

// Every contour: one start on its first point, on-curve, one end on its last, at
// least three points.
bool IsWellFormed(const std::vector<CGlyphPoint>& points)
{
    size_t first = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        if (points[i].IsContourStart() != (i == first) || (i == first && !points[i].IsOnCurve()))
            return false;
        if (points[i].IsContourEnd()) {
            if (i - first + 1 < 3)
                return false;
            first = i + 1;
        }
    }
    return first == points.size();
}

std::vector<CGlyphPoint> WithoutSelection(std::vector<CGlyphPoint> points)
{
    for (CGlyphPoint& p : points)
        p.flags &= uint16_t(~kPointSelected);
    return points;
}

// IsWellFormed as a check that names the first fault it finds.
void ExpectWellFormedWithOnCurveStarts(const std::vector<CGlyphPoint>& points)
{
    size_t first = 0;
    for (size_t i = 0; i < points.size(); ++i) {
        ASSERT_EQ(points[i].IsContourStart(), i == first) << "point " << i;
        if (i == first) {
            ASSERT_TRUE(points[i].IsOnCurve()) << "start " << i;
        }
        if (points[i].IsContourEnd()) {
            ASSERT_GE(i - first + 1, 3u);
            first = i + 1;
        }
    }
    ASSERT_EQ(first, points.size());
}

// A document with IPAex Gothic open; none (skipped) when the font is missing.
struct IpaexDoc {
    IpaexDoc()
    {
        if (!QFileInfo::exists(kIpaexGothic))
            return;
        doc = std::make_unique<CKanvelDoc>();
        if (!doc->OnOpenDocument(kIpaexGothic))
            doc.reset();
    }
    std::vector<CGlyphPoint> Glyph(uint32_t code)
    {
        std::vector<CGlyphPoint> points;
        doc->ReadGlyph(points, code, 0, kCodeTypeUnicode, false, doc->m_fontFile.Reader());
        return points;
    }
    FakeHost host;
    std::unique_ptr<CKanvelDoc> doc;
};

// One command as the tests run it: on the fake, with the target set and the answers
// the dialogs would give.
struct Command {
    const char* name;
    std::function<void(FakeActiveEdit&)> run;
    // Whether the command finds something to change in a clean font's every glyph
    // (a font without duplicates, wrongly wound contours or missing extrema).
    bool changesCleanFont = true;
};

const std::vector<Command>& AllCommands()
{
    static const std::vector<Command> commands = {
        {"to on-curve", [](FakeActiveEdit& e) { OnEditToOnCurve(e); }},
        {"to off-curve", [](FakeActiveEdit& e) { OnEditToOffCurve(e); }},
        {"popup to off-curve on the first start", [](FakeActiveEdit& e) { OnConvertToOffCurve(e, 0); }},
        {"popup to on-curve on point 1", [](FakeActiveEdit& e) { OnConvertToOnCurve(e, std::min<int>(1, int(e.Points().size()) - 1)); }},
        {"reverse", [](FakeActiveEdit& e) { OnEditReverse(e); }},
        {"delete duplicates", [](FakeActiveEdit& e) { OnEditDeleteDuplicatePoints(e); }, false},
        {"delete overlaps", [](FakeActiveEdit& e) { OnEditDeleteOverlap(e); }, false},
        {"fix winding", [](FakeActiveEdit& e) { OnEditFixWinding(e); }, false},
        {"add Y maximum", [](FakeActiveEdit& e) { OnEditAddYMaximum(e); }, false},
        {"add control point before point 2",
         [](FakeActiveEdit& e) {
             KvSelectionEditor(e.ViewData()).ClearPointSelection();
             if (e.Points().size() > 2)
                 e.Points()[2].flags |= kPointSelected;
             OnEditAddPoint(e, [](KvAddPointValues& v) {
                 v.x = 100;
                 v.y = 200;
                 v.kind = 1;
                 return true;
             });
         }},
        {"popup add on-curve at the first start", [](FakeActiveEdit& e) { OnPopupAddPoint(e, 0, true); }},
        {"popup add off-curve at point 1", [](FakeActiveEdit& e) { OnPopupAddPoint(e, 1, false); }},
        {"numeric input",
         [](FakeActiveEdit& e) {
             OnNumericInput(e, 1, [](int& x, int& y) {
                 x += 10;
                 y -= 10;
                 return true;
             });
         }},
        {"make contour start",
         [](FakeActiveEdit& e) {
             for (int i = 1; i < int(e.Points().size()); ++i) {
                 if (CanMakeContourStart(e.Points(), i)) {
                     OnPopupMakeContourStart(e, i);
                     break;
                 }
             }
         }},
        {"bold", [](FakeActiveEdit& e) { OnEditBold(e, 9); }},
        {"thin", [](FakeActiveEdit& e) { OnEditThin(e, 9); }},
        // Every corner of the glyph at the default radius, as one edit: the command
        // itself (one corner, its radius read and stored) is tested on its own.
        {"round every corner",
         [](FakeActiveEdit& e) {
             bool rounded = false;
             for (int i = int(e.Points().size()) - 1; i >= 0; --i) {
                 if (i < int(e.Points().size()) && CanRoundCorner(e.Points(), i))
                     rounded = RoundCorner(e.Points(), i, kDefaultRoundRadius) == KvRoundResult::Rounded || rounded;
             }
             if (rounded)
                 FinishEdit(e);
         },
         true},
    };
    return commands;
}

class ScopedSettings {
public:
    ScopedSettings() : m_old(qEnvironmentVariable("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", testenv::MakeTempDir(QStringLiteral("pointcmds")).toUtf8());
    }
    ~ScopedSettings() { qputenv("XDG_CONFIG_HOME", m_old.toUtf8()); }

private:
    QString m_old;
};

}   // namespace

// --- One undo step --------------------------------------------------------------------------------

TEST(PointCommands, EachChangeIsOneUndoStepAndUndoRestores)
{
    CKanvelDoc doc;
    FakeActiveEdit edit(doc);
    const std::vector<CGlyphPoint> square = Pts({{0, 0, S | O | L}, {0, 100, O | L}, {100, 100, 0 | L}, {100, 0, E | O | L}});
    for (const Command& c : AllCommands()) {
        SCOPED_TRACE(c.name);
        edit.SetPoints(square);
        c.run(edit);
        const std::vector<CGlyphPoint> after = edit.Points();
        // A command that changed the outline (more than the selection) leaves exactly
        // one step behind it.
        const bool changed = WithoutSelection(after) != WithoutSelection(square);
        EXPECT_EQ(edit.m_snapshots, changed ? 1 : 0);
        if (!changed)
            continue;
        ExpectWellFormedWithOnCurveStarts(after);
        ASSERT_EQ(edit.ViewData().m_arrUndo.size(), 2u);
        EXPECT_EQ(edit.ViewData().m_arrUndo.back().m_arrPoints, after);
        EXPECT_EQ(edit.Char().m_bModified, 1);
        OnEditUndo(edit);
        EXPECT_EQ(edit.Points(), square);
        OnEditRedo(edit);
        EXPECT_EQ(edit.Points(), after);
    }
}

TEST(PointCommands, NothingToActOnTakesNoStep)
{
    CKanvelDoc doc;
    FakeActiveEdit edit(doc);
    const std::vector<CGlyphPoint> square = Pts({{0, 0, S | O}, {0, 100, O}, {100, 100, O}, {100, 0, E | O}});
    edit.SetPoints(square);
    // Nothing selected: conversions, reversal, duplicates, bold and thin find nothing.
    OnEditToOnCurve(edit);
    OnEditToOffCurve(edit);
    OnEditReverse(edit);
    OnEditDeleteDuplicatePoints(edit);
    OnEditBold(edit, 3);
    OnEditThin(edit, 3);
    OnEditFixWinding(edit);    // already clockwise
    OnEditDeleteOverlap(edit); // nothing overlaps
    OnEditAddYMaximum(edit);   // no curve
    OnPopupMakeContourStart(edit, 0);
    OnConvertToOnCurve(edit, 1);
    // Cancelled dialogs change nothing.
    OnEditAddPoint(edit, [](KvAddPointValues&) { return false; });
    OnNumericInput(edit, 2, [](int&, int&) { return false; });
    OnPopupRoundCorner(edit, 1, [](int&) { return false; });
    EXPECT_EQ(edit.m_snapshots, 0);
    for (CGlyphPoint& p : edit.Points())
        p.flags &= uint16_t(~kPointSelected);
    EXPECT_EQ(edit.Points(), square);
    // A target outside the glyph is refused quietly by the popup commands that
    // check it, and by the numeric input.
    OnNumericInput(edit, 9, [](int&, int&) { return true; });
    OnPopupAddPoint(edit, -1, true);
    EXPECT_EQ(edit.m_snapshots, 0);
}

TEST(PointCommands, DeleteOverlapRefusesATangleOfTooManyCrossingsAndSaysSo)
{
    // Two contours crossing each other 518,400 times: more than overlap removal takes
    // on. The outline stays as it was, no undo step is taken, and the message says why.
    FakeHost host;
    CKanvelDoc doc;
    FakeActiveEdit edit(doc);
    const std::vector<CGlyphPoint> tangle = pointlists::CrossingBars(720);
    edit.SetPoints(tangle);
    OnEditDeleteOverlap(edit);
    EXPECT_EQ(edit.m_snapshots, 0);
    EXPECT_EQ(edit.Points(), tangle);
    ASSERT_EQ(host.m_messages.size(), 1u);
    EXPECT_EQ(host.m_messages[0].text,
              QStringLiteral("輪郭どうしの交差が多すぎるため（500000か所を超えています）、オーバーラップ輪郭を削除できません。"));
    EXPECT_EQ(host.m_messages[0].icon, KvHost::Icon::Warning);
}

TEST(PointCommands, DeleteOverlapSaysWhenItRefusesTheOutlineItMade)
{
    // A tangle whose crossings cannot be rounded to whole units without changing the
    // filled area: the outline stays as it was, no undo step is taken, and the window
    // says why (it once came back unchanged without a word).
    FakeHost host;
    CKanvelDoc doc;
    FakeActiveEdit edit(doc);
    const std::vector<CGlyphPoint> tangle = pointlists::TangleTooFineForWholeUnits();
    edit.SetPoints(tangle);
    OnEditDeleteOverlap(edit);
    EXPECT_EQ(edit.m_snapshots, 0);
    EXPECT_EQ(edit.Points(), tangle);
    ASSERT_EQ(host.m_messages.size(), 1u);
    EXPECT_EQ(host.m_messages[0].text, QStringLiteral("輪郭の重なりを正しく解くことができなかったため、オーバーラップ輪郭を削除できません。輪郭は元のままです。"));
    EXPECT_EQ(host.m_messages[0].icon, KvHost::Icon::Warning);

    // A contour crossing itself is mended in one undo step, without a message.
    const std::vector<CGlyphPoint> bowtie = Pts({{0, 0, S | O}, {0, 100, O}, {100, 0, O}, {100, 100, E | O}});
    edit.SetPoints(bowtie);
    OnEditDeleteOverlap(edit);
    EXPECT_EQ(edit.m_snapshots, 1);
    EXPECT_NE(edit.Points(), bowtie);
    EXPECT_EQ(host.m_messages.size(), 1u);
}

TEST(PointCommands, AddPointSetsTheToolForTheContourBeingDrawn)
{
    CKanvelDoc doc;
    FakeActiveEdit edit(doc);
    edit.SetPoints({});
    KvAddPointValues asked;
    const auto answer = [&](int x, int y, int kind, bool end) {
        return [&asked, x, y, kind, end](KvAddPointValues& v) {
            asked = v;
            v.x = x;
            v.y = y;
            v.kind = kind;
            v.contourEnd = end;
            return true;
        };
    };
    OnEditAddPoint(edit, answer(10, 20, 0, false));
    EXPECT_TRUE(asked.disableContourEnd && asked.disableOffCurve);
    EXPECT_EQ(edit.Points(), Pts({{10, 20, S | O}}));
    EXPECT_EQ(edit.Char().m_nToolMode, 1);   // the on-curve tool goes on from here
    EXPECT_EQ(edit.Char().m_bContourClosed, 0);
    OnEditAddPoint(edit, answer(10, 90, 1, false));
    EXPECT_EQ(edit.Char().m_nToolMode, 2);
    OnEditAddPoint(edit, answer(90, 90, 0, true));
    EXPECT_FALSE(asked.disableContourEnd);
    EXPECT_EQ(edit.Points(), Pts({{10, 20, S | O}, {10, 90, 0}, {90, 90, E | O}}));
    EXPECT_EQ(edit.Char().m_nToolMode, 0);
    EXPECT_EQ(edit.Char().m_bContourClosed, 1);
    EXPECT_EQ(edit.m_snapshots, 3);
}

TEST(PointCommands, NumericInputGoesToTheTableWhenItIsShown)
{
    CKanvelDoc doc;
    FakeActiveEdit edit(doc);
    edit.SetPoints(Pts({{0, 0, S | O | L}, {0, 100, O}, {100, 100, O}, {100, 0, E | O}}));
    edit.m_gridShown = true;
    bool asked = false;
    OnNumericInput(edit, 2, [&](int&, int&) { return asked = true; });
    EXPECT_FALSE(asked);
    EXPECT_EQ(edit.m_gridEditedRow, 2);
    EXPECT_EQ(edit.m_snapshots, 0);
    // The point is the one selected, for the table's editor to act on.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ((edit.Points()[size_t(i)].flags & L) != 0, i == 2);
    edit.m_gridShown = false;
    OnNumericInput(edit, 2, [](int& x, int& y) {
        EXPECT_EQ(x, 100);
        EXPECT_EQ(y, 100);
        x = -32768;
        y = 32767;
        return true;
    });
    EXPECT_EQ(edit.Points()[2], CGlyphPoint(int16_t(-32768), int16_t(32767), uint16_t(O | L)));
    EXPECT_EQ(edit.m_snapshots, 1);
}

TEST(BoldThinCommands, ResetTheTransformCentreToTheNewBox)
{
    CKanvelDoc doc;
    FakeActiveEdit edit(doc);
    edit.SetPoints(Pts({{0, 0, S | O | L}, {0, 100, O | L}, {100, 100, O | L}, {100, 0, E | O | L}}));
    edit.ViewData().m_nTransformCenterX = 7;
    OnEditBold(edit, 4);
    EXPECT_EQ(edit.ViewData().m_nSelLeft, -4);
    EXPECT_EQ(edit.ViewData().m_nSelRight, 104);
    EXPECT_EQ(edit.ViewData().m_nTransformCenterX, 50);
    EXPECT_EQ(edit.ViewData().m_nTransformCenterY, 50);
    EXPECT_EQ(edit.m_snapshots, 1);
}

TEST(BoldThinCommands, AmountAndRadiusLiveInTheSettings)
{
    ScopedSettings settings;
    EXPECT_EQ(StoredBoldThinAmount(), 1);
    EXPECT_EQ(StoredRoundRadius(), 100);
    OnEditBoldThinSettings([](int& amount) {
        EXPECT_EQ(amount, 1);
        amount = 7;
        return true;
    });
    EXPECT_EQ(StoredBoldThinAmount(), 7);
    OnEditBoldThinSettings([](int& amount) {
        amount = 3;
        return false;   // cancelled
    });
    EXPECT_EQ(StoredBoldThinAmount(), 7);
    // A hand-edited value outside the dialog's range reads as the default.
    RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("EditSetBoldThinValu"), 50);
    EXPECT_EQ(StoredBoldThinAmount(), 1);
    RegWriteDWORD(QStringLiteral("Settings"), QStringLiteral("RoundRadius"), 0);
    EXPECT_EQ(StoredRoundRadius(), 100);

    CKanvelDoc doc;
    FakeActiveEdit edit(doc);
    edit.SetPoints(Pts({{0, 0, S | O}, {0, 1000, O}, {1000, 1000, O}, {1000, 0, E | O}}));
    OnPopupRoundCorner(edit, 1, [](int& r) {
        EXPECT_EQ(r, 100);
        r = 250;
        return true;
    });
    EXPECT_EQ(StoredRoundRadius(), 250);
    EXPECT_EQ(edit.Points()[1], CGlyphPoint(int16_t(0), int16_t(750), uint16_t(O)));
    EXPECT_EQ(edit.m_snapshots, 1);
}

// --- Dialogs --------------------------------------------------------------------------------------

TEST(PointDialogs, RefuseNumbersOutsideTheirRangeAndStayOpen)
{
    FakeHost host;
    struct Case {
        const char* what;
        std::function<KvCheckedDialog*()> make;
        const char* field;
        QString bad;
        QString message;
        QString good;
    };
    const std::vector<Case> cases = {
        {"amount 0", [] { return new CEditSetBoldThinDlg(1); }, "1416", QStringLiteral("0"),
         QStringLiteral("1 から 9 までの整数を入力してください。"), QStringLiteral("9")},
        {"amount 10", [] { return new CEditSetBoldThinDlg(1); }, "1416", QStringLiteral("10"),
         QStringLiteral("1 から 9 までの整数を入力してください。"), QStringLiteral("1")},
        {"radius 1001", [] { return new CRoundDlg(100); }, "1000", QStringLiteral("1001"),
         QStringLiteral("1 から 1000 までの整数を入力してください。"), QStringLiteral("1000")},
        {"typed coordinate past 16 bits", [] { return new CInputNumDlg(1, 2); }, "1068", QStringLiteral("40000"),
         QStringLiteral("-32768 から 32767 までの整数を入力してください。"), QStringLiteral("-32768")},
        {"added point's y", [] { return new CAddPointDlg(KvAddPointValues{}); }, "1069", QStringLiteral("-"),
         QStringLiteral("-32768 から 32767 までの整数を入力してください。"), QStringLiteral("5")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<KvCheckedDialog> dialog(c.make());
        dialog->show();
        auto* edit = dialog->findChild<QLineEdit*>(QLatin1String(c.field));
        ASSERT_TRUE(edit);
        edit->setText(c.bad);
        const qsizetype before = host.Texts().size();
        dialog->accept();
        EXPECT_TRUE(dialog->isVisible());
        ASSERT_EQ(host.Texts().size(), before + 1);
        EXPECT_EQ(host.Texts().back(), c.message);
        edit->setText(c.good);
        dialog->accept();
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
    }
}

// ヘルプ opens the dialog's topic where the program shows its help; without a viewer
// it says that help could not be started.
TEST(CommandDialogHelp, HelpOpensTheTopicOfTheDialog)
{
    FakeHost host;
    struct Case {
        const char* what;
        std::function<QDialog*()> make;
        int dialogId;
    };
    const std::vector<Case> cases = {
        {"bold and thin amount", [] { return new CEditSetBoldThinDlg(1); }, 558},
        {"corner radius", [] { return new CRoundDlg(100); }, 316},
        {"numeric input", [] { return new CInputNumDlg(1, 2); }, 195},
        {"added point", [] { return new CAddPointDlg(KvAddPointValues{}); }, 193},
        {"glyph import", [] { return new CFontImportDlg(QString()); }, CFontImportDlg::kTemplateId},
        {"name glyph import", [] { return new CImportNameGlyphDlg(QString(), QString()); }, CImportNameGlyphDlg::kTemplateId},
    };
    QObject viewerOwner;
    std::vector<uint32_t> shown;
    SetHelpViewer(&viewerOwner, [&shown](uint32_t context) { shown.push_back(context); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QDialog> dialog(c.make());
        dialog->show();
        auto* help = dialog->findChild<QPushButton*>(QString::number(kvcmd::kHelp));
        ASSERT_TRUE(help);
        EXPECT_EQ(help->text(), QStringLiteral("ヘルプ(&H)"));
        ASSERT_TRUE(help->isEnabled());
        shown.clear();
        QTest::mouseClick(help, Qt::LeftButton);
        EXPECT_EQ(shown, std::vector<uint32_t>{0x20000u + uint32_t(c.dialogId)});
        EXPECT_TRUE(dialog->isVisible()) << "help closes nothing";
    }
    SetHelpViewer(nullptr, {});
    CEditSetBoldThinDlg dialog(1);
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton*>(QString::number(kvcmd::kHelp)), Qt::LeftButton);
    EXPECT_EQ(host.Texts(), QStringList{QStringLiteral("ヘルプを起動できませんでした。")});
}

TEST(PointDialogs, AddPointDialogShowsThePlannedChoices)
{
    KvAddPointValues values;
    values.disableContourEnd = true;
    values.contourEnd = true;
    values.disableOffCurve = true;
    CAddPointDlg dialog(values);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("制御点の追加"));
    auto* end = dialog.findChild<QCheckBox*>(QStringLiteral("1070"));
    auto* off = dialog.findChild<QRadioButton*>(QStringLiteral("1067"));
    ASSERT_TRUE(end && off);
    EXPECT_FALSE(end->isEnabled());
    EXPECT_TRUE(end->isChecked());
    EXPECT_FALSE(off->isEnabled());
    dialog.findChild<QLineEdit*>(QStringLiteral("1068"))->setText(QStringLiteral("-12"));
    dialog.findChild<QLineEdit*>(QStringLiteral("1069"))->setText(QStringLiteral(" 34 "));
    dialog.accept();
    EXPECT_EQ(dialog.Values().x, -12);
    EXPECT_EQ(dialog.Values().y, 34);
    EXPECT_TRUE(dialog.Values().contourEnd);
}

// --- Filled area ---------------------------------------------------------------------------------

TEST(PointCommandsArea, SmallContoursChangeAreaOnlyAsMeant)
{
    CKanvelDoc doc;
    FakeActiveEdit edit(doc);
    // A clockwise square of 1000 with a counter-clockwise square hole of 400.
    const std::vector<CGlyphPoint> ring = Pts({{0, 0, S | O | L}, {0, 1000, O | L}, {1000, 1000, O | L}, {1000, 0, E | O | L},
                                               {300, 300, S | O | L}, {700, 300, O | L}, {700, 700, O | L}, {300, 700, E | O | L}});
    const double area = RasterisedArea(ring);
    EXPECT_NEAR(area, 1000.0 * 1000 - 400.0 * 400, 400);
    struct Case {
        const char* what;
        std::function<void(FakeActiveEdit&)> run;
        double expected;
    };
    // Bold by 5 grows the outer square by 5 on each side and shrinks the hole by 5.
    const std::vector<Case> cases = {
        {"reverse keeps the area", [](FakeActiveEdit& e) { OnEditReverse(e); }, area},
        {"duplicates removal keeps the area", [](FakeActiveEdit& e) { OnEditDeleteDuplicatePoints(e); }, area},
        {"bold", [](FakeActiveEdit& e) { OnEditBold(e, 5); }, 1010.0 * 1010 - 390.0 * 390},
        {"thin", [](FakeActiveEdit& e) { OnEditThin(e, 5); }, 990.0 * 990 - 410.0 * 410},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<CGlyphPoint> points = ring;
        if (std::string(c.what).starts_with("duplicates"))
            points.insert(points.begin() + 2, points[1]);   // a duplicate to remove
        edit.SetPoints(points);
        c.run(edit);
        EXPECT_NEAR(RasterisedArea(edit.Points()), c.expected, 400);
    }
    // A rounded corner of radius 100 gives up the corner's square minus a quarter
    // circle: 100² (1 - π/4).
    edit.SetPoints(ring);
    OnPopupRoundCorner(edit, 1, [](int& r) { return r = 100, true; });
    EXPECT_NEAR(RasterisedArea(edit.Points()), area - 10000 * (1 - M_PI / 4), 150);
}

TEST(PointCommandsArea, RealGlyphsKeepOrGrowTheirAreaAsMeant)
{
    IpaexDoc ipa;
    KV_REQUIRE(ipa.doc) << "fonts-ipaexfont-gothic is not installed";
    FakeActiveEdit edit(*ipa.doc);
    for (uint32_t code : {0x6C38u, 0x3042u, 0x53E3u, 0x9F98u, 0x0041u, 0x0040u}) {
        SCOPED_TRACE(code);
        std::vector<CGlyphPoint> glyph = ipa.Glyph(code);
        ASSERT_GT(glyph.size(), 3u);
        SelectAll(glyph);
        const double area = RasterisedArea(glyph);
        const double perimeter = Perimeter(glyph);
        const double slack = 0.002 * area + 0.5 * perimeter;   // a raster step along the edges

        // Reversal changes only the direction (the rasteriser fills both senses).
        edit.SetPoints(glyph);
        OnEditReverse(edit);
        EXPECT_EQ(edit.m_snapshots, 1);
        EXPECT_NEAR(RasterisedArea(edit.Points()), area, slack);
        // Removing duplicates and fixing the winding keep the filled area.
        edit.SetPoints(glyph);
        OnEditDeleteDuplicatePoints(edit);
        EXPECT_NEAR(RasterisedArea(edit.Points()), area, slack);
        edit.SetPoints(glyph);
        OnEditFixWinding(edit);
        EXPECT_NEAR(RasterisedArea(edit.Points()), area, slack);
        // Y maximum points lie on the curves: the shape is the same.
        edit.SetPoints(glyph);
        OnEditAddYMaximum(edit);
        EXPECT_NEAR(RasterisedArea(edit.Points()), area, slack);
        // Bold grows the ink by about stroke × perimeter; thin takes about as much.
        const int amount = 9;
        edit.SetPoints(glyph);
        OnEditBold(edit, amount);
        ExpectWellFormedWithOnCurveStarts(edit.Points());
        const double grown = RasterisedArea(edit.Points()) - area;
        EXPECT_GT(grown, 0.75 * amount * perimeter);
        EXPECT_LT(grown, 1.15 * amount * perimeter);
        edit.SetPoints(glyph);
        OnEditThin(edit, amount);
        const double shrunk = area - RasterisedArea(edit.Points());
        EXPECT_GT(shrunk, 0.75 * amount * perimeter);
        EXPECT_LT(shrunk, 1.15 * amount * perimeter);
        edit.SetPoints(glyph);
        AllCommands().back().run(edit);
        ExpectWellFormedWithOnCurveStarts(edit.Points());
        // Rounding takes a little ink at each outer corner and adds a little at each
        // inner one.
        EXPECT_NEAR(RasterisedArea(edit.Points()), area, 0.1 * area);
    }
}

// --- Every glyph of a real font -----------------------------------------------------------------

class EveryGlyph : public testing::TestWithParam<size_t> {};

TEST_P(EveryGlyph, OfIpaexGothicSavesAndPassesOts)
{
    const Command& command = AllCommands()[GetParam()];
    SCOPED_TRACE(command.name);
    KV_REQUIRE(fontwrite::CheckersInstalled()) << "ots-sanitize is not installed";
    IpaexDoc ipa;
    KV_REQUIRE(ipa.doc) << "fonts-ipaexfont-gothic is not installed";
    CKanvelDoc& doc = *ipa.doc;
    CCharData shown = doc.m_arrViewData[0].m_charData;
    FakeActiveEdit edit(doc);
    const BinaryReader file = doc.m_fontFile.Reader();
    size_t changed = 0;
    uint16_t lastChanged = 0;
    std::vector<CGlyphPoint> lastPoints;
    for (uint32_t g = 0; g < doc.m_maxp.numGlyphs; g += testenv::kRealFontGlyphStep) {
        std::vector<CGlyphPoint> points;
        doc.ReadGlyphOfIndex(points, uint16_t(g), file);
        if (points.empty())
            continue;
        SelectAll(points);
        edit.SetPoints(points);
        command.run(edit);
        if (edit.m_snapshots == 0)
            continue;
        ++changed;
        std::vector<CGlyphPoint> result = edit.Points();
        // The font's own outlines may hold contours the editor would not make (of one
        // or two points): a well-formed glyph stays well-formed.
        if (IsWellFormed(points)) {
            ASSERT_TRUE(IsWellFormed(result)) << "glyph " << g;
        }
        for (CGlyphPoint& p : result)
            p.flags &= uint16_t(~kPointSelected);
        lastChanged = uint16_t(g);
        lastPoints = result;
        CCharTblData& record = doc.m_arrCharTbl[g];
        record.m_arrPoints = std::move(result);
        record.m_bLoaded = 1;
        record.m_bModified = 1;
    }
    if (command.changesCleanFont) {
        EXPECT_GT(changed, 1000u);
    }
    // The edit window's own character goes back to what it showed, unedited.
    doc.m_arrViewData[0].m_charData = shown;
    doc.m_arrViewData[0].m_charData.m_bModified = 0;
    const QString path = testenv::MakeTempDir(QStringLiteral("pointcmds")) + QStringLiteral("/every.ttf");
    ASSERT_TRUE(doc.OnSaveDocument(path, false)) << ipa.host.Texts().join(u'|').toStdString();
    const fontwrite::OtsResult ots = fontwrite::RunOts(path);
    EXPECT_EQ(ots.exitCode, 0) << ots.output;
    if (changed == 0)
        return;
    // The saved font holds the edited outline: the same points with the same flags.
    CKanvelDoc saved;
    ASSERT_TRUE(saved.OnOpenDocument(path));
    std::vector<CGlyphPoint> reread;
    saved.ReadGlyphOfIndex(reread, lastChanged, saved.m_fontFile.Reader());
    ASSERT_EQ(reread.size(), lastPoints.size()) << "glyph " << lastChanged;
    for (size_t i = 0; i < reread.size(); ++i)
        EXPECT_EQ(reread[i].flags, lastPoints[i].flags) << "glyph " << lastChanged << " point " << i;
}

INSTANTIATE_TEST_SUITE_P(Commands, EveryGlyph, testing::Range(size_t(0), AllCommands().size()),
                         [](const testing::TestParamInfo<size_t>& info) {
                             std::string name = AllCommands()[info.param].name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });
