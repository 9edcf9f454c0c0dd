/*
 * Opens a bitmap font window beside an outline window and keeps the two in step: a strike table on
 * the left, the pixel editor on the right and a vertical tool bar. Both views share one editor,
 * which works on the outline's font document and follows the character the outline view shows. The
 * window has a small document of its own that passes saving on to that font document. Frame and
 * document point at each other, so whichever is destroyed first clears the link before the other
 * acts on it. Open frames are also kept in a list, through which selections are committed or
 * windows deleted per font.
 */
#include "shell/childframeembbmp.h"

#include "chartable/glyphraster.h"
#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "framework/commandids.h"
#include "framework/commandregistry.h"
#include "framework/panecontrols.h"
#include "platform/screenmetrics.h"
#include "platform/settingsstore.h"
#include "shell/childframe.h"
#include "shell/fontdocument.h"
#include "shell/mainframe.h"
#include "shell/outlinewindows.h"
#include "shell/toolbar.h"

#include <QHBoxLayout>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <algorithm>

namespace {

const QString kPlacementSection = QStringLiteral("ChildFrameEmbBmp");

// The open embedded-bitmap windows, so that a save from any window commits their
// floating selections first.
std::vector<QPointer<CChildFrameEmbeddedBitmap>>& OpenEmbeddedBitmapFrames()
{
    // Filled by the frame constructor and pruned by its destructor. Entries are weak, so a reader
    // tests each for null before use.
    static std::vector<QPointer<CChildFrameEmbeddedBitmap>> frames;
    return frames;
}

// The outline's coverage through the rasteriser the table windows draw with: the em
// from ascent to descent spanning h pixels.
void RasteriseOutlineCoverage(std::span<const CGlyphPoint> points, double scale, double originX, double originY, int w,
                              int h, std::vector<uint8_t>& alpha)
{
    // Zeroed before the checks below, so a refused call still hands back a buffer of the expected
    // size with no coverage. The clamp matters: a negative w cast to size_t would ask for an
    // enormous buffer.
    alpha.assign(size_t(std::max(0, w)) * size_t(std::max(0, h)), 0);
    // Written as a negation so that a NaN scale is refused along with zero and negative ones.
    if (!(scale > 0) || w <= 0 || h <= 0)
        return;
    // Kept between calls: a font's every strike is made glyph after glyph, and the
    // rasteriser's buffers then serve them all.
    thread_local KvGlyphRasterizer rasterizer;
    thread_local KvGlyphMask mask;
    rasterizer.Render(points, originX, originY, scale, 0.0, KvPixelRect{0, 0, w, h}, mask);
    // The mask has its own origin and size, so each pixel is shifted into the w by h target and
    // dropped if it falls outside. With mask.left = -1, column 0 lands at -1 and is skipped, while
    // column 1 goes to target column 0.
    for (int y = 0; y < mask.height; ++y) {
        for (int x = 0; x < mask.width; ++x) {
            const int dx = mask.left + x;
            const int dy = mask.top + y;
            if (dx >= 0 && dy >= 0 && dx < w && dy < h)
                alpha[size_t(dy) * w + dx] = mask.alpha[size_t(y) * mask.width + x];
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Document

KvEmbeddedBitmapDocument::~KvEmbeddedBitmapDocument()
{
    // The pointer is null if the frame went first, because the frame's destructor calls
    // SetFrame(nullptr).
    if (m_pFrame)
        m_pFrame->OnDocumentDestroyed();
}

void KvEmbeddedBitmapDocument::SetFrame(CChildFrameEmbeddedBitmap* frame) { m_pFrame = frame; }

bool KvEmbeddedBitmapDocument::OnCommand(int id)
{
    return m_doc.OnCommand(id);
}

bool KvEmbeddedBitmapDocument::OnUpdate(KvCmdUI& ui)
{
    // Stays empty when m_doc has no opinion. The command still counts as handled then, but its
    // state is left as it was.
    std::optional<bool> enabled;
    if (ui.Id() == kvcmd::kFileSave)
        enabled = m_doc.OnUpdateFileSave();
    else if (ui.Id() == kvcmd::kFileSaveAs)
        enabled = m_doc.OnUpdateFileSaveAs();
    else
        return false;
    if (enabled)
        ui.Enable(*enabled);
    return true;
}

CKanvelDoc* KvEmbeddedBitmapDocument::CurrentFontDocument() { return m_pFont ? &m_pFont->Doc() : nullptr; }

// The argument is not used: the save runs as a command on the linked font document, and without
// one nothing happens.
void KvEmbeddedBitmapDocument::RunFontSave(CKanvelDoc&)
{
    if (m_pFont)
        m_pFont->OnCommand(kvcmd::kFileSave);
}

void KvEmbeddedBitmapDocument::RunFontSaveAs(CKanvelDoc&)
{
    if (m_pFont)
        m_pFont->OnCommand(kvcmd::kFileSaveAs);
}

bool KvEmbeddedBitmapDocument::UpdateFontSave(CKanvelDoc&)
{
    // A temporary command state carries the question to the font document. The answer is true only
    // if that document exists, handles the id and leaves it enabled.
    KvCmdUI ui(kvcmd::kFileSave);
    return m_pFont && m_pFont->OnUpdate(ui) && ui.IsEnabled();
}

bool KvEmbeddedBitmapDocument::UpdateFontSaveAs(CKanvelDoc&)
{
    KvCmdUI ui(kvcmd::kFileSaveAs);
    return m_pFont && m_pFont->OnUpdate(ui) && ui.IsEnabled();
}

// ---------------------------------------------------------------------------
// Frame

QSize& CChildFrameEmbeddedBitmap::SharedSize()
{
    // 0 by 0 stands for no size known, and Create then falls back to its default.
    static QSize size(0, 0);
    return size;
}

// Reads "width,height" and raises small non-zero values to the minimum: "150,80" gives 200 by 100.
// Zero is kept, and parts after the second are ignored. Text that is not an unsigned number, such
// as "-5" or "abc", makes the whole result 0 by 0.
QSize CChildFrameEmbeddedBitmap::ParsePlacement(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 2)
        return {0, 0};
    bool okW = false, okH = false;
    // toUInt accepts values beyond int. 3000000000 turns negative in the cast and is then raised
    // to 200 by the minimum below.
    int w = int(parts[0].trimmed().toUInt(&okW));
    int h = int(parts[1].trimmed().toUInt(&okH));
    if (!okW || !okH)
        return {0, 0};
    if (w != 0 && w < 200)
        w = 200;
    if (h != 0 && h < 100)
        h = 100;
    return {w, h};
}

void CChildFrameEmbeddedBitmap::LoadPlacement()
{
    QString text;
    // A missing or empty setting leaves the shared size untouched.
    if (RegReadString(kPlacementSection, QStringLiteral("WindowPos"), text) && !text.isEmpty())
        SharedSize() = ParsePlacement(text);
}

void CChildFrameEmbeddedBitmap::SavePlacement()
{
    RegWriteString(kPlacementSection, QStringLiteral("WindowPos"),
                   QStringLiteral("%1,%2").arg(SharedSize().width()).arg(SharedSize().height()));
}

// Returns null, with nothing created, when the outline window has no active outline view; the
// document then remains the caller's to close.
QMdiSubWindow* CChildFrameEmbeddedBitmap::Create(QMdiArea* area, CChildFrame& outline,
                                                 KvEmbeddedBitmapDocument& document)
{
    if (!outline.GetActiveOutlineView())
        return nullptr;
    // Opened beside a maximised window, it is one more tab.
    const QMdiSubWindow* active = area->activeSubWindow();
    // Read before the new window is added, since showing and activating that one changes which
    // window is active.
    const bool besideMaximised = active && active->isMaximized();
    auto* frame = new CChildFrameEmbeddedBitmap(outline, document);
    QMdiSubWindow* sub = area->addSubWindow(frame);
    LeaveLetterKeysToCommands(*sub);
    // Closing the sub-window deletes it together with the frame inside, and the frame's destructor
    // then closes the document.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // Maximising and restoring happen to the sub-window, not to the frame, so the frame has to
    // watch it from outside.
    sub->installEventFilter(frame);
    const QSize shared = SharedSize();
    // Both sides must be positive; a saved "0,300" still opens at 480 by 400.
    sub->resize(shared.width() > 0 && shared.height() > 0 ? shared : QSize(480, 400));
    frame->UpdateTitle();
    // The frame is the connection's context object, so the link ends with the frame and the
    // captured pointer is not used afterwards.
    if (QMdiSubWindow* outlineSub = outline.SubWindow())
        QObject::connect(outlineSub, &QWidget::windowTitleChanged, frame, [frame] {
            frame->UpdateTitle();
            frame->m_pEditView->update();
            frame->m_pTableView->update();
        });
    CMainFrame* main = qobject_cast<CMainFrame*>(area->window());
    if ((main && main->m_bTabbedMDI) || besideMaximised)
        sub->showMaximized();
    else
        sub->show();
    area->setActiveSubWindow(sub);
    // Set only after showing and activating, so that the resize and state events of opening
    // neither overwrite the shared size nor count as the user's.
    frame->m_bShown = true;
    frame->m_pEditView->setFocus();
    // A window that opened maximised while tabs were off switches the main frame to tabs, so the
    // mode agrees with what is on screen.
    if (main && sub->isMaximized() && !main->m_bTabbedMDI)
        SetTabbedMDI(*main, true);
    return sub;
}

CChildFrameEmbeddedBitmap::CChildFrameEmbeddedBitmap(CChildFrame& outline, KvEmbeddedBitmapDocument& document)
    : m_pOutline(&outline), m_pDocument(&document), m_editor(outline.FontDocument().Doc())
{
    setObjectName(QStringLiteral("ChildFrameEmbeddedBitmap"));
    // Links the document to the font that its save commands go to, and to this frame, which it
    // must notify when it is destroyed.
    document.SetFontDocument(&outline.FontDocument());
    document.SetFrame(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* splitter = new CFixedSplitter(Qt::Horizontal, this);
    m_pTableView = new CEmbeddedBitmapTableView(m_editor, *this, splitter);
    m_pEditView = new CEmbeddedBitmapEditView(m_editor, *this, splitter);
    splitter->addWidget(m_pTableView);
    splitter->addWidget(m_pEditView);
    const int dpi = ScreenDpiY();
    // 70 pixels at 96 dpi, scaled with the screen: 105 at 144 dpi. An unknown dpi keeps 70, and
    // the table's own minimum width wins if it is larger.
    const int listWidth = dpi > 0 ? 70 * dpi / 96 : 70;
    splitter->setSizes({std::max(listWidth, m_pTableView->minimumWidth()), 1000});
    // Width gained by resizing goes to the edit view at index 1.
    splitter->setStretchFactor(1, 1);
    layout->addWidget(splitter, 1);
    m_pToolBar = new CToolBarEmbeddedBitmap(QStringLiteral("ビットマップフォント"), this);
    m_pToolBar->setObjectName(QStringLiteral("299"));
    m_pToolBar->setOrientation(Qt::Vertical);
    // Without a registry the bar is still created, but stays empty.
    if (KvCommandRegistry* registry = CurrentCommandRegistry()) {
        for (const KvEmbBmpToolRow& row : EmbeddedBitmapToolTable())
            m_pToolBar->addAction(registry->Register(row.commandId, QString::fromUtf8(row.text)));
        m_pToolBar->addSeparator();
        // The buttons read their own short texts; the menu names the commands at length.
        const std::pair<int, const char*> buttons[] = {
            {kvembcmd::kSetWidth, "文字幅"}, {kvembcmd::kFromOutline, "アウトラインから作成"}, {0, nullptr},
            {kvembcmd::kShowOutline, "アウトラインを表示"}};
        // The entry with a null text marks a separator; its id 0 is never looked up.
        for (const auto& [id, text] : buttons) {
            if (text)
                m_pToolBar->AddButtonReading(registry->Action(id), QString::fromUtf8(text));
            else
                m_pToolBar->addSeparator();
        }
    }
    layout->addWidget(m_pToolBar);
    document.AddView(m_pEditView);
    connect(m_pTableView, &CEmbeddedBitmapTableView::StrikeChanged, this, [this] { m_pEditView->update(); });
    OpenEmbeddedBitmapFrames().push_back(this);
    BindCommands();
}

CChildFrameEmbeddedBitmap::~CChildFrameEmbeddedBitmap()
{
    // Removes this frame and any entries already null, so later walks over the list do not meet a
    // frame half destroyed.
    auto& frames = OpenEmbeddedBitmapFrames();
    frames.erase(std::remove_if(frames.begin(), frames.end(),
                                [this](const QPointer<CChildFrameEmbeddedBitmap>& f) { return !f || f == this; }),
                 frames.end());
    // The floating pixels go back into the bitmap before the window goes.
    if (m_pOutline && m_pDocument)
        m_editor.CommitSelection();
    if (CMainFrame* main = qobject_cast<CMainFrame*>(window()))
        AfterChildFrameClosed(*main);
    // Deleted by hand while m_editor and the document still exist. Left to the QWidget destructor,
    // it would outlive the members it was built on.
    delete m_pEditView;
    m_pEditView = nullptr;
    if (!m_pDocument)
        return;
    // Must precede CloseDocument: otherwise the document's destructor would call
    // OnDocumentDestroyed on a frame already being destroyed.
    m_pDocument->SetFrame(nullptr);
    if (KvDocTemplate* t = m_pDocument->Template())
        t->CloseDocument(m_pDocument);
}

void CChildFrameEmbeddedBitmap::OnDocumentDestroyed()
{
    // Cleared before closing, so that the frame's destructor neither commits a selection nor
    // closes the document a second time.
    m_pDocument = nullptr;
    m_pOutline = nullptr;
    if (QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        sub->close();
    else
        close();
}

void CChildFrameEmbeddedBitmap::BindCommands()
{
    for (const KvEmbBmpToolRow& row : EmbeddedBitmapToolTable()) {
        // Copied out of the row because the handlers run long after this loop and capture by
        // value.
        const KvEmbBmpTool tool = row.tool;
        const bool dropsSelection = row.dropsSelection;
        On(row.commandId,
           [this, tool, dropsSelection] {
               m_editor.SetTool(tool);
               // For these tools the floating pixels are written into the bitmap, which changes
               // the strike, so the table and the command states are refreshed too.
               if (dropsSelection) {
                   m_editor.CommitSelection();
                   BitmapsChanged();
               }
               m_pEditView->update();
           },
           [this, tool](KvCmdUI& ui) {
               ui.SetCheck(m_editor.Tool() == tool);
               ui.Enable(m_editor.Unavailable().isEmpty());
           });
    }
    // A strike the editor cannot show (its reason is shown instead) offers no edit.
    On(kvembcmd::kSetWidth, [this] { m_pEditView->EditWidth(); },
       [this](KvCmdUI& ui) { ui.Enable(IsWidthEditable() && m_editor.Unavailable().isEmpty()); });
    On(kvembcmd::kFromOutline, [this] { m_pEditView->MakeFromOutline(); },
       [this](KvCmdUI& ui) { ui.Enable(m_editor.Unavailable().isEmpty()); });
    // Its update sets just the check mark, so the command stays available for a strike that offers
    // no edit.
    On(kvembcmd::kShowOutline, [this] { m_pEditView->SetShowOutline(!m_pEditView->ShowOutline()); },
       [this](KvCmdUI& ui) { ui.SetCheck(m_pEditView->ShowOutline()); });
    On(kvembcmd::kInvert, [this] { m_pEditView->InvertSelection(); },
       [this](KvCmdUI& ui) { ui.Enable(m_editor.Unavailable().isEmpty()); });
    On(kvembcmd::kOpaqueBackground, [this] { m_pEditView->ToggleOpaqueBackground(); },
       [this](KvCmdUI& ui) { ui.SetCheck(m_editor.OpaqueBackground()); });
}

void CChildFrameEmbeddedBitmap::UpdateTitle()
{
    QMdiSubWindow* own = qobject_cast<QMdiSubWindow*>(parentWidget());
    QMdiSubWindow* outline = m_pOutline ? m_pOutline->SubWindow() : nullptr;
    // With the outline window gone, the last title stays.
    if (!outline)
        return;
    const QString title = outline->windowTitle() + QStringLiteral(" - ビットマップフォント");
    setWindowTitle(title);
    if (own)
        own->setWindowTitle(title);
}

// Brings the editor to the character shown in the outline window. Returns false, leaving the
// editor alone, when there is no outline view to follow.
bool CChildFrameEmbeddedBitmap::RefreshCharacter(KvEmbeddedBitmapEditor& editor)
{
    CKanvelView* view = m_pOutline ? m_pOutline->GetActiveOutlineView() : nullptr;
    if (!view)
        return false;
    const CCharData& shown = view->CurrentChar();
    const CKanvelDoc& doc = m_editor.Doc();
    const uint16_t glyph = shown.m_nGlyphIndex;
    // An unchanged glyph is left alone, so repeated calls do not disturb a floating selection.
    if (glyph != editor.Glyph()) {
        // The selection belongs to the character being left.
        editor.CommitSelection();
        editor.SetGlyph(glyph, int32_t(doc.CodeToUnicode(uint32_t(shown.m_nCode), shown.m_nCodeType, doc.m_nFontKind)));
    }
    return true;
}

// Returns a copy of the points, empty when no outline view is active.
std::vector<CGlyphPoint> CChildFrameEmbeddedBitmap::OutlinePoints() const
{
    CKanvelView* view = m_pOutline ? m_pOutline->GetActiveOutlineView() : nullptr;
    return view ? view->CurrentChar().m_arrPoints : std::vector<CGlyphPoint>();
}

// False also when no outline view is active, which greys the width command.
bool CChildFrameEmbeddedBitmap::IsWidthEditable() const
{
    CKanvelView* view = m_pOutline ? m_pOutline->GetActiveOutlineView() : nullptr;
    return view && view->CurrentChar().m_bWidthLock == 0;
}

bool CChildFrameEmbeddedBitmap::IsMadeByThisProgram() const { return m_editor.Doc().IsMadeByProgram(); }

bool CChildFrameEmbeddedBitmap::IsFixedPitch() const { return m_editor.Doc().m_bFixedWidth != 0; }

// Repaints the table but not the edit view; a caller that changes what the edit view shows updates
// it itself, as the tool commands do.
void CChildFrameEmbeddedBitmap::BitmapsChanged()
{
    m_pTableView->update();
    if (KvCommandRegistry* registry = CurrentCommandRegistry())
        registry->RequestUpdate();
}

bool CChildFrameEmbeddedBitmap::eventFilter(QObject* watched, QEvent* event)
{
    // Maximising it shows the windows as tabs, as the outline windows do.
    // qobject_cast, not a cast by assertion: the sub-window also reaches here
    // while it is being destroyed, when it is no longer a QMdiSubWindow.
    QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(watched);
    // The event is only observed: it goes on to the base class whatever happens here.
    if (m_bShown && sub && watched == parentWidget())
        FollowChildWindowStateEvent(*sub, *event);
    return QWidget::eventFilter(watched, event);
}

void CChildFrameEmbeddedBitmap::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    QMdiSubWindow* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    // The sub-window's size is stored, not the frame's, because Create applies it to a sub-window.
    // Sizes taken while it is not in its restored state are left out.
    if (m_bShown && sub && ShowsRestoredSize(*sub))
        SharedSize() = sub->size();
}

void InstallOutlineCoverage() { OutlineCoverageSlot().Install(RasteriseOutlineCoverage); }

void InstallEmbeddedBitmapFrameFactory(KvDocTemplate& embeddedTemplate, QMdiArea* area)
{
    InstallOutlineCoverage();
    // The installed function may be called after the area is gone; the weak pointer then reads
    // null and no window is made. The template is held by plain pointer and has to outlive the
    // installation.
    QPointer<QMdiArea> where(area);
    KvDocTemplate* kind = &embeddedTemplate;
    CChildFrame::EmbeddedBitmapWindowKind().Install([where, kind](CChildFrame& outline) -> QWidget* {
        if (!where || !outline.GetActiveOutlineView())
            return nullptr;
        auto* document = dynamic_cast<KvEmbeddedBitmapDocument*>(kind->OpenDocumentFile(QString()));
        if (!document)
            return nullptr;
        QMdiSubWindow* sub = CChildFrameEmbeddedBitmap::Create(where, outline, *document);
        // No frame took the document over, so it is closed here; otherwise the frame's destructor
        // does that.
        if (!sub)
            kind->CloseDocument(document);
        return sub;
    });
}

// Frames are matched by the address of their font document, so windows of other open fonts keep
// their floating selections.
void CommitEmbeddedBitmapSelections(const CKanvelDoc& doc)
{
    for (const QPointer<CChildFrameEmbeddedBitmap>& frame : OpenEmbeddedBitmapFrames()) {
        if (frame && &frame->Editor().Doc() == &doc && frame->GetEditView())
            frame->GetEditView()->CommitSelection();
    }
}

void DeleteEmbeddedBitmapFramesOf(const CKanvelDoc& doc)
{
    // Collected first and deleted afterwards, because each frame's destructor erases its entry
    // from the list being walked. The font document must still be alive, as that destructor may
    // commit floating pixels into it.
    std::vector<QPointer<QWidget>> windows;
    for (const QPointer<CChildFrameEmbeddedBitmap>& frame : OpenEmbeddedBitmapFrames()) {
        if (!frame || &frame->Editor().Doc() != &doc)
            continue;
        // The sub-window is preferred, since deleting it takes the frame along, whereas deleting
        // the frame alone would leave its sub-window behind.
        QWidget* sub = qobject_cast<QMdiSubWindow*>(frame->parentWidget());
        windows.emplace_back(sub ? sub : frame.data());
    }
    // The pointers are weak, so a window that vanished with an earlier one reads null, and
    // deleting null does nothing.
    for (const QPointer<QWidget>& window : windows)
        delete window.data();
}
