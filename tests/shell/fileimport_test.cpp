// Files brought into the glyph of the active outline window through the real main
// frame and child frames: a dropped SVG drawing, metafile or glyph-point list, and
// the same files chosen with File > Import, each arrive as one undoable step with the
// new contours selected; an import takes the rotate tool when the option asks for it.

#include "document/kanveldoc.h"
#include "document/kvlcsvfile.h"
#include "document/toolmode.h"
#include "editview/kanvelview.h"
#include "framework/commandids.h"
#include "framework/commandrouter.h"
#include "platform/settingsstore.h"
#include "shell/charopen.h"

#include "require.h"
#include "shellfixture.h"
#include "testenv.h"
#include "testfiles.h"

#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QSlider>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

using namespace kvcmd;

// 口 of IPA Gothic in the active outline window of the real frames.
struct ImportShell : shelltest::Shell {
    KvFontDocument* font = nullptr;
    QString dir;

    bool OpenGlyph()
    {
        font = OpenIpag();
        if (!font || !OpenCharInEditor(*font, false, {0x53E3, 0, 3, false}))
            return false;
        Settle();
        dir = testenv::MakeTempDir(QStringLiteral("import"));
        return frame->ActiveOutlineView() != nullptr;
    }
    CKanvelView& View() const { return *frame->ActiveOutlineView(); }

    // A small file of each kind ("svg", "emf", "csv"): the rectangle drawing and
    // metafile of the import tests' data, and a triangle as a point list.
    QString Fixture(const QString& suffix) const
    {
        if (suffix != QStringLiteral("csv"))
            return testenv::SourceDir() + QStringLiteral("/tests/interchange/data/metafiles/rect.") + suffix;
        const QString path = dir + QStringLiteral("/triangle.csv");
        EXPECT_TRUE(testfiles::WriteFile(path, CKVLCSVFile::FormatGlyphPoints(
                                       {CGlyphPoint(int16_t(100), int16_t(100), uint16_t(0x0101)),
                                        CGlyphPoint(int16_t(500), int16_t(900), uint16_t(0x0001)),
                                        CGlyphPoint(int16_t(900), int16_t(100), uint16_t(0x0201))},
                                       -1)));
        return path;
    }

    // The file dropped on the main window as the desktop drops it.
    void Drop(const QString& path)
    {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at(500, 300);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame, &drop);
        Settle();
    }
};

// What one import must have done to the glyph that held `before`.
void ExpectAddedAsOneUndoStep(CKanvelView& view, const std::vector<CGlyphPoint>& before, int32_t undoBefore)
{
    const std::vector<CGlyphPoint>& after = view.CurrentChar().m_arrPoints;
    ASSERT_GT(after.size(), before.size());
    // The glyph's contours stay, unselected, in front of the new ones (their winding
    // may be turned to suit the contours now around them).
    std::vector<std::pair<int, int>> kept, had;
    for (size_t i = 0; i < before.size(); ++i) {
        kept.emplace_back(after[i].x, after[i].y);
        had.emplace_back(before[i].x, before[i].y);
        EXPECT_FALSE(after[i].IsSelected()) << i;
    }
    std::sort(kept.begin(), kept.end());
    std::sort(had.begin(), had.end());
    EXPECT_EQ(kept, had);
    for (size_t i = before.size(); i < after.size(); ++i)
        EXPECT_TRUE(after[i].IsSelected()) << i;
    EXPECT_TRUE(after.back().IsContourEnd());
    EXPECT_TRUE(view.CurrentChar().m_bModified);
    EXPECT_EQ(view.ViewData().m_nUndoPos, undoBefore + 1);
    EXPECT_EQ(view.ViewData().m_arrUndo.size(), size_t(undoBefore) + 2);

    ASSERT_TRUE(CommandRouter().Execute(kEditUndo));
    EXPECT_EQ(view.CurrentChar().m_arrPoints, before);
}

const QString kKinds[] = {QStringLiteral("svg"), QStringLiteral("emf"), QStringLiteral("csv")};

} // namespace

TEST(FileImport, ADroppedFileAddsItsContoursToTheActiveGlyphAsOneUndoStep)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "IPA Gothic is not installed";
    ImportShell s;
    ASSERT_TRUE(s.OpenGlyph());
    CKanvelView& view = s.View();
    const std::vector<CGlyphPoint> before = view.CurrentChar().m_arrPoints;
    ASSERT_FALSE(before.empty());
    for (const QString& kind : kKinds) {
        SCOPED_TRACE(kind.toStdString());
        const int32_t undoBefore = view.ViewData().m_nUndoPos;
        s.Drop(s.Fixture(kind));
        ExpectAddedAsOneUndoStep(view, before, undoBefore);
    }
    EXPECT_TRUE(s.host.m_messages.empty());
}

TEST(FileImport, TheImportCommandsAskForTheFileAndReachTheSameGlyph)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "IPA Gothic is not installed";
    ImportShell s;
    ASSERT_TRUE(s.OpenGlyph());
    CKanvelView& view = s.View();
    const std::vector<CGlyphPoint> before = view.CurrentChar().m_arrPoints;
    RegWriteDWORD(kvsettings::kSectionSettings, QStringLiteral("ImportEmfFileDlgSliderPos"), 8);
    const std::pair<int, QString> commands[] = {
        {kFileImportSvg, QStringLiteral("svg")},
        {kFileImportEmf, QStringLiteral("emf")},
        {kFileImportCsv, QStringLiteral("csv")},
    };
    for (const auto& [id, kind] : commands) {
        SCOPED_TRACE(id);
        s.app.Commands().UpdateActions();
        QAction* item = s.app.Commands().FindAction(id);
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(item->isEnabled());
        const int32_t undoBefore = view.ViewData().m_nUndoPos;
        const QString path = s.Fixture(kind);
        QString sliderStart;
        // The open dialog gets the file; the vector imports' slider is moved on the way.
        QTimer::singleShot(0, [path, &sliderStart] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (auto* slider = dialog->findChild<QSlider*>(QStringLiteral("1250"))) {
                sliderStart = QString::number(slider->value());
                slider->setValue(12);
            }
            dialog->selectFile(path);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        item->trigger();
        s.Settle();
        ExpectAddedAsOneUndoStep(view, before, undoBefore);
        if (kind != QStringLiteral("csv")) {
            // The slider starts where the last import left it, which is stored.
            EXPECT_EQ(sliderStart, kind == QStringLiteral("svg") ? QStringLiteral("8") : QStringLiteral("12"));
            uint32_t stored = 0;
            EXPECT_TRUE(RegReadDWORD(kvsettings::kSectionSettings, QStringLiteral("ImportEmfFileDlgSliderPos"), stored));
            EXPECT_EQ(stored, 12u);
        }
    }

    // Not while a contour is being drawn: its points would run into the file's.
    view.CurrentChar().m_arrPoints.back().flags &= uint16_t(~kPointContourEnd);
    for (const auto& [id, kind] : commands)
        EXPECT_FALSE(CommandRouter().Update(id).IsEnabled()) << id;
    RegWriteDWORD(kvsettings::kSectionSettings, QStringLiteral("ImportEmfFileDlgSliderPos"), 8);
}

TEST(FileImport, AnImportTakesTheRotateToolWhenTheOptionAsks)
{
    KV_REQUIRE(QFileInfo::exists(ipafonts::kIpaGothic)) << "IPA Gothic is not installed";
    ImportShell s;
    ASSERT_TRUE(s.OpenGlyph());
    CKanvelView& view = s.View();
    CKanvelDoc& doc = s.font->Doc();
    for (const QString& kind : kKinds) {
        for (const int option : {0, 1}) {
            SCOPED_TRACE(kind.toStdString() + (option ? " with the option" : " without"));
            doc.m_prefs.bAutoOnRetouchRotate = option;
            view.CurrentChar().m_nToolMode = kToolSelect;
            s.Drop(s.Fixture(kind));
            EXPECT_EQ(view.CurrentChar().m_nToolMode, option ? kToolRotateSkew : kToolSelect);
            const CViewData& data = view.ViewData();
            EXPECT_TRUE(data.m_bSelBoxValid);
            ASSERT_TRUE(CommandRouter().Execute(kEditUndo));
        }
    }
    doc.m_prefs.bAutoOnRetouchRotate = 0;
}
