#include "shell/previewwndhost.h"

#include "chartable/chartableinput.h"
#include "chartable/glyphpreviewwnd.h"
#include "document/fontkind.h"
#include "document/kanveldoc.h"
#include "document/toolwindows.h"
#include "editview/kanvelview.h"
#include "framework/dialogbuttons.h"
#include "shell/mainframe.h"

#include <QApplication>
#include <QTimer>

namespace {

// The face the preview draws the document's font with. A Western or symbol font goes
// by its English face name, whichever localised name the installed copy happens to be
// listed under: its saved file holds English names only, so a name in another
// language would be gone from the copy installed after a save, and the font
// configuration would draw another font in its place.
QString DocumentFaceOf(CKanvelDoc& doc)
{
    if (doc.m_nFontKind == kFontKindWestern || doc.m_nFontKind == kFontKindSymbol) {
        const QString english = RtfFaceNameOf(doc);
        if (!english.isEmpty())
            return english;
    }
    QString face;
    if (!doc.FindInstalledFaceName(face))
        face = doc.FaceName();
    return face;
}

} // namespace

KvPreviewSource PreviewSourceOf(CKanvelDoc& doc)
{
    KvPreviewSource source;
    source.face = DocumentFaceOf(doc);
    source.fontKind = doc.m_nFontKind;
    CKanvelView* view = ActiveOutlineView();
    if (view && &view->Document() == &doc) {
        source.code = doc.CodeToUnicode(uint32_t(view->GetCurrentCode()), view->GetCurrentCodeType(),
                                        doc.m_nFontKind);
        source.selector = uint32_t(std::max(0, int(view->GetCurrentVariationSelector())));
    }
    return source;
}

KvPreviewWindow::KvPreviewWindow(CKanvelDoc& doc, QWidget* mainWindow) : m_doc(doc)
{
    CKanvelDoc* document = &doc;
    m_wnd = new CGlyphPreviewWnd([document] { return PreviewSourceOf(*document); }, DocumentFaceOf(doc), nullptr);
    CGlyphPreviewWnd* wnd = m_wnd.data();
    SetHelpContext(wnd, CGlyphPreviewWnd::kHelpContext);
    QPointer<QWidget> main = mainWindow;
    wnd->help = [main](uint32_t context) {
        if (auto* frame = qobject_cast<CMainFrame*>(main.data()))
            frame->ShowHelp(context);
    };
    // The close box ends the window for the document too; posted, as the window is
    // still in its close handler.
    std::weak_ptr<bool> alive = m_alive;
    QObject::connect(wnd, &CGlyphPreviewWnd::closed, wnd, [this, alive, wnd] {
        QTimer::singleShot(0, wnd, [this, alive] {
            if (!alive.expired() && m_doc.m_pPreviewWnd.get() == this)
                m_doc.m_pPreviewWnd.reset();
        });
    });
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, wnd,
                     [wnd](Qt::ApplicationState state) { wnd->OnApplicationActive(state == Qt::ApplicationActive); });
    wnd->ShowWithSavedPlacement();
}

KvPreviewWindow::~KvPreviewWindow()
{
    m_alive.reset();
    if (m_wnd) {
        m_wnd->hide();
        m_wnd->deleteLater();
    }
}

CGlyphPreviewWnd* KvPreviewWindow::Window() const
{
    return m_wnd.data();
}

void KvPreviewWindow::Close()
{
    if (m_wnd)
        m_wnd->close();
}

void KvPreviewWindow::Invalidate()
{
    if (!m_wnd)
        return;
    // A save or an installation may have replaced the face's file.
    m_wnd->View()->Faces().Reset();
    m_wnd->View()->update();
}

void KvPreviewWindow::FollowActiveChar()
{
    if (!m_wnd)
        return;
    Invalidate();
    m_wnd->FollowActiveChar();
}

void InstallPreviewWindowKind(QWidget* mainWindow)
{
    KvToolWindowKinds kinds = ToolWindowKinds().Get();
    QPointer<QWidget> main = mainWindow;
    kinds.preview = [main](CKanvelDoc& doc) -> std::unique_ptr<KvDocumentWindow> {
        return std::make_unique<KvPreviewWindow>(doc, main.data());
    };
    ToolWindowKinds().Install(std::move(kinds));
}
