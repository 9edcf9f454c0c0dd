// An outline dragged from a window of one process to a window of another: the drag
// side (this test program started again as a second process, on a 2048-unit font)
// starts the drag of its selection, which leaves the drag block in the shared file of
// the private runtime folder and hands over the outline data; the drop side (this
// process, on a 1000-unit font) takes that data as a peer's drop carrying no block of
// its own, so the placement comes from the block the other process wrote. The
// outline arrives scaled by 1000 / 2048 with its grab point under the pointer.
//
// The two sides are real processes, but not two instances of the program: the
// window system of the tests cannot carry a drag from one process to another, so
// the data of the drag is handed over as a file.

#include "editview/kanvelview.h"

#include "document/kanveldoc.h"
#include "editview/outlinedrag.h"
#include "editview/selectionops.h"
#include "fakehost.h"
#include "ipafonts.h"
#include "pointlists.h"
#include "shell/instanceregistry.h"
#include "testenv.h"
#include "require.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using ipafonts::kIpaexGothic;
constexpr const char* kRuntimeVariable = "KANVEL_DRAG_SIDE_RUNTIME";
constexpr const char* kOutputVariable = "KANVEL_DRAG_SIDE_OUTPUT";

using pointlists::Pt;

std::unique_ptr<CKanvelView> SquareView(CKanvelDoc& doc)
{
    doc.m_arrViewData[0].m_charData.m_arrPoints = {Pt(400, 400, 0x0101), Pt(400, 600, 1), Pt(600, 600, 1),
                                                   Pt(600, 400, 0x0201)};
    doc.ResetViewUndo(0);
    auto view = std::make_unique<CKanvelView>(doc, 0);
    view->resize(800, 700);
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    return view;
}

} // namespace

// The drag side: runs only when the drop side starts this program for it.
TEST(OutlineDragSide, StartsTheDragOfItsSelection)
{
    const QByteArray runtime = qgetenv(kRuntimeVariable);
    const QString output = qEnvironmentVariable(kOutputVariable);
    if (runtime.isEmpty() || output.isEmpty())
        GTEST_SKIP() << "the drag side of OutlineDragAcrossProcesses";
    // The drop side's runtime folder: both processes are one user's session.
    qputenv("XDG_RUNTIME_DIR", runtime);
    FakeHost host;
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(kIpaexGothic));
    ASSERT_EQ(doc.m_head.unitsPerEm, 2048);
    auto view = SquareView(doc);
    KvSelectionOps::SelectAll(view->CurrentChar().m_arrPoints);
    std::unique_ptr<QMimeData> data(view->MakeOutlineDragData(QPoint(450, 420)));
    ASSERT_TRUE(data);
    QFile out(output);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(data->data(kOutlineMimeFormat));
}

TEST(OutlineDragAcrossProcesses, ArrivesScaledByTheTwoFontsUnitsPerEm)
{
    KV_REQUIRE(QFile::exists(kIpaexGothic)) << "IPAex Gothic is not installed";
    QFile::remove(SharedDragBlockPath());
    const QString output = testenv::MakeTempDir() + QStringLiteral("/drag.bin");
    QProcess dragSide;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kRuntimeVariable), qEnvironmentVariable("XDG_RUNTIME_DIR"));
    env.insert(QString::fromLatin1(kOutputVariable), output);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    dragSide.setProcessEnvironment(env);
    dragSide.setProcessChannelMode(QProcess::ForwardedChannels);
    dragSide.start(QCoreApplication::applicationFilePath(),
                   {QStringLiteral("--gtest_filter=OutlineDragSide.StartsTheDragOfItsSelection")});
    ASSERT_TRUE(dragSide.waitForFinished(60000));
    ASSERT_EQ(dragSide.exitCode(), 0);

    // What the other process left for its peers.
    const std::optional<KvDragBlock> shared = ReadSharedDragBlock();
    ASSERT_TRUE(shared);
    EXPECT_EQ(*shared, (KvDragBlock{400, 400, 600, 600, 50, 20, 2048}));

    QFile in(output);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QMimeData data;
    data.setData(kOutlineMimeFormat, in.readAll());

    FakeHost host;
    CKanvelDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(kIpaexGothic));
    doc.m_head.unitsPerEm = 1000;
    auto view = SquareView(doc);
    view->CurrentChar().m_arrPoints.clear();
    const QPoint device = view->Mapping().FontToDevice(500, 400);
    QDragEnterEvent enter(device, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(device), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &drop);
    ASSERT_TRUE(drop.isAccepted());

    // s = 1000 / 2048: the square 400..600 becomes 195..293; the grab point, 50 right
    // and 20 up from its corner (24.4 and 9.8 here), lands on the pointer (500, 400).
    const double s = 1000.0 / 2048;
    const int dx = int(int(500 - 50 * s) - 400 * s), dy = int(int(400 - 20 * s) - 400 * s);
    EXPECT_EQ(view->CurrentChar().m_arrPoints,
              (std::vector<CGlyphPoint>{Pt(195 + dx, 195 + dy, 0x0501), Pt(195 + dx, 293 + dy, 0x0401),
                                        Pt(293 + dx, 293 + dy, 0x0401), Pt(293 + dx, 195 + dy, 0x0601)}));
    EXPECT_EQ(view->ViewData().m_arrUndo.size(), 2u);
    QFile::remove(SharedDragBlockPath());
}
