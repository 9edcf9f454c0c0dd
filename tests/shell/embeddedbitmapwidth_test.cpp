// The embedded-bitmap window's width marker and width dialog on a font the program
// takes for one of its own (a collection member with its strikes, carrying the
// program's hinting tables), offscreen on the real frames: the widths set are saved and
// read back by fontTools, and the saved font passes the sanitiser.

#include "shellfixture.h"

#include "bitmap/bmpdialogs.h"
#include "bitmap/embeddedbitmapview.h"
#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "fontwritechecks.h"
#include "framework/commandids.h"
#include "framework/commandrouter.h"
#include "framework/floatspinbutton.h"
#include "ipafonts.h"
#include "require.h"
#include "shell/childframeembbmp.h"
#include "shell/outlinewindows.h"
#include "testenv.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace {

using shelltest::Shell;

const QString kZenHeiCollection = QStringLiteral("/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc");

// fontTools' metrics of the character's image in every strike; a null entry where the
// strike holds no image of it.
QJsonArray StrikeMetrics(const QString& font, const char* code)
{
    const QString script = testenv::SourceDir() + QStringLiteral("/tests/shell/embeddedbitmap_metrics.py");
    const QString out = fontwrite::RunForOutput(fontwrite::kPython, {script, font, QLatin1String(code)});
    return QJsonDocument::fromJson(out.toUtf8()).array();
}

class EmbeddedBitmapWidthTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KV_REQUIRE(QFileInfo::exists(kZenHeiCollection)) << "WenQuanYi Zen Hei is not installed";
        KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaexGothic)) << "IPAex Gothic is not installed";
        KV_REQUIRE(fontwrite::CheckersInstalled()) << "fontTools or ots-sanitize is missing";
        tmpl = s.app.DocManager().AddTemplate(std::make_unique<KvDocTemplate>(
            kTemplateEmbeddedBitmap, QString(), [] { return std::make_unique<KvEmbeddedBitmapDocument>(); }));
        previous = CChildFrame::EmbeddedBitmapWindowKind().Get();
        InstallEmbeddedBitmapFrameFactory(*tmpl, s.frame->MdiClient());
    }
    void TearDown() override
    {
        s.app.DocManager().CloseAllDocuments();
        Shell::Settle();
        CChildFrame::EmbeddedBitmapWindowKind().Install(previous);
    }

    // The member with its five strikes (12 to 16 pixels) cut down to three characters,
    // with the hinting programs of a font the program made.
    QString MakeOwnFont()
    {
        const QString own = dir + QStringLiteral("/own.ttf");
        const QString tool = testenv::BinaryDir() + QStringLiteral("/tools/glyphtool/glyphtool");
        int exit = -1;
        const QString made = fontwrite::RunForOutput(tool, {QStringLiteral("copy"), QStringLiteral("--range"),
                                                 QStringLiteral("41-41"), ipafonts::kIpaexGothic, own},
                                          &exit);
        EXPECT_EQ(exit, 0) << made.toStdString();
        const QString fixture = dir + QStringLiteral("/fixture.ttf");
        fontwrite::RunForOutput(fontwrite::kPython,
                     {testenv::SourceDir() + QStringLiteral("/tests/document/batchcopy_bitmaps.py"),
                      QStringLiteral("make"), kZenHeiCollection, QStringLiteral("2"), own, fixture,
                      QStringLiteral("6F22"), QStringLiteral("4E2D"), QStringLiteral("41")});
        return fixture;
    }

    // The font opened with A in the outline editor, and its bitmap window.
    CChildFrameEmbeddedBitmap* OpenWindowOn(const QString& path, KvFontDocument*& font)
    {
        font = dynamic_cast<KvFontDocument*>(s.tmpl->OpenDocumentFile(path));
        EXPECT_NE(font, nullptr) << s.host.Texts().join(QLatin1Char('\n')).toStdString();
        if (!font || !OpenCharInEditor(*font, false, {0x41, 0, kCodeTypeUnicode, false}))
            return nullptr;
        CommandRouter().Execute(kvcmd::kViewBitmapFontWindow);
        Shell::Settle();
        QMdiSubWindow* sub = s.frame->MdiClient()->activeSubWindow();
        return sub ? qobject_cast<CChildFrameEmbeddedBitmap*>(sub->widget()) : nullptr;
    }

    Shell s;
    KvDocTemplate* tmpl = nullptr;
    CChildFrame::EmbeddedBitmapOpener previous;
    const QString dir = testenv::MakeTempDir(QStringLiteral("embwidth"));
};

} // namespace

TEST_F(EmbeddedBitmapWidthTest, WidthsSetByTheMarkerAndTheDialogAreSavedAsTheAdvances)
{
    const QString path = MakeOwnFont();
    ASSERT_TRUE(QFileInfo::exists(path));
    // A letter: its width may be edited (a CJK ideograph's is locked).
    const QJsonArray before = StrikeMetrics(path, "41");
    const QJsonArray otherBefore = StrikeMetrics(path, "4E2D");
    ASSERT_EQ(before.size(), 5);

    KvFontDocument* font = nullptr;
    CChildFrameEmbeddedBitmap* frame = OpenWindowOn(path, font);
    ASSERT_NE(frame, nullptr);
    CKanvelDoc& doc = font->Doc();
    ASSERT_TRUE(doc.IsMadeByProgram());
    KvEmbeddedBitmapEditor& editor = frame->Editor();
    CEmbeddedBitmapEditView* view = frame->GetEditView();
    ASSERT_TRUE(frame->GetTableView()->Model().IsPaired());   // (12, 13) and (14, 15)
    ASSERT_TRUE(frame->IsWidthEditable());
    ASSERT_EQ(editor.Strike(), 0);
    view->resize(400, 300);

    // The width an image needs to hold every pixel the editor shows inked: the width
    // set, or more where ink lies right of it.
    auto widthHoldingInk = [&editor](int width) {
        const int left = editor.ImageColumn();
        for (int x = editor.StrikeSize() - 1; x >= left + width; --x)
            for (int y = 0; y < editor.StrikeSize(); ++y)
                if (editor.IsInk(x, y))
                    return x - left + 1;
        return width;
    };

    // The marker above the grid dragged three cells to the left of where the line is.
    const KvEmbBmpGrid grid = view->Grid();
    ASSERT_GT(grid.cell, 0);
    const int width12 = editor.Width();
    ASSERT_EQ(width12, before[0].toObject()[QStringLiteral("width")].toInt());
    const int lineX = grid.originX + width12 * grid.cell;
    const int dragged12 = width12 - 3;
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(lineX, grid.originY / 2));
    QTest::mouseMove(view, QPoint(lineX - 3 * grid.cell, grid.originY / 2));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(lineX - 3 * grid.cell, grid.originY / 2));
    EXPECT_EQ(editor.Width(), dragged12);
    const int saved12 = widthHoldingInk(dragged12);

    // The dialog on the next row's strike (14 pixels).
    QTest::keyClick(frame->GetTableView(), Qt::Key_Down);
    ASSERT_EQ(editor.Strike(), 2);
    const int width14 = editor.Width();
    const int chosen14 = width14 - 2;
    int seen = 0;
    shelltest::WhenModal<CEmbBmpWidth>(
        [&](CEmbBmpWidth* dialog) {
            EXPECT_EQ(int(dialog->Width()), width14);
            EXPECT_EQ(dialog->findChild<CFloatSpinButtonCtrl*>(QStringLiteral("1270"))->Upper(), 14);
            dialog->Edit()->setText(QString::number(chosen14));
            dialog->accept();
        },
        &seen);
    ASSERT_TRUE(CommandRouter().Update(kvembcmd::kSetWidth).IsEnabled());
    CommandRouter().Execute(kvembcmd::kSetWidth);
    ASSERT_EQ(seen, 1);
    EXPECT_EQ(editor.Width(), chosen14);
    const int saved14 = widthHoldingInk(chosen14);

    // Saved through the window's own command.
    ASSERT_TRUE(CommandRouter().Update(kvcmd::kFileSave).IsEnabled());
    CommandRouter().Execute(kvcmd::kFileSave);
    Shell::Settle();
    EXPECT_FALSE(doc.IsModified()) << s.host.Texts().join(QLatin1Char('\n')).toStdString();

    // The advance keeps its distance to the width set; the image keeps every pixel the
    // editor showed inked right of it. The strikes of 13 and 15 pixels hold images of
    // their own (the fixture's strikes are not laid out to be shared), so they, the
    // 16-pixel strike and 中 are as they were.
    const QJsonArray after = StrikeMetrics(path, "41");
    ASSERT_EQ(after.size(), 5);
    auto advanceFor = [&](int strike, int width) {
        const QJsonObject b = before[strike].toObject();
        return b[QStringLiteral("horiAdvance")].toInt() + width - b[QStringLiteral("width")].toInt();
    };
    const struct {
        int strike;
        int width;
        int advance;
    } expected[] = {
        {0, saved12, advanceFor(0, dragged12)},
        {2, saved14, advanceFor(2, chosen14)},
    };
    for (const auto& e : expected) {
        const QJsonObject m = after[e.strike].toObject();
        EXPECT_EQ(m[QStringLiteral("width")].toInt(), e.width) << "strike " << e.strike;
        EXPECT_EQ(m[QStringLiteral("horiAdvance")].toInt(), e.advance) << "strike " << e.strike;
    }
    for (int strike : {1, 3, 4})
        EXPECT_EQ(after[strike], before[strike]) << "strike " << strike;
    EXPECT_EQ(StrikeMetrics(path, "4E2D")[0], otherBefore[0]);
    EXPECT_EQ(StrikeMetrics(path, "4E2D")[2], otherBefore[2]);

    const fontwrite::OtsResult ots = fontwrite::RunOts(path);
    EXPECT_EQ(ots.exitCode, 0) << ots.output;
}

// Strikes edited in pairs are labelled with both sizes: the list is wide enough for
// the widest label ("12,13ﾄﾞｯﾄ"), not cut at its usual width.
TEST_F(EmbeddedBitmapWidthTest, TheStrikeListShowsPairedTwoDigitLabelsWhole)
{
    const QString path = MakeOwnFont();
    ASSERT_TRUE(QFileInfo::exists(path));
    KvFontDocument* font = nullptr;
    CChildFrameEmbeddedBitmap* frame = OpenWindowOn(path, font);
    ASSERT_NE(frame, nullptr);
    auto* sub = qobject_cast<QMdiSubWindow*>(frame->parentWidget());
    ASSERT_NE(sub, nullptr);
    CEmbeddedBitmapTableView* list = frame->GetTableView();
    ASSERT_TRUE(list->Model().IsPaired());
    const CKanvelDoc& doc = font->Doc();
    const QFontMetrics metrics(list->ListFont());
    int widest = 0;
    for (int row = 0; row < list->Model().Rows(); ++row) {
        const QString label = KvStrikeListModel::Label(doc.m_eblc.strikes[size_t(list->Model().StrikeOfRow(row))].ppemX, true);
        ASSERT_TRUE(label.startsWith(QStringLiteral("1")) && label.contains(QLatin1Char(','))) << label.toStdString();
        widest = std::max(widest, metrics.horizontalAdvance(label));
    }
    ASSERT_GT(widest, 0);
    EXPECT_GE(list->ListWidth(), widest + 2) << "list " << list->ListWidth() << ", label " << widest;
    // A smaller window keeps the list's width; the pixel editor gives way.
    sub->resize(300, 300);
    Shell::Settle();
    EXPECT_GE(list->ListWidth(), widest + 2);
}
