/*
 * Holds the window in which one character's outline is edited: a navigation bar, a numeric point
 * table and the edit view, inside a sub-window of the MDI area. Stepping, history and code list
 * commands end in a character request for OpenCharInEditor, and ShowViewState switches the view
 * and records the visit. A glyph is committed to the document before the window steps away from it
 * or loses activation, so that other windows and the character table see it. The frames share one
 * placement, which eventFilter follows. Closing is decided there too: a document's last window
 * asks about saving, then the document closes from a later event.
 */
#include "shell/childframe.h"

#include "document/dib.h"
#include "document/imagereader.h"
#include "chartable/chartablewnd.h"
#include "chartable/glyphoutlinedraw.h"
#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "framework/filedialog.h"
#include "framework/smallfontdialogs.h"
#include "framework/activechildtracker.h"
#include "framework/commandids.h"
#include "framework/commandregistry.h"
#include "framework/panecontrols.h"
#include "interchange/svgexportcommand.h"
#include "interchange/webfontfiledialog.h"
#include "platform/bytefile.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/host.h"
#include "platform/screenmetrics.h"
#include "platform/settingsstore.h"
#include "platform/stringtable.h"
#include "shell/chartablehost.h"
#include "shell/codelisthistory.h"
#include "shell/fontdocument.h"
#include "shell/mainframe.h"
#include "shell/navigationpane.h"
#include "shell/outlinewindows.h"
#include "shell/selectchardlg.h"
#include "shell/statusbar.h"
#include "shell/syncpeers.h"
#include "shell/toolbarset.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QGridLayout>
#include <QImage>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kSectionChildFrame = QStringLiteral("ChildFrame");
const QString kWindowPos = QStringLiteral("WindowPos");

// Starts at the parent, so the widget itself is not tested. Gives null for a null widget and for a
// frame not yet, or no longer, below a main window; callers have to allow for that.
CMainFrame* MainFrameOf(const QWidget* widget)
{
    for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<CMainFrame*>(w))
            return frame;
    }
    return nullptr;
}

// The wallpaper as the edit view paints it, top line first. A one-bit picture stays
// one-bit: the view keeps its thin black lines when it shrinks it.
QImage WallpaperPictureOf(const CDib& picture)
{
    QImage bitmap;
    // A positive height means that a DIB's rows are stored bottom line first, so the bitmap is
    // turned over; a negative height is top line first already. If the one-bit conversion fails,
    // the general one below is used.
    if (picture.BitCount() == 1 && picture.ToBitmap(bitmap))
        return picture.Height() > 0 ? bitmap.mirrored(false, true) : bitmap;
    return picture.ToImage();
}

}   // namespace

// Reads the "show,width,height" text that FormatChildFramePlacement writes. A wrong number of
// fields, or one that is no unsigned number, gives the default placement as a whole. For example
// "3,150,50" gives show state 3 with the size raised to 200 by 100, and "2,640,480" gives show
// state 1 with the size as it stands.
KvChildFramePlacement ParseChildFramePlacement(const QString& text)
{
    KvChildFramePlacement placement;
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 3)
        return placement;
    bool ok[3] = {};
    const uint32_t show = parts[0].trimmed().toUInt(&ok[0]);
    const uint32_t width = parts[1].trimmed().toUInt(&ok[1]);
    const uint32_t height = parts[2].trimmed().toUInt(&ok[2]);
    if (!ok[0] || !ok[1] || !ok[2])
        return placement;
    // Only maximised (3) is kept apart; a minimised state or an unknown number opens as a normal
    // window.
    placement.showState = show == 3 ? 3 : 1;
    // Sizes beyond any screen are read as none saved rather than as a huge window.
    placement.width = width > 100000 ? 0 : int(width);
    placement.height = height > 100000 ? 0 : int(height);
    // Zero means that no size is saved and is left out of the lower limit; Create then puts its
    // own default in its place.
    if (placement.width != 0 && placement.width < 200)
        placement.width = 200;
    if (placement.height != 0 && placement.height < 100)
        placement.height = 100;
    return placement;
}

// Scales the picture to the height of ascent plus descent and takes the width that keeps its
// proportions. A picture of 300 by 200 with ascent 880 and descent 120 gives 300 * 1000 / 200 =
// 1500. The division cuts off fractions. On false, for a picture without height or width, advance
// is left untouched.
bool WallpaperFitWidth(int pictureWidth, int pictureHeight, int ascent, int descent, int16_t& advance)
{
    if (pictureHeight == 0 || pictureWidth <= 0)
        return false;
    // Widened before the sign is turned, since the negative of the smallest int does not fit an
    // int. The product below needs 64 bits for the same reason.
    const int64_t height = pictureHeight < 0 ? -int64_t(pictureHeight) : int64_t(pictureHeight);
    const int64_t width = int64_t(pictureWidth) * (int64_t(ascent) + int64_t(descent)) / height;
    // The clamp keeps the cast in range: a very wide picture ends at 32767 instead of wrapping to
    // a negative width.
    advance = int16_t(std::clamp<int64_t>(width, 0, INT16_MAX));
    return true;
}

// The order of the fields and the commas have to match what ParseChildFramePlacement expects.
QString FormatChildFramePlacement(const KvChildFramePlacement& placement)
{
    return QStringLiteral("%1,%2,%3").arg(placement.showState).arg(placement.width).arg(placement.height);
}

// Runs a handler of a button or event: an error is reported, never passed on.
void CChildFrame::RunGuarded(const std::function<void()>& handler)
{
    // Both catches are needed because the handlers run from Qt events. Something that is not a
    // std::exception carries no text to show, so it ends here without a message.
    try {
        handler();
    } catch (const std::exception& e) {
        ReportError(QString::fromUtf8(e.what()));
    } catch (...) {
    }
}

// The edit view's place in the command chain.
CChildFrame::CChildFrame(KvFontDocument& document, int32_t viewIndex)
    : m_document(document), m_pDocCore(&document.Doc())
{
    // The sub-window carries the delete-on-close attribute (see Create) and takes this inner
    // widget with it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The navigation bar.
    m_pNavBar = new CKVLDialogBar(this);
    // The main window holds the gaiji mode and the screen's DPI class.
    const auto* main = dynamic_cast<const CMainFrame*>(&CurrentDocumentFrame());
    // MainFrameOf would find nothing yet: the frame gets its parent when Create adds it to the
    // area, after this constructor. Without a main window the bar is made with gaiji mode off, no
    // face name and DPI class 0.
    m_pNavBar->Create(this, CKVLDialogBar::kTemplateId, main && main->m_bGaijiMode,
                      main ? main->m_strGaijiFaceName : QString(), main ? main->m_nDpiKind : 0);
    layout->addWidget(m_pNavBar);
    // A button runs this frame's binding of its command; what goes wrong in it is
    // reported, never passed to the event loop.
    m_pNavBar->SetCommandHandler([this](int id) { RunGuarded([this, id] { OnCommand(id); }); });
    m_pNavBar->SetJumpHandler([this] { RunGuarded([this] { JumpToCharTable(); }); });

    // The splitter: the numeric table's place (collapsed), then the edit view.
    m_pSplitter = new QSplitter(Qt::Horizontal, this);
    // The table is made before the view to take the first splitter place, so it is told which view
    // to follow in a second step.
    m_pGrid = new CGridView(this, m_pSplitter);
    m_pGridPane = m_pGrid;
    m_pGridPane->setObjectName(QStringLiteral("numericTablePane"));
    m_pView = new CKanvelView(document.Doc(), viewIndex, m_pSplitter);
    m_pView->SetHost(this);
    m_pGrid->FollowView(m_pView);
    m_pSplitter->addWidget(m_pGridPane);
    m_pSplitter->addWidget(m_pView);
    m_pSplitter->setCollapsible(0, true);
    // The sizes are shares of the splitter's width: nothing for the table, the whole for the view.
    // Both panes have to be added before this.
    m_pSplitter->setSizes({0, 1});
    layout->addWidget(m_pSplitter, 1);
    document.AddView(m_pView);
    UpdateNavigationBar();
    BindCommands();
    // A private-use character's picture in the code bar follows the edits after every
    // input event (a point moved, an undo).
    if (KvCommandRegistry* registry = CurrentCommandRegistry())
        connect(registry, &KvCommandRegistry::updated, this, [this] { ShowNavigationGlyph(false); });
}

CChildFrame::~CChildFrame()
{
    // Nothing of the sub-window reaches a frame that is going.
    QObject::disconnect(m_stateConnection);
    if (m_pGrid) {
        // The table and the view are child widgets, deleted by the QWidget base after this body
        // has run. They are cut loose first so that neither calls back into a frame that is
        // already partly destroyed.
        m_pGrid->FollowView(nullptr);
        m_pGrid->SetHost(nullptr);
    }
    if (m_pView)
        m_pView->SetHost(nullptr);
    // The embedded-bitmap editor of this frame's character goes with it.
    if (m_pEmbeddedBitmapFrame)
        m_pEmbeddedBitmapFrame->close();
    // Once the window is gone: tabbed display ends with fewer than two frames, and the
    // main window's caption is the program's when no child window is left active.
    if (CMainFrame* main = MainFrameOf(this))
        AfterChildFrameClosed(*main);
}

// The order counts: the frame gets its sub-window, the filter is installed, the size is set, then
// the window is shown and activated. The sub-window owns the frame, so the returned pointer is
// valid until that window is deleted.
CChildFrame* CChildFrame::Create(QMdiArea* area, KvFontDocument& document, int32_t viewIndex)
{
    auto* frame = new CChildFrame(document, viewIndex);
    QMdiSubWindow* sub = area->addSubWindow(frame);
    LeaveLetterKeysToCommands(*sub);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->installEventFilter(frame);
    const KvChildFramePlacement& placement = SharedPlacement();
    // A saved size of 0 means none, which gives 480 by 400. The two directions are decided
    // separately.
    QSize size(placement.width > 0 ? placement.width : 480, placement.height > 0 ? placement.height : 400);
    // Before the main window is first laid out its client area has a placeholder
    // size; bounding by that would open the first character's window at a few pixels.
    const QSize client = area->viewport()->size();
    if (area->isVisible() && client.width() >= 200 && client.height() >= 100)
        size = size.boundedTo(client);
    sub->resize(size);
    // 100 pixels at 96 dots per inch, scaled to the screen.
    const int dpi = ScreenDpiY();
    // At 144 dots per inch this gives 150 pixels. A screen that reports no usable resolution gets
    // the plain 100.
    sub->setMinimumHeight(dpi > 0 ? 100 * dpi / 96 : 100);
    frame->m_stateConnection = connect(sub, &QMdiSubWindow::windowStateChanged, frame,
                                       [frame](Qt::WindowStates oldState, Qt::WindowStates newState) {
                                           // The signal also comes for minimising and maximising;
                                           // only a change of the active flag is passed on, so
                                           // OnMDIActivate runs once for each real change.
                                           const bool was = oldState.testFlag(Qt::WindowActive);
                                           const bool is = newState.testFlag(Qt::WindowActive);
                                           if (was != is)
                                               frame->OnMDIActivate(is);
                                       });
    CMainFrame* main = MainFrameOf(area);
    const bool tabbed = main && main->m_bTabbedMDI;
    // While the windows are shown as tabs, a new one has to open maximised whatever state was
    // saved.
    if (placement.showState == 3 || tabbed)
        sub->showMaximized();
    else
        sub->show();
    area->setActiveSubWindow(sub);
    if (!frame->m_pView->isVisible())   // shown, the view has run its initial update
        frame->m_pView->OnInitialUpdate();
    frame->m_pView->setFocus();
    // Set last, so that eventFilter does not take the state changes of this first showing for the
    // user maximising a window.
    frame->m_bShown = true;
    // A further window opened maximised shows the windows as tabs.
    if (main && sub->isMaximized() && !main->m_bTabbedMDI)
        SetTabbedMDI(*main, true);
    return frame;
}

KvDocument* CChildFrame::Document() const
{
    return &m_document;
}

KvCommandTarget* CChildFrame::ActiveView() const
{
    return m_pView;
}

// Null until Create has added the frame to the area, and so throughout the constructor.
QMdiSubWindow* CChildFrame::SubWindow() const
{
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

QWidget* CChildFrame::GetSplitterPane(int column) const
{
    if (column == 0)
        return m_pGridPane;
    if (column == 1)
        return m_pView;
    return nullptr;
}

// Ignored while the table is hidden, so that a new table width cannot open the pane by itself.
void CChildFrame::SetGridPaneWidth(int width)
{
    if (!m_bGridShown)
        return;
    const QList<int> sizes = m_pSplitter->sizes();   // the handle's width is not theirs to share
    const int total = sizes.size() == 2 ? sizes[0] + sizes[1] : m_pSplitter->width();
    width = std::max(0, width);
    // The total is kept, so the view pays for what the table gains: panes of 150 and 650 with a
    // width of 200 become 200 and 600. A width beyond the total leaves the view a share of 0, not
    // a negative one.
    m_pSplitter->setSizes({width, std::max(0, total - width)});
}

// Gives 1 for restored, 2 for minimised, 3 for maximised and -1 without a sub-window. Minimised is
// tested first because a minimised window can carry the maximised flag as well.
int CChildFrame::GetShowState() const
{
    const QMdiSubWindow* sub = SubWindow();
    if (!sub)
        return -1;
    if (sub->isMinimized())
        return 2;
    return sub->isMaximized() ? 3 : 1;
}

// One object for all frames: the last window moved between states or resized decides how the next
// one opens and what SavePlacement writes.
KvChildFramePlacement& CChildFrame::SharedPlacement()
{
    static KvChildFramePlacement placement;
    return placement;
}

// A missing or empty setting leaves the placement as it is. Windows already open do not change;
// Create reads the value for the next one.
void CChildFrame::LoadPlacement()
{
    QString text;
    if (RegReadString(kSectionChildFrame, kWindowPos, text) && !text.isEmpty())
        SharedPlacement() = ParseChildFramePlacement(text);
}

void CChildFrame::SavePlacement()
{
    RegWriteString(kSectionChildFrame, kWindowPos, FormatChildFramePlacement(SharedPlacement()));
}

// Watches the sub-window, not the frame itself, since that is what the user resizes, maximises and
// closes. Returning true after ignoring a close event keeps the sub-window from handling it, so
// the window stays open.
bool CChildFrame::eventFilter(QObject* watched, QEvent* event)
{
    QMdiSubWindow* sub = SubWindow();
    if (watched == sub && sub) {
        switch (event->type()) {
        case QEvent::WindowStateChange:
            // The user maximising a window shows the windows as tabs; minimising or
            // restoring one leaves the tabs.
            if (m_bShown)
                FollowChildWindowStateEvent(*sub, *event);
            // A change of state updates the placement too, so it shares the code of a resize.
            [[fallthrough]];
        case QEvent::Resize: {
            // The size kept is the one the window is restored to; a tab's is the area's.
            KvChildFramePlacement& placement = SharedPlacement();
            // A maximised window changes the show state only; width and height keep the last
            // restored size.
            if (sub->isVisible() && sub->isMaximized()) {
                placement.showState = 3;
            } else if (ShowsRestoredSize(*sub)) {
                placement.showState = 1;
                placement.width = sub->width();
                placement.height = sub->height();
            }
            break;
        }
        case QEvent::Close: {
            // The close was agreed to before: a further close event passes without asking the user
            // again.
            if (m_bClosed)
                break;
            if (!QueryClose()) {
                event->ignore();
                return true;
            }
            // A frame already closed may still exist until the event loop deletes it, so it does
            // not count as another window on the document.
            bool last = true;
            for (CChildFrame* other : OutlineFramesOf(m_document)) {
                if (other != this && !other->IsClosed())
                    last = false;
            }
            // The question about saving comes only with the last window; before that the document
            // lives on in the others.
            if (last && !QueryCloseDocument()) {
                event->ignore();
                return true;
            }
            // The size needs no update here, because the resize events have kept it.
            if (sub->isMaximized())
                SharedPlacement().showState = 3;
            else if (ShowsRestoredSize(*sub))
                SharedPlacement().showState = 1;
            // Done while the view still holds the character, as its code and points decide whether
            // the table forgets it.
            ForgetUntouchedCharInTable();
            // From here the frame counts as gone although its object still exists. The search for
            // a last window and the delayed closing of the document both go by this flag.
            m_bClosed = true;
            if (last)
                CloseDocumentAfterwards();
            break;
        }
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CChildFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
}

// --- Commands ------------------------------------------------------------------------

void CChildFrame::ToggleViewFlag(int32_t& flag)
{
    // A nonzero value of whatever size counts as on and goes to 0, so the flags end up as 0 or 1.
    flag = flag ? 0 : 1;
    m_pView->viewport()->update();
}

void CChildFrame::BindCommands()
{
    using namespace kvcmd;
    // The view's display switches: each turns a flag of the view over and shows it.
    const auto viewFlag = [this](int id, int32_t CKanvelView::*flag) {
        // The member pointer lets one pair of handlers serve several flags. The flag is looked up
        // in the view when the command runs, not when it is bound.
        On(id, [this, flag] { ToggleViewFlag(m_pView->*flag); },
           [this, flag](KvCmdUI& ui) { ui.SetCheck(m_pView->*flag != 0); });
    };
    viewFlag(kViewScale, &CKanvelView::bDispScale);
    viewFlag(kViewGrid, &CKanvelView::bDispGridLine);
    viewFlag(kViewGuides, &CKanvelView::m_bShowGuides);
    viewFlag(kViewTemplateFont, &CKanvelView::bDispTemplateFont);
    On(kViewWallpaper, [this] {
        // The flag can still be 1 from an earlier picture after the wallpaper has been removed, so
        // the picture is tested here and in the check mark as well.
        if (!m_pView->m_background.isNull())
            ToggleViewFlag(m_pView->m_bShowBackground);
    }, [this](KvCmdUI& ui) {
        ui.Enable(!m_pView->m_background.isNull());
        ui.SetCheck(!m_pView->m_background.isNull() && m_pView->m_bShowBackground != 0);
    });
    On(kViewPointTable, [this] { ToggleGrid(); }, [this](KvCmdUI& ui) { ui.SetCheck(m_bGridShown); });

    // The navigation bar's buttons and its popup of recently shown characters.
    On(kHistoryBack, [this] { HistoryBack(); }, [this](KvCmdUI& ui) { ui.Enable(m_history.CanGoBack()); });
    On(kHistoryForward, [this] { HistoryForward(); }, [this](KvCmdUI& ui) { ui.Enable(m_history.CanGoForward()); });
    // Two entries are asked for, the same condition that UpdateNavigationBar passes to the bar.
    On(kHistoryRecent, [this] { ShowRecentPopup(); },
       [this](KvCmdUI& ui) { ui.Enable(m_history.History().size() >= 2); });
    // The ids of this range get their meaning from m_recentMenu, so RecentMenuItems has to run
    // before one of them can open something.
    OnRange(kRecentCharFirst, kRecentCharLast, [this](int id) { OpenRecent(id); });

    On(kWindowCloseOthers, [this] { CloseOtherFrames(); }, [this](KvCmdUI& ui) {
        const CMainFrame* main = MainFrameOf(this);
        ui.Enable(main && main->CountChildFrames() >= 2);
    });

    // The commands on the character this frame shows.
    const auto whileViewed = [this](KvCmdUI& ui) { ui.Enable(m_pView != nullptr); };
    On(kFileWallpaper, [this] { ChooseWallpaper(); }, whileViewed);
    On(kFileTemplateFont, [this] { ChooseTemplateFont(); }, whileViewed);
    On(kFileExportWebFont, [this] { ExportWebFont(); }, whileViewed);
    On(kFileExportSvg, [this] { ExportSvg(); }, whileViewed);
    On(kViewOtherSame, [this] { SelectOtherChar(false); }, whileViewed);
    On(kViewOtherNew, [this] { SelectOtherChar(true); }, whileViewed);
    // Outside gaiji mode CanStepChar is true throughout, so the command stays enabled and a search
    // without result is reported by StepChar.
    const auto canStepForward = [this](KvCmdUI& ui) { ui.Enable(m_pView && CanStepChar(true)); };
    const auto canStepBack = [this](KvCmdUI& ui) { ui.Enable(m_pView && CanStepChar(false)); };
    On(kViewNextSame, [this] { StepChar(true, false); }, canStepForward);
    On(kViewNextNew, [this] { StepChar(true, true); }, canStepForward);
    On(kViewPrevSame, [this] { StepChar(false, false); }, canStepBack);
    On(kViewPrevNew, [this] { StepChar(false, true); }, canStepBack);
    On(kViewBitmapFontWindow, [this] {
        // The command is a toggle: when the window is open it closes it and goes no further.
        if (QWidget* open = EmbeddedBitmapFrame()) {
            open->close();
            return;
        }
        if (const EmbeddedBitmapOpener& openWindow = EmbeddedBitmapWindowKind().Get())
            SetEmbeddedBitmapFrame(openWindow(*this));
    }, [this](KvCmdUI& ui) {
        const CKanvelDoc& doc = m_document.Doc();
        // Besides a registered opener, the font needs both tables: EBLC locates the embedded
        // bitmaps and EBDT holds them.
        ui.Enable(bool(EmbeddedBitmapWindowKind().Get()) && doc.HasTable(kSlotEBLC) && doc.HasTable(kSlotEBDT));
        ui.SetCheck(EmbeddedBitmapFrame() != nullptr);
    });
    On(kViewPreview, [this] { m_document.Doc().TogglePreviewWnd(); }, [this](KvCmdUI& ui) {
        const CKanvelDoc& doc = m_document.Doc();
        ui.Enable(m_pView && doc.CanTogglePreviewWnd());
        ui.SetCheck(doc.IsPreviewWndOpen());
    });
    On(kViewRelated, [this] {
        CKanvelDoc& doc = m_document.Doc();
        const CCharData& shown = m_pView->CurrentChar();
        doc.ToggleRelationshipWnd(doc.CodeToUnicode(uint32_t(shown.m_nCode), shown.m_nCodeType, doc.m_nFontKind));
    }, [this](KvCmdUI& ui) {
        const CKanvelDoc& doc = m_document.Doc();
        ui.Enable(m_pView && doc.CanToggleRelationshipWnd());
        ui.SetCheck(doc.IsRelationshipWndOpen());
    });
    // The distance from the first id is the entry's number, 0 to 9, as ReadCodeListValue takes it.
    // The next range does the same for the current window.
    OnRange(kCodeListOtherNewFirst, kCodeListOtherNewFirst + 9,
            [this](int id) { OpenCodeListEntry(id - kCodeListOtherNewFirst, true); });
    OnRange(kCodeListOtherSameFirst, kCodeListOtherSameFirst + 9,
            [this](int id) { OpenCodeListEntry(id - kCodeListOtherSameFirst, false); });
    On(kViewSyncInstances, [this] {
        if (CMainFrame* main = MainFrameOf(this))
            ChooseSyncPeers(main, false);
    }, whileViewed);
    On(kViewSyncPellane, [this] {
        if (CMainFrame* main = MainFrameOf(this))
            ChooseSyncPeers(main, true);
    }, whileViewed);
}

void CChildFrame::SelectOtherChar(bool newWindow)
{
    // The glyph being left goes to the glyph store first, so that the chooser and the
    // tables see it.
    m_document.Doc().CommitViewGlyph(m_pView->ViewDataIndex());
    if (IsEudcMode())
        SelectGaijiCharToEdit(m_document, newWindow, this);
    else
        SelectCharToEdit(m_document, newWindow, nullptr);
}

// The slot is shared by all frames. The code that makes the embedded-bitmap window registers its
// opener here, so the frame knows the result only as a QWidget and can live without one.
KvHookSlot<CChildFrame::EmbeddedBitmapOpener>& CChildFrame::EmbeddedBitmapWindowKind()
{
    static KvHookSlot<EmbeddedBitmapOpener> slot;
    return slot;
}

// The form for the user's commands: a step that fails ends in a message. StepCharSilently hands
// the same results back without one.
bool CChildFrame::StepChar(bool forward, bool newWindow)
{
    const bool vertical = m_pView->CurrentChar().m_bVertical != 0;
    switch (StepCharTo(forward, newWindow)) {
    case StepResult::Moved:
        return true;
    case StepResult::NoFurtherChar:
        CurrentHost().MessageBox(vertical ? QStringLiteral("縦書き専用文字は存在しません。")
                                          : QStringLiteral("文字は存在しません。"),
                                 KvHost::Buttons::Ok, KvHost::Icon::Information);
        return false;
    case StepResult::NotShown:
        break;
    }
    CurrentHost().MessageBox(QStringLiteral("文字を表示できませんでした。"), KvHost::Buttons::Ok, KvHost::Icon::Error);
    return false;
}

// Steps in this window only. CanStepChar is asked here because no disabled command stands in front
// of this call.
CChildFrame::StepResult CChildFrame::StepCharSilently(bool forward)
{
    if (!m_pView || !CanStepChar(forward))
        return StepResult::NoFurtherChar;
    return StepCharTo(forward, false);
}

// Commits what is being edited, turns the shown code into the type the search runs in, lets the
// document find the neighbouring code, then opens it. NoFurtherChar means that the search found
// nothing, NotShown that the character was found but could not be opened.
CChildFrame::StepResult CChildFrame::StepCharTo(bool forward, bool newWindow)
{
    CKanvelDoc& doc = m_document.Doc();
    // A value typed in the table changes the glyph, so it has to be taken in before the glyph is
    // committed below. A step into a new window leaves the character here in place, and the open
    // cell with it.
    if (!newWindow)
        CommitGridEdit();
    doc.CommitViewGlyph(m_pView->ViewDataIndex());

    // The step is taken in the code type of the character shown; the font's own code
    // goes on in Unicode.
    const CCharData& shown = m_pView->CurrentChar();
    int32_t codeType = shown.m_nCodeType;
    const uint32_t code = uint32_t(shown.m_nCode);
    uint32_t start = 0;
    switch (codeType) {
    case kCodeTypeJIS: start = doc.CodeToJIS(code, codeType, doc.m_nFontKind); break;
    case kCodeTypeUnicode: start = doc.CodeToUnicode(code, codeType, doc.m_nFontKind); break;
    // The code type is changed along with the code: the search and the request have to read the
    // number found as Unicode.
    case kCodeTypeFont:
        start = doc.CodeToUnicode(code, codeType, doc.m_nFontKind);
        codeType = kCodeTypeUnicode;
        break;
    default: start = doc.CodeToShiftJIS(code, codeType, doc.m_nFontKind); break;
    }
    const bool vertical = shown.m_bVertical != 0;
    // Asks the system for the keys held at this moment, not for those of the last event Qt
    // handled.
    const bool strict = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    // The request made from the result has variation selector 0, so a step from a variant goes on
    // to the plain form of the next character.
    const std::optional<uint32_t> found = doc.FindSteppedCode(forward, start, codeType, vertical, strict, IsEudcMode());
    if (!found)
        return StepResult::NoFurtherChar;
    // A window that shows the character already is brought forward instead.
    if (!OpenCharInEditor(m_document, newWindow, KvCharRequest{int32_t(*found), 0, codeType, vertical}, this))
        return StepResult::NotShown;
    return StepResult::Moved;
}

// In gaiji mode the shown code must have room left between the document's first and last code.
// With a range of 0xE000 to 0xE010, 0xE010 can only go back and 0xE000 only forward. The test
// looks at the ends of the range alone; whether a character exists in between is left to the
// search.
bool CChildFrame::CanStepChar(bool forward) const
{
    if (!IsEudcMode())
        return true;
    const CKanvelDoc& doc = m_document.Doc();
    const CCharData& shown = m_pView->CurrentChar();
    const uint16_t first = uint16_t(doc.m_nFirstCode);
    const uint16_t last = uint16_t(doc.m_nLastCode);
    switch (shown.m_nCodeType) {
    case kCodeTypeUnicode: {
        const uint16_t u = uint16_t(doc.CodeToUnicode(uint32_t(shown.m_nCode), shown.m_nCodeType, doc.m_nFontKind));
        return forward ? u < last : first < u;
    }
    case kCodeTypeFont:
    case kCodeTypeShiftJIS: {
        const uint16_t sjis = uint16_t(doc.CodeToShiftJIS(uint32_t(shown.m_nCode), shown.m_nCodeType, doc.m_nFontKind));
        if (forward) {
            // The range ends are Unicode and are converted for the comparison. U+E757 is the last
            // private-use character with a place in the Shift-JIS user-defined area, where it is
            // 0xF9FC, so a later end is held at that code.
            const uint16_t limit = last > 0xE757 ? uint16_t(0xF9FC)
                                                 : uint16_t(doc.CodeToShiftJIS(last, kCodeTypeUnicode, doc.m_nFontKind));
            return sjis < limit;
        }
        return uint16_t(doc.CodeToShiftJIS(first, kCodeTypeUnicode, doc.m_nFontKind)) < sjis;
    }
    default:
        // A character shown by its JIS code has no step in gaiji mode, in either direction.
        return false;
    }
}

// Fails in two ways. An entry that is missing or has the wrong number of fields is passed over
// without a word. One of the right shape that cannot be parsed, is not plausible or has no glyph
// in this font gets a warning, since the list may have been filled with another font open.
void CChildFrame::OpenCodeListEntry(int k, bool newWindow)
{
    const bool gaiji = IsEudcMode();
    const std::optional<QString> value = ReadCodeListValue(gaiji, k);
    if (!value || !HasCodeListFieldCount(*value, gaiji))
        return;
    const std::optional<KvCodeListEntry> entry = ParseCodeListValue(*value, gaiji);
    const CKanvelDoc& doc = m_document.Doc();
    // The order matters: the optional has to be known to hold an entry before the later tests read
    // it.
    bool valid = entry && IsPlausibleCodeListEntry(*entry)
                 && doc.HasGlyphForCode(entry->code, entry->selector, entry->codeKind);
    // A vertical entry has to pass two more tests: its glyph needs a vertical one in the font, and
    // its code needs a vertical form.
    if (valid && entry->vertical) {
        valid = doc.HasVerticalGlyph(doc.FindGlyphIndex(entry->code, entry->selector, entry->codeKind, false))
                && doc.HasVerticalForm(entry->code, entry->codeKind, doc.m_nFontKind);
    }
    if (!valid) {
        CurrentHost().MessageBox(QStringLiteral("選択された文字は無効です。"), KvHost::Buttons::Ok,
                                 KvHost::Icon::Warning);
        return;
    }
    const KvCharRequest request{int32_t(entry->code), int32_t(entry->selector), entry->codeKind, entry->vertical};
    if (!OpenCharInEditor(m_document, newWindow, request, this)) {
        CurrentHost().MessageBox(QStringLiteral("文字を表示できませんでした。"), KvHost::Buttons::Ok,
                                 KvHost::Icon::Error);
    }
}

void CChildFrame::ToggleGrid()
{
    // A value still being typed is taken in before the table disappears.
    if (m_bGridShown)
        m_pGrid->CommitEdit(true);
    m_bGridShown = !m_bGridShown;
    const QList<int> sizes = m_pSplitter->sizes();
    const int total = sizes.size() == 2 ? sizes[0] + sizes[1] : m_pSplitter->width();
    const int width = m_bGridShown ? m_pGrid->GetTableWidth() : 0;
    // With panes of 0 and 800 and a table 220 wide this gives 220 and 580; hiding the table gives
    // 0 and 800 again.
    m_pSplitter->setSizes({width, std::max(0, total - width)});
    UpdateNavigationBar();
    // Done after the resize, so that the scroll bar is worked out for the pane's new size.
    if (m_bGridShown)
        m_pGrid->UpdateScrollBar();
    m_pView->setFocus();
}

// Changes the flag and the bar's button but not the splitter, unlike ToggleGrid. Nothing is
// committed here either.
void CChildFrame::SetGridShownFlag(bool shown)
{
    if (m_bGridShown == shown)
        return;
    m_bGridShown = shown;
    UpdateNavigationBar();
}

// Nothing is pending while the table is hidden, because ToggleGrid commits before it hides the
// pane.
void CChildFrame::CommitGridEdit()
{
    if (m_bGridShown)
        m_pGrid->CommitEdit(true);
}

// With commitEdit false an open cell keeps its unfinished text and only the scroll bar is brought
// up to date.
void CChildFrame::RefreshGrid(bool commitEdit)
{
    if (!m_bGridShown)
        return;
    if (commitEdit)
        m_pGrid->CommitEdit(true);
    m_pGrid->UpdateScrollBar();
}

bool CChildFrame::IsGridCellEditing() const
{
    return m_bGridShown && m_pGrid && m_pGrid->IsEditing();
}

void CChildFrame::SimulateGridDeleteKey()
{
    if (m_pGrid)
        m_pGrid->SimulateDeleteKey();
}

// Returns false while the table is hidden, which tells the caller that no cell was opened. The old
// edit is finished first, and the row is scrolled into view before the new edit starts in it.
bool CChildFrame::EditPointInGrid(int index)
{
    CGridView* grid = m_bGridShown ? m_pGrid : nullptr;
    if (!grid)
        return false;
    grid->CommitEdit(true);
    grid->EnsureRowVisible(index);
    grid->BeginEdit(index, true);
    return true;
}

// An empty or unconvertible picture removes the wallpaper and gives false. With fitWidth the call
// also edits the glyph: the new advance width goes to the view's character and to the document,
// and becomes a step of the undo history.
bool CChildFrame::ApplyWallpaper(const CDib& picture, bool fitWidth, int32_t placement)
{
    m_pView->m_background = picture.IsEmpty() ? QImage() : WallpaperPictureOf(picture);
    if (m_pView->m_background.isNull()) {
        m_pView->viewport()->update();
        return false;
    }
    m_pView->m_bShowBackground = 1;
    m_pView->m_nBackgroundPlacement = placement;
    CKanvelDoc& doc = m_document.Doc();
    int16_t advance = 0;
    // A picture that gives no width still becomes the wallpaper; only the change to the glyph is
    // left out.
    if (fitWidth && WallpaperFitWidth(picture.Width(), picture.Height(), doc.m_nAscent, doc.m_nDescent, advance)) {
        CCharData& c = m_pView->CurrentChar();
        c.m_nAdvanceWidth = advance;
        // Written to the document as well as to the view's character, so that both hold the same
        // width.
        doc.SetAdvanceWidth(c.m_nGlyphIndex, uint16_t(advance));
        // Half the width with the fraction cut off: an advance of 1501 puts the centre at 750.
        if (doc.m_prefs.bVertCenterIsHalfWidth)
            c.m_nVertCenter = int16_t(advance / 2);
        c.m_bModified = 1;   // the document counts as modified through it
        // Taken after the fields are set, so the snapshot holds the new width.
        m_pView->PushUndoSnapshot(c);
    }
    m_pView->viewport()->update();
    return true;
}

// The file is first turned into BMP data in memory, whatever its format, so that one reader serves
// them all. False means that the view got no new wallpaper, and the user has been told why.
bool CChildFrame::LoadWallpaperFile(const QString& path, bool fitWidth)
{
    MemoryFile bmp;
    QString message;
    try {
        if (!ReadImageFileAsBmp(path, bmp, &message)) {
            CurrentHost().MessageBox(message, KvHost::Buttons::Ok, KvHost::Icon::Error);
            // A bitmap its reader refused leaves the view without a wallpaper rather
            // than with the picture the user meant to replace; a JPEG or PNG that
            // could not be read leaves the previous one.
            if (IsReadAsBmpPicture(path))
                ApplyWallpaper(CDib(), fitWidth);
            return false;
        }
    } catch (const FileException& e) {
        // The failure came before a picture was there to apply, so the view keeps the wallpaper it
        // had.
        ReportFileOpenError(e);
        return false;
    }
    // The reader reports an image it refuses; the view is then left without a
    // wallpaper rather than with a picture the user meant to replace.
    CDib picture;
    picture.ReadBmp(bmp, nullptr, true);
    return ApplyWallpaper(picture, fitWidth);
}

void CChildFrame::ChooseWallpaper()
{
    const bool widthLocked = m_pView->CurrentChar().m_bWidthLock != 0;
    KvFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("bmp"));
    dialog.setNameFilters({QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟ ﾌｧｲﾙ (*.bmp *.jpeg *.jpg *.jpe *.png)"),
                           QStringLiteral("BMP (*.bmp)"), QStringLiteral("JPEG (*.jpeg *.jpg *.jpe)"),
                           QStringLiteral("PNG (*.png)"), QStringLiteral("すべてのﾌｧｲﾙ (*)")});
    QCheckBox* fit = nullptr;
    // A character with a locked width is not offered the option; fit then stays null, which counts
    // as unchecked at the end.
    if (!widthLocked) {
        // The box goes into the dialog's own grid as a new last row across all columns. If the
        // dialog has another layout, the option is left out and the choice of a file still works.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            fit = new QCheckBox(QStringLiteral("ﾋﾞｯﾄﾏｯﾌﾟの幅に文字幅を合わせる(&W)"), &dialog);
            grid->addWidget(fit, grid->rowCount(), 0, 1, -1);
        }
    }
    const QString path = dialog.Choose();
    if (path.isEmpty())
        return;
    // The box is a child of the dialog, which lives until the end of this method, so it can still
    // be read after the dialog has closed.
    LoadWallpaperFile(path, fit && fit->isChecked());
}

void CChildFrame::ChooseTemplateFont()
{
    CKanvelDoc& doc = m_document.Doc();
    // The dialog works on a copy, so cancelling leaves the document's font as it was. From an
    // accepted copy only the face name is taken over.
    KvLogFont font = doc.TemplateFont();
    CFontNoSizeDlg dialog(font, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    doc.TemplateFont().lfFaceName = font.lfFaceName;
    RegWriteString(QStringLiteral("Settings"), QStringLiteral("TemplateFontName"), font.lfFaceName);
    // The display is switched on in this view alone. The font belongs to the document, though, so
    // the loop below repaints all of its windows in case they show it too.
    m_pView->bDispTemplateFont = 1;
    for (CChildFrame* frame : OutlineFramesOf(m_document))
        frame->GetActiveOutlineView()->viewport()->update();
}

// --- History ---------------------------------------------------------------------------

void CChildFrame::CodeValues(const VIEWHISTRYDATA& entry, uint32_t& unicode, uint32_t& shiftJis) const
{
    const CKanvelDoc& doc = m_document.Doc();
    // The history knows no fonts: it gets both codes of an entry through callbacks that end here.
    unicode = doc.CodeToUnicode(uint32_t(entry.code), entry.codeKind, doc.m_nFontKind);
    shiftJis = doc.CodeToShiftJIS(uint32_t(entry.code), entry.codeKind, doc.m_nFontKind);
}

bool CChildFrame::IsShownCharacter(const VIEWHISTRYDATA& entry) const
{
    // Compared by the font's own code: a Unicode font tells characters apart by
    // Unicode (two Shift-JIS codes of one Unicode character are one character there),
    // a Shift-JIS font by Shift-JIS.
    const CKanvelDoc& doc = m_document.Doc();
    const CCharData& c = m_pView->CurrentChar();
    // Brings codes of different kinds to one value. In a Unicode font, JIS 0x3021 and Shift-JIS
    // 0x889F both become U+4E9C and so count as the same character.
    const auto native = [&doc](int32_t code, int32_t codeKind) {
        return doc.m_nNativeCodeType == kCodeTypeUnicode ? doc.CodeToUnicode(uint32_t(code), codeKind, doc.m_nFontKind)
                                                         : doc.CodeToShiftJIS(uint32_t(code), codeKind, doc.m_nFontKind);
    };
    // The selector and the vertical form are part of what makes a character. The vertical fields
    // are integers, so their truth is compared and not their value.
    return native(entry.code, entry.codeKind) == native(c.m_nCode, c.m_nCodeType)
           && entry.variationSelector == c.m_nVariationSelector && (entry.vertical != 0) == (c.m_bVertical != 0);
}

void CChildFrame::AddViewHistory(int32_t code, int32_t variationSelector, int32_t codeType, int32_t vertical)
{
    m_history.Add({code, variationSelector, codeType, vertical},
                  [this](const VIEWHISTRYDATA& e, uint32_t& u, uint32_t& s) { CodeValues(e, u, s); });
    UpdateNavigationBar();
}

// The flag keeps ShowViewState from recording the move as a new visit while the character opens.
// The entry goes to the list of recent characters all the same.
void CChildFrame::OpenHistoryEntry(const VIEWHISTRYDATA& entry)
{
    m_bNavigating = true;
    OpenCharInEditor(m_document, false, {entry.code, entry.variationSelector, entry.codeKind, entry.vertical != 0}, this);
    m_bNavigating = false;
    m_history.AddRecent(entry, [this](const VIEWHISTRYDATA& e, uint32_t& u, uint32_t& s) { CodeValues(e, u, s); });
    UpdateNavigationBar();
}

void CChildFrame::HistoryBack()
{
    VIEWHISTRYDATA entry;
    // The predicate lets the history recognise the character already on screen. The entry is used
    // only when the call says it found one.
    if (m_history.Back([this](const VIEWHISTRYDATA& e) { return IsShownCharacter(e); }, entry))
        OpenHistoryEntry(entry);
}

void CChildFrame::HistoryForward()
{
    VIEWHISTRYDATA entry;
    if (m_history.Forward([this](const VIEWHISTRYDATA& e) { return IsShownCharacter(e); }, entry))
        OpenHistoryEntry(entry);
}

// The list is also kept in m_recentMenu, because OpenRecent gets nothing but a command id and has
// to find the entry behind it there.
std::vector<VIEWHISTRYMENU> CChildFrame::RecentMenuItems() const
{
    const CKanvelDoc& doc = m_document.Doc();
    m_recentMenu = BuildRecentMenu(
        m_history.Recent(),
        [&doc](const VIEWHISTRYDATA& e) {
            KvRecentLabelCodes codes;
            codes.unicode = doc.CodeToUnicode(uint32_t(e.code), e.codeKind, doc.m_nFontKind);
            codes.shiftJis = doc.CodeToShiftJIS(uint32_t(e.code), e.codeKind, doc.m_nFontKind);
            codes.jis = doc.CodeToJIS(uint32_t(e.code), e.codeKind, doc.m_nFontKind);
            return codes;
        },
        IsEudcMode());
    return m_recentMenu;
}

void CChildFrame::ShowRecentPopup()
{
    const std::vector<VIEWHISTRYMENU> items = RecentMenuItems();
    if (items.empty())
        return;
    QMenu menu(this);
    for (const VIEWHISTRYMENU& item : items) {
        QAction* action = menu.addAction(item.label);
        // The id travels with the action, so a choice in this popup takes the same way as the
        // bound command range.
        action->setData(item.commandId);
    }
    const QWidget* recent = m_pNavBar->Button(kvcmd::kHistoryRecent);
    // Opens at the lower left corner of the button and waits there. The result is null when the
    // popup is dismissed without a choice.
    QAction* chosen = menu.exec(recent->mapToGlobal(QPoint(0, recent->height())));
    if (chosen)
        OpenRecent(chosen->data().toInt());
}

void CChildFrame::OpenRecent(int commandId)
{
    for (const VIEWHISTRYMENU& item : m_recentMenu) {
        if (item.commandId != commandId)
            continue;
        // The history may have grown or shrunk since the menu was built, so the stored index is
        // tested again.
        if (item.recentIndex < 0 || size_t(item.recentIndex) >= m_history.Recent().size())
            return;
        // A copy, since opening the character can change the recent list and move the entry.
        // Unlike OpenHistoryEntry this leaves m_bNavigating alone, so the opening is recorded as a
        // new visit.
        const VIEWHISTRYDATA entry = m_history.Recent()[size_t(item.recentIndex)];
        OpenCharInEditor(m_document, false, {entry.code, entry.variationSelector, entry.codeKind, entry.vertical != 0},
                         this);
        return;
    }
}

// Switches the view to another editing state of the document; an index out of range is ignored. A
// visit is recorded unless the caller says it comes from the history or OpenHistoryEntry is at
// work.
void CChildFrame::ShowViewState(int32_t viewIndex, bool fromHistory)
{
    if (viewIndex < 0 || size_t(viewIndex) >= m_document.Doc().m_arrViewData.size())
        return;
    CommitGridEdit();   // a typed value belongs to the character it was typed for
    m_pView->SetViewDataIndex(viewIndex);
    // The selection names points of the character that was shown before, so it cannot be carried
    // over.
    m_pView->ClearPointSelection();
    if (!fromHistory && !m_bNavigating) {
        const CCharData& c = m_pView->CurrentChar();
        AddViewHistory(c.m_nCode, c.m_nVariationSelector, c.m_nCodeType, c.m_bVertical);
    }
    UpdateNavigationBar();
}

void CChildFrame::UpdateNavigationBar()
{
    m_pNavBar->SetNavigationState(m_history.CanGoBack(), m_history.CanGoForward(), m_history.History().size() >= 2,
                                  m_bGridShown);
}

// Selects this window's character in the table even when the table was open already; ShowCharTable
// below does so only for a table it has just opened.
void CChildFrame::JumpToCharTable()
{
    // In gaiji mode the gaiji chooser stands for the table.
    if (IsEudcMode()) {
        SelectGaijiCharToEdit(m_document, false, this);
        return;
    }
    CMainFrame* main = MainFrameOf(this);
    if (!main)
        return;
    main->ShowCharTableWnd();
    // Asked for again after the call above, as it may not have produced a table.
    if (CCharTableWnd* table = CurrentCharTable()) {
        const CCharData& c = m_pView->CurrentChar();
        table->SelectChar(uint32_t(c.m_nCode), c.m_nCodeType);
    }
}

void CChildFrame::NotifyPeers() const
{
    const CCharData& c = m_pView->CurrentChar();
    NotifyCharShown({c.m_nCode, c.m_nVariationSelector, c.m_nCodeType, c.m_bVertical != 0}, true);
}

void CChildFrame::OnMDIActivate(bool active)
{
    // Windows still change their activation while the program ends, after the font
    // document has gone: nothing of it may be touched then.
    const CMainFrame* main = MainFrameOf(this);
    // m_pDocCore is only compared as an address, which works even when the document behind it no
    // longer exists. That is why the test comes before m_document is used.
    if (!m_pView || !main || main->m_pOutlineDoc != m_pDocCore)
        return;
    try {
        CKanvelDoc& doc = m_document.Doc();
        if (active) {
            m_pView->RealizeViewPalette(false);
            m_pView->setFocus();
            // The companion windows follow the active character, and only those that are open are
            // brought up to date.
            if (doc.IsRelationshipWndOpen())
                SyncRelationshipWnd(doc);
            if (doc.IsPreviewWndOpen())
                UpdatePreviewWnd(doc);
            NotifyPeers();
        } else {
            // The glyph edited here is what every other window and table shows of it.
            if (m_pView->CurrentChar().m_bModified) {
                // The commit has to come before the repaint, or the table would draw the old
                // glyph.
                doc.CommitViewGlyph(m_pView->ViewDataIndex());
                if (CCharTableWnd* table = CurrentCharTable())
                    table->RepaintCells();
            }
            if (CMeterStatusBar* status = MainFrameBars(*main).status)
                status->EnableZoomSlider(false);
        }
    } catch (const std::exception& e) {
        ReportError(QString::fromUtf8(e.what()));
    }
}

void CChildFrame::ForgetUntouchedCharInTable()
{
    CCharTableWnd* table = CurrentCharTable();
    // A table that shows another document has no entry for this character.
    if (!table || !m_pView || &table->Document() != m_pDocCore)
        return;
    // A character opened and left empty was never created: the table's list of
    // created characters loses it.
    const CCharData& c = m_pView->CurrentChar();
    // The tests run from left to right: the table is asked to drop the character only when it is
    // unmodified and has no points, and the list is rebuilt only when it really held it.
    if (!c.m_bModified && c.m_arrPoints.empty()
        && table->RemoveCreatedChar(c.m_nCodeType, uint32_t(c.m_nCode), uint32_t(c.m_nVariationSelector), c.m_bVertical != 0))
        table->RefreshTable();
    table->RepaintCells();
}

// Deals only with work of the main window that forbids closing; unsaved edits are the business of
// QueryCloseDocument. A frame without a main window above it may close.
bool CChildFrame::QueryClose()
{
    const CMainFrame* main = MainFrameOf(this);
    if (main && main->m_bMacroRunning) {
        CurrentHost().MessageBox(QStringLiteral("マクロを実行中です。終了するまでお待ちください。"), KvHost::Buttons::Ok,
                                 KvHost::Icon::Warning);
        return false;
    }
    // The file check reads every glyph's window state: the request is ignored.
    return !(main && main->m_bFileCheckRunning);
}

bool CChildFrame::QueryCloseDocument()
{
    // A save that went wrong keeps the window with the edits.
    bool keep = true;
    // If saving throws, RunGuarded reports it and the assignment does not happen, so keep stays
    // true and the window stays open.
    RunGuarded([this, &keep] { keep = !m_document.SaveModified(); });
    return !keep;
}

void CChildFrame::CloseDocumentAfterwards()
{
    KvDocTemplate* kind = m_document.Template();
    QMdiSubWindow* sub = SubWindow();
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!kind || !area)
        return;
    // The frame itself may be deleted before the timer fires, so the lambda holds the document and
    // its template and not this. With the area as context, the call is dropped if the area goes
    // first.
    KvFontDocument* document = &m_document;
    // After the close has run its course: the window is then hidden, waiting to be
    // deleted. The document is left alone when it has gone meanwhile (the program's
    // end closes every document) or when a window on it has opened since.
    QTimer::singleShot(0, area, [kind, document] {
        // Until the pointer is found in the template's list it is only compared, not followed, as
        // the document may have been deleted in the meantime.
        const auto& open = kind->Documents();
        if (std::none_of(open.begin(), open.end(), [document](const auto& d) { return d.get() == document; }))
            return;
        for (CChildFrame* frame : OutlineFramesOf(*document)) {
            if (!frame->IsClosed())
                return;
        }
        CloseFontDocument(*document);
    });
}

void CChildFrame::CloseOtherFrames()
{
    if (CMainFrame* main = MainFrameOf(this))
        CloseOtherChildFrames(*main, SubWindow());
}

void CChildFrame::ExportWebFont()
{
    const CKanvelDoc& doc = m_document.Doc();
    const CCharData& c = m_pView->CurrentChar();
    WebFontGlyph glyph;
    // Points and width come from the view's own character, so edits not yet committed to the
    // document are exported as well.
    glyph.points = c.m_arrPoints;
    glyph.advanceWidth = uint16_t(c.m_nAdvanceWidth);
    glyph.code = doc.CodeToUnicode(uint32_t(c.m_nCode), c.m_nCodeType, doc.m_nFontKind);
    RunWebFontCommand(doc, glyph, IsEudcMode(), this);
}

void CChildFrame::ExportSvg()
{
    RunSvgExportCommand(m_document.Doc(), m_pView->CurrentChar(), this);
}

// --- Edit view host --------------------------------------------------------------------------

void CChildFrame::SetFrameTitleAndCodeBar(const KvViewTitleTexts& texts)
{
    // Titles are set only when they differ, which spares the change events: this method is also
    // reached when nothing but the codes has changed.
    if (windowTitle() != texts.title)
        setWindowTitle(texts.title);
    if (QMdiSubWindow* sub = SubWindow(); sub && sub->windowTitle() != texts.title)
        sub->setWindowTitle(texts.title);
    // Kept so that ShowNavigationGlyph can draw the bar again after later edits, when no new texts
    // are handed over.
    m_navTexts = texts;
    // The static shows "&" as it is: the doubled form is the dialog control's.
    m_navTexts.character.replace(QStringLiteral("&&"), QStringLiteral("&"));
    ShowNavigationGlyph(true);
}

// Called with force when the texts have changed, and without it after every command registry
// update. The second case has to be cheap, so it returns early unless the outline differs from the
// one drawn last.
void CChildFrame::ShowNavigationGlyph(bool force)
{
    const KvViewTitleTexts& t = m_navTexts;
    if (!m_pView)
        return;
    if (!t.drawnFromDocument) {
        if (force)
            m_pNavBar->SetTexts(t.character, t.shiftJis, t.jis, t.unicode);
        return;
    }
    // Any face would show some other font's private character here: the picture is
    // the glyph as this window holds it, as tall as the bar's character would be.
    const CCharData& c = m_pView->CurrentChar();
    // The digest stands for the outline, so a comparison of two numbers replaces drawing the
    // picture after each input event.
    const size_t digest = c.OutlineDigest();
    if (!force && digest == m_navGlyphDigest)
        return;
    m_navGlyphDigest = digest;
    const CContextMenuStatic* field = m_pNavBar->Static(CKVLDialogBar::kCharStatic);
    // As tall as the field's font, or 16 without a field, and at least 8 pixels.
    const int edge = std::max(8, field ? field->fontMetrics().height() : 16);
    const qreal ratio = std::max<qreal>(1.0, devicePixelRatioF());
    // Drawn in device pixels: an edge of 16 at a ratio of 1.5 gives an image of 24 by 24. The
    // ratio set on the pixmap below makes it show at 16 again, but sharp.
    QImage image(QSize(edge, edge) * ratio, QImage::Format_RGB32);
    image.fill(m_pNavBar->palette().color(QPalette::Window));
    {
        // The inner scope ends the canvas before the image under it is turned into a pixmap.
        KvCanvas canvas(image);
        canvas.SetYUp(false);
        const CKanvelDoc& doc = m_document.Doc();
        DrawGlyphOutline(canvas, std::span<const CGlyphPoint>(c.m_arrPoints), 0, 0, doc.m_nAscent, doc.m_nDescent,
                         image.height(), 0x000000);
    }
    QPixmap picture = QPixmap::fromImage(image);
    picture.setDevicePixelRatio(ratio);
    m_pNavBar->SetTexts(t.character, t.shiftJis, t.jis, t.unicode, picture);
}

QString CChildFrame::NavigationText() const
{
    return m_pNavBar->Text();
}

void CChildFrame::SetStatusPaneTexts(const QString& text1, const QString& text2)
{
    if (CMainFrame* frame = MainFrameOf(this))
        frame->SetStatusPaneTexts(text1, text2);
}

// Looked up on each call, so a change of the mode takes effect at once. Without a main window the
// answer is false.
bool CChildFrame::IsEudcMode() const
{
    const CMainFrame* frame = MainFrameOf(this);
    return frame && frame->m_bGaijiMode;
}

void CChildFrame::ReportError(const QString& text)
{
    KvEditViewHost::ReportError(text);
}

void CChildFrame::ShowCharTable(int32_t code, int32_t codeType)
{
    CMainFrame* main = MainFrameOf(this);
    if (!main)
        return;
    // An open table is only brought forward and keeps its own selection; the code is used further
    // down, for a table that had to be opened.
    if (CCharTableWnd* table = main->CharTableWnd()) {
        QWidget* window = table->window();
        if (window->isMinimized())
            (window->windowState() & Qt::WindowMaximized) ? window->showMaximized() : window->showNormal();
        window->raise();
        window->activateWindow();
        return;
    }
    main->ShowCharTableWnd();
    // Asked for a second time because the table may not have come up.
    if (CCharTableWnd* table = main->CharTableWnd())
        table->SelectChar(uint32_t(code), codeType);
}

void CChildFrame::OpenDroppedFiles(const QStringList& paths)
{
    if (CMainFrame* main = MainFrameOf(this))
        main->HandleDroppedFiles(paths);
}
