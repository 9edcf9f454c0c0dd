#include "shell/relationshipwndhost.h"

#include "chartable/bushurelationshipwnd.h"
#include "document/kanveldoc.h"
#include "document/toolwindows.h"
#include "editview/kanvelview.h"
#include "framework/dialogbuttons.h"
#include "platform/host.h"
#include "shell/chartablehost.h"
#include "shell/fontdocument.h"
#include "shell/mainframe.h"

#include <QApplication>
#include <QTimer>

KvRelationshipWindow::KvRelationshipWindow(CKanvelDoc& doc, KvDocManager& manager, QWidget* mainWindow,
                                           uint32_t codePoint)
    : m_doc(doc), m_wnd(new CBushuRelationshipWnd(doc, codePoint, mainWindow))
{
    // A window of its own, kept above the main window it belongs to.
    CBushuRelationshipWnd* wnd = m_wnd.data();
    SetHelpContext(wnd, CBushuRelationshipWnd::kHelpContext);
    QPointer<QWidget> main = mainWindow;
    KvDocManager* docs = &manager;
    CKanvelDoc* document = &doc;
    QPointer<CBushuRelationshipWnd> self = wnd;
    wnd->openChar = [main, docs, document, self](uint32_t codePoint, bool newWindow) {
        try {
            KvFontDocument* font = FindFontDocument(*docs, document);
            if (!font)
                return;
            if (QWidget* w = main.data()) {
                if (w->isMinimized())
                    w->showNormal();
                w->raise();
                w->activateWindow();
            }
            // The active window's edits go to the store before another character
            // takes its place.
            if (ActiveOutlineView())
                document->CommitViewGlyph();
            KvCharRequest request;
            request.code = int32_t(codePoint);
            request.codeKind = kCodeTypeUnicode;
            OpenCharInEditor(*font, newWindow, request);
            // Raising the main window must not bury the list under it (a desktop
            // without a window manager keeps no window above another).
            if (self)
                self->raise();
        } catch (const std::exception& e) {
            CurrentHost().MessageBox(QString::fromUtf8(e.what()), KvHost::Buttons::Ok, KvHost::Icon::Error);
        }
    };
    wnd->help = [main](uint32_t context) {
        if (auto* frame = qobject_cast<CMainFrame*>(main.data()))
            frame->ShowHelp(context);
    };
    // The close box ends the window for the document too: the next command makes a
    // new one. Posted, as the window is still in its close handler.
    std::weak_ptr<bool> alive = m_alive;
    QObject::connect(wnd, &CBushuRelationshipWnd::closed, wnd, [this, alive, wnd] {
        QTimer::singleShot(0, wnd, [this, alive] {
            if (!alive.expired() && m_doc.m_pRelationshipWnd.get() == this)
                m_doc.m_pRelationshipWnd.reset();
        });
    });
    // Hidden while the program is inactive, when the settings ask for it.
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, wnd,
                     [wnd](Qt::ApplicationState state) { wnd->OnApplicationActive(state == Qt::ApplicationActive); });
    wnd->ShowWithSavedPlacement();
}

KvRelationshipWindow::~KvRelationshipWindow()
{
    m_alive.reset();
    if (m_wnd) {
        // The document may be going: nothing may paint or click in the window from
        // now on, and it goes once the events in hand are done.
        m_wnd->openChar = nullptr;
        m_wnd->hide();
        m_wnd->deleteLater();
    }
}

CBushuRelationshipWnd* KvRelationshipWindow::Window() const
{
    return m_wnd.data();
}

void KvRelationshipWindow::Close()
{
    if (m_wnd)
        m_wnd->close();
}

void KvRelationshipWindow::Invalidate()
{
    if (m_wnd)
        m_wnd->Grid()->update();
}

void KvRelationshipWindow::FollowActiveChar()
{
    CKanvelView* view = ActiveOutlineView();
    if (!m_wnd || !view || &view->Document() != &m_doc)
        return;
    const uint32_t unicode = m_doc.CodeToUnicode(uint32_t(view->GetCurrentCode()), view->GetCurrentCodeType(),
                                                 m_doc.m_nFontKind);
    if (unicode != m_wnd->CodePoint())
        m_wnd->Refresh(unicode);
}

void InstallRelationshipWindowKind(KvDocManager& manager, QWidget* mainWindow)
{
    KvToolWindowKinds kinds = ToolWindowKinds().Get();
    QPointer<QWidget> main = mainWindow;
    KvDocManager* docs = &manager;
    kinds.relationship = [docs, main](CKanvelDoc& doc, uint32_t unicode) -> std::unique_ptr<KvDocumentWindow> {
        return std::make_unique<KvRelationshipWindow>(doc, *docs, main.data(), unicode);
    };
    ToolWindowKinds().Install(std::move(kinds));
}
