#include "shell/outlinewindows.h"

#include "chartable/chartablewnd.h"
#include "commands/guidecommandsother.h"
#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "framework/activechildtracker.h"
#include "framework/commandrouter.h"
#include "framework/doctemplate.h"
#include "platform/host.h"
#include "platform/runtimefolder.h"
#include "platform/stringtable.h"
#include "shell/chartablehost.h"
#include "shell/childframe.h"
#include "shell/childframeembbmp.h"
#include "shell/fontdocument.h"
#include "shell/instancechannel.h"
#include "shell/instanceregistry.h"
#include "shell/mainframe.h"

#include <QAction>
#include <QKeySequence>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTabBar>
#include <QTimer>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <utility>

namespace {

QPointer<QMdiArea>& OutlineArea()
{
    static QPointer<QMdiArea> area;
    return area;
}

CChildFrame* FrameOfView(QWidget* view)
{
    for (QWidget* w = view; w; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<CChildFrame*>(w))
            return frame;
    }
    return nullptr;
}

void Activate(CChildFrame* frame)
{
    QMdiSubWindow* sub = frame->SubWindow();
    if (sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    if (CKanvelView* view = frame->GetActiveOutlineView())
        view->setFocus();
}

}   // namespace

void SetOutlineMdiArea(QMdiArea* area)
{
    OutlineArea() = area;
}

void InstallOutlineFrameFactory(KvDocTemplate& fontTemplate, QMdiArea* area)
{
    SetOutlineMdiArea(area);
    fontTemplate.SetFrameFactory([](KvDocument& document) {
        auto* font = dynamic_cast<KvFontDocument*>(&document);
        if (font && OutlineArea())
            CChildFrame::Create(OutlineArea(), *font, 0);
    });
}

std::vector<CChildFrame*> OutlineFramesOf(KvFontDocument& document)
{
    std::vector<CChildFrame*> frames;
    for (QWidget* view : document.Views()) {
        CChildFrame* frame = FrameOfView(view);
        if (frame && std::find(frames.begin(), frames.end(), frame) == frames.end())
            frames.push_back(frame);
    }
    return frames;
}

void CloseFontDocument(KvFontDocument& document)
{
    std::vector<QPointer<QMdiSubWindow>> windows;
    for (CChildFrame* frame : OutlineFramesOf(document)) {
        if (QMdiSubWindow* sub = frame->SubWindow())
            windows.emplace_back(sub);
    }
    // Gone at once, not later: a window waiting to be deleted would still refer to the
    // document. An outline window closes its embedded-bitmap window only by asking it
    // to close; it goes here too.
    for (const QPointer<QMdiSubWindow>& sub : windows)
        delete sub.data();
    DeleteEmbeddedBitmapFramesOf(document.Doc());
    if (KvDocTemplate* kind = document.Template())
        kind->CloseDocument(&document);
}

void ActivateDocumentWindow(KvDocument& document)
{
    std::vector<QMdiSubWindow*> shown;
    for (QWidget* view : document.Views()) {
        for (QWidget* w = view; w; w = w->parentWidget()) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w)) {
                // A window closed a moment ago waits hidden to be deleted.
                if (!sub->isHidden() && std::find(shown.begin(), shown.end(), sub) == shown.end())
                    shown.push_back(sub);
                break;
            }
        }
    }
    if (shown.empty())
        return;
    QMdiSubWindow* chosen = shown.front();
    QMdiArea* area = chosen->mdiArea();
    if (area) {
        // The document's window the user was in last.
        const QList<QMdiSubWindow*> history = area->subWindowList(QMdiArea::ActivationHistoryOrder);
        for (auto it = history.rbegin(); it != history.rend(); ++it) {
            if (std::find(shown.begin(), shown.end(), *it) != shown.end()) {
                chosen = *it;
                break;
            }
        }
    }
    if (auto* main = qobject_cast<CMainFrame*>(chosen->window()))
        main->RestoreAndActivate();
    if (chosen->isMinimized())
        chosen->showNormal();
    if (area)
        area->setActiveSubWindow(chosen);
    if (auto* frame = qobject_cast<CChildFrame*>(chosen->widget()); frame && frame->GetActiveOutlineView())
        frame->GetActiveOutlineView()->setFocus();
}

CChildFrame* ActiveOutlineFrame()
{
    return dynamic_cast<CChildFrame*>(CommandRouter().ActiveChild());
}

CChildFrame* ActiveOutlineFrameOf(const KvFontDocument& document)
{
    CChildFrame* frame = ActiveOutlineFrame();
    return frame && &frame->FontDocument() == &document ? frame : nullptr;
}

CKanvelView* ActiveOutlineView()
{
    CChildFrame* frame = ActiveOutlineFrame();
    return frame ? frame->GetActiveOutlineView() : nullptr;
}

bool OpenCharInEditor(KvFontDocument& document, bool newWindow, KvCharRequest request, CChildFrame* frame)
{
    request = NormalizeCharRequest(request);
    CKanvelDoc& doc = document.Doc();
    const uint16_t glyph = RequestedGlyph(doc, request);
    if (glyph == kNoGlyph)
        return false;

    // A window that shows the glyph already is brought forward, relabelled.
    for (CChildFrame* shown : OutlineFramesOf(document)) {
        CKanvelView* view = shown->GetActiveOutlineView();
        if (!view || view->CurrentChar().m_nGlyphIndex != glyph)
            continue;
        CCharData& c = view->CurrentChar();
        c.m_nCode = request.code;
        c.m_nVariationSelector = request.variationSelector;
        c.m_nCodeType = request.codeKind;
        Activate(shown);
        view->UpdateTitleAndCodeBar();
        if (doc.IsRelationshipWndOpen())
            SyncRelationshipWnd(doc);
        if (doc.IsPreviewWndOpen())
            UpdatePreviewWnd(doc);
        return true;
    }

    const int32_t index = LoadCharIntoViewState(doc, request);
    if (index < 0)
        return false;

    if (!frame) {
        frame = ActiveOutlineFrameOf(document);
        if (!frame) {
            const auto frames = OutlineFramesOf(document);
            if (!frames.empty())
                frame = frames.back();
        }
    }
    const bool inNewFrame = newWindow || !frame;
    QMdiArea* area = frame && frame->SubWindow() ? frame->SubWindow()->mdiArea() : OutlineArea().data();
    if (inNewFrame && !area)
        return false;
    // The character table lists the characters created in this session: the one
    // shown now counts as created, and one that a same-window switch leaves untouched
    // and empty never was.
    CCharTableWnd* table = CurrentCharTable();
    if (table && &table->Document() != &doc)
        table = nullptr;
    bool createdChanged = table
                          && table->AddCreatedChar(request.codeKind, uint32_t(request.code),
                                                   uint32_t(request.variationSelector), request.vertical);
    if (inNewFrame) {
        CChildFrame::Create(area, document, index);
    } else {
        if (CKanvelView* view = frame->GetActiveOutlineView(); view && table) {
            const CCharData& left = view->CurrentChar();
            if (!left.m_bModified && left.m_arrPoints.empty()
                && table->RemoveCreatedChar(left.m_nCodeType, uint32_t(left.m_nCode),
                                            uint32_t(left.m_nVariationSelector), left.m_bVertical != 0))
                createdChanged = true;
        }
        frame->ShowViewState(index);
        Activate(frame);
        // The frame may have been active already: no activation tells the windows.
        if (doc.IsRelationshipWndOpen())
            SyncRelationshipWnd(doc);
        if (doc.IsPreviewWndOpen())
            UpdatePreviewWnd(doc);
    }
    if (table) {
        if (createdChanged)
            table->RefreshTable();
        table->RepaintCells();
    }
    NotifyCharShown(request, newWindow);
    return true;
}

std::vector<KvWindowHandle>& CharSyncPeers()
{
    static std::vector<KvWindowHandle> peers;
    return peers;
}

std::vector<KvWindowHandle>& CharSyncSiblingPeers()
{
    static std::vector<KvWindowHandle> peers;
    return peers;
}

QString SiblingSocketPath(KvWindowHandle window)
{
    const QString folder = PrivateRuntimeFolder();
    if (folder.isEmpty() || window == kNoWindow)
        return {};
    return folder + QStringLiteral("/PellaneWindow") + QString::number(window);
}


namespace {

// The instance whose character-shown message is being handled: it shows the character
// already, so it is not told again.
KvWindowHandle& CharShownSender()
{
    static KvWindowHandle sender = kNoWindow;
    return sender;
}

}   // namespace

void NotifyCharShown(const KvCharRequest& request, bool newWindow)
{
    if (CharSyncPeers().empty() && CharSyncSiblingPeers().empty())
        return;
    KvInstanceMessage message;
    message.message = kMsgCharShown;
    EncodeCharShown(request, newWindow, message.wParam, message.lParam);
    // Every peer is sent to at once, so one that hangs costs the time limit once; the
    // answers do not matter. A peer that has ended is taken off its list: its window
    // handle, if ever used again, is another instance's.
    std::vector<KvWindowHandle> peers;
    for (KvWindowHandle peer : CharSyncPeers()) {
        if (peer != CharShownSender())
            peers.push_back(peer);
    }
    const std::vector<KvWindowHandle> siblings = CharSyncSiblingPeers();
    std::vector<QString> paths;
    for (KvWindowHandle peer : peers)
        paths.push_back(InstanceSocketPath(peer));
    std::vector<KvExchange> outcomes = ExchangeWithSockets(paths, message, false, kCharShownTimeoutMs);
    message.message = kMsgSiblingCharShown;
    paths.clear();
    for (KvWindowHandle sibling : siblings)
        paths.push_back(SiblingSocketPath(sibling));
    const std::vector<KvExchange> siblingOutcomes = ExchangeWithSockets(paths, message, false, kCharShownTimeoutMs);
    const auto dropGone = [](std::vector<KvWindowHandle>& list, const std::vector<KvWindowHandle>& sent,
                             const std::vector<KvExchange>& results) {
        for (size_t i = 0; i < sent.size(); ++i) {
            if (results[i].result == KvSendResult::Gone)
                list.erase(std::remove(list.begin(), list.end(), sent[i]), list.end());
        }
    };
    dropGone(CharSyncPeers(), peers, outcomes);
    dropGone(CharSyncSiblingPeers(), siblings, siblingOutcomes);
}

bool IsCharShownMessage(const KvInstanceMessage& message)
{
    KvCharRequest request;
    bool newWindow = false;
    return message.message == kMsgCharShown && DecodeCharShown(message.wParam, message.lParam, request, newWindow);
}

bool HandleCharShownMessage(KvFontDocument* document, const KvInstanceMessage& message, KvWindowHandle sender)
{
    KvCharRequest request;
    bool newWindow = false;
    if (!document || message.message != kMsgCharShown
        || !DecodeCharShown(message.wParam, message.lParam, request, newWindow))
        return false;
    // The character goes on to this instance's own peers, so a chain of instances
    // follows it; never back to the sender, which shows it. Where peers choose each
    // other it settles: an instance that shows the character already only activates
    // its window and sends nothing more.
    const KvWindowHandle outer = std::exchange(CharShownSender(), sender);
    bool shown = false;
    // A message arrives from the event loop: what goes wrong is reported here.
    try {
        shown = OpenCharInEditor(*document, newWindow, request);
    } catch (const std::exception& e) {
        CurrentHost().MessageBox(QString::fromUtf8(e.what()), KvHost::Buttons::Ok, KvHost::Icon::Error);
    } catch (...) {
    }
    CharShownSender() = outer;
    return shown;
}

void UpdatePreviewWnd(CKanvelDoc& doc)
{
    if (auto* follower = dynamic_cast<KvActiveCharFollower*>(doc.m_pPreviewWnd.get()))
        follower->FollowActiveChar();
}

void SyncRelationshipWnd(CKanvelDoc& doc)
{
    if (auto* follower = dynamic_cast<KvActiveCharFollower*>(doc.m_pRelationshipWnd.get()))
        follower->FollowActiveChar();
}

void SetTabbedMDI(CMainFrame& frame, bool tabbed)
{
    if (frame.m_bTabbedMDI == tabbed || (tabbed && frame.CountChildFrames() < 2))
        return;
    frame.m_bTabbedMDI = tabbed;
    QMdiArea* area = frame.MdiClient();
    QMdiSubWindow* active = frame.ActiveChildTracker()->ActiveSubWindow();
    if (tabbed) {
        area->setViewMode(QMdiArea::TabbedView);
        area->setTabPosition(QTabWidget::North);
        area->setTabsClosable(true);
        area->setTabsMovable(false);
        area->setDocumentMode(true);
        frame.MdiClient()->ShowTitlesLiterally();
        if (active) {
            active->showMaximized();
            area->setActiveSubWindow(active);
        }
    } else {
        area->setViewMode(QMdiArea::SubWindowView);
        if (active && frame.CountChildFrames() > 1) {
            active->showNormal();
            area->setActiveSubWindow(active);
        }
    }
    area->update();
}

void LeaveTabsIfSingleChild(CMainFrame& frame)
{
    if (frame.m_bTabbedMDI && frame.CountChildFrames() < 2)
        SetTabbedMDI(frame, false);
}

void FollowChildWindowState(CMainFrame& frame, QMdiSubWindow& sub, Qt::WindowStates old)
{
    // Switching the display from within the window's own change would have the area
    // restore and maximise the window again halfway through it: the window would lose
    // the size it is to be restored to, and pass through sizes that are none of its own.
    QPointer<CMainFrame> main(&frame);
    QPointer<QMdiSubWindow> window(&sub);
    QTimer::singleShot(0, &frame, [main, window, old] {
        if (!main || !window || !window->isVisible())
            return;
        if (window->isMaximized() && !old.testFlag(Qt::WindowMaximized))
            SetTabbedMDI(*main, true);
        else if (!window->isMaximized() && old.testFlag(Qt::WindowMaximized)
                 && main->MdiClient()->viewMode() == QMdiArea::SubWindowView)
            SetTabbedMDI(*main, false);
    });
}

void FollowChildWindowStateEvent(QMdiSubWindow& sub, QEvent& event)
{
    if (event.type() != QEvent::WindowStateChange || !sub.isVisible())
        return;
    if (CMainFrame* main = qobject_cast<CMainFrame*>(sub.window()))
        FollowChildWindowState(*main, sub, static_cast<QWindowStateChangeEvent&>(event).oldState());
}

bool ShowsRestoredSize(const QMdiSubWindow& sub)
{
    const QMdiArea* area = sub.mdiArea();
    return sub.isVisible() && !sub.isMaximized() && !sub.isMinimized() && area
           && area->viewMode() == QMdiArea::SubWindowView;
}

void LeaveLetterKeysToCommands(QMdiSubWindow& sub)
{
    QMenu* menu = sub.systemMenu();
    if (!menu)
        return;
    // The toolkit's own texts, as it names the items of this menu.
    const QString close = QMdiSubWindow::tr("&Close");
    for (QAction* action : menu->actions()) {
        QList<QKeySequence> kept;
        if (action->text() == close) {
            // Whatever the desktop's keys for closing a document are, Ctrl+F4 closes a
            // child window.
            kept.push_back(QKeySequence(Qt::CTRL | Qt::Key_F4));
        } else {
            for (const QKeySequence& key : action->shortcuts()) {
                const Qt::Key k = key.isEmpty() ? Qt::Key_unknown : key[0].key();
                if (k >= Qt::Key_F1 && k <= Qt::Key_F35)
                    kept.push_back(key);
            }
        }
        if (kept != action->shortcuts())
            action->setShortcuts(kept);
        // Every child window has its menu: a key of each, all in the main window, would
        // match in all of them at once, and an ambiguous key does nothing. The key is
        // the window's while the focus is in it.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
}

void AfterChildFrameClosed(CMainFrame& frame)
{
    QPointer<CMainFrame> main(&frame);
    QTimer::singleShot(0, &frame, [main] {
        if (!main)
            return;
        LeaveTabsIfSingleChild(*main);
        if (!main->ActiveChildTracker()->ActiveSubWindow()) {
            const QString title = KvLoadString(kIdsProgramName);
            if (main->windowTitle() != title)
                main->setWindowTitle(title);
            // The pointer's coordinates belonged to the window that closed; the next
            // font's windows show their own.
            main->SetStatusPaneTexts(QString(), QString());
        }
    });
}

void CloseOtherChildFrames(CMainFrame& frame, QWidget* keep)
{
    if (frame.CountChildFrames() < 2)
        return;
    // Collected first: closing changes the area's list.
    std::vector<QPointer<QMdiSubWindow>> others;
    for (QMdiSubWindow* sub : frame.MdiClient()->subWindowList()) {
        if (sub != keep && sub->widget() != keep)
            others.emplace_back(sub);
    }
    for (const QPointer<QMdiSubWindow>& sub : others) {
        if (sub)
            sub->close();
    }
}

void GetOpenViewCodes(KvFontDocument& document, std::vector<uint32_t>& codes, std::vector<uint8_t>& verticalFlags,
                      int32_t codeType)
{
    std::vector<int32_t> indexes;
    for (CChildFrame* frame : OutlineFramesOf(document)) {
        if (const CKanvelView* view = frame->GetActiveOutlineView())
            indexes.push_back(view->ViewDataIndex());
    }
    GetOpenViewCodes(document.Doc(), indexes, codes, verticalFlags, codeType);
}
