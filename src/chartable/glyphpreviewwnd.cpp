/*
 * Lets the user arrange frames that show characters of a font at chosen sizes, and keeps the
 * arrangement in preview files. The view owns the frames in one list and does all editing on them:
 * mouse input goes from press through move to release, and only the release changes a frame. The
 * current character and font come from a source callback that is asked anew whenever they are
 * needed. The window wraps the view with actions, menus and stored options, and refreshes the
 * state of its actions after each command and each selection change. It must give the view a size
 * before initialising it, because frame positions are limited by that size.
 */
#include "chartable/glyphpreviewwnd.h"

#include "chartable/glyphpreviewdlgs.h"
#include "framework/commandids.h"
#include "framework/filedialog.h"
#include "framework/screendpi.h"
#include "framework/windowplacement.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/filepaths.h"
#include "platform/host.h"
#include "platform/regularfile.h"
#include "platform/safesavefile.h"
#include "platform/settingsstore.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace {

using namespace kvprevcmd;

const QString kPreviewFilter = QStringLiteral("プレビューファイル (*.prev);;すべてのファイル (*)");
// Options and window position are stored under two separate sections, so renaming either one loses
// only the values stored there.
const QString kSectionPreviewWnd = QStringLiteral("GlyphPreviewWnd");
const QString kSectionPreviewPlacement = QStringLiteral("PreviewWnd");
// In pixels, applied to x and y alike and not scaled for the screen's DPI.
constexpr int kPasteStep = 10;

// A stored flag is 0 or 1; anything else (the store is a text file) is the default.
bool ReadPreviewFlag(const QString& value)
{
    uint32_t v = 0;
    // A failed read gives false, so both window options are off until a 1 has been stored.
    return RegReadDWORD(kSectionPreviewWnd, value, v) && v == 1;
}

// The span only points into the array, so the QByteArray must outlive it. Callers keep the bytes
// in a local variable while the data is parsed.
std::span<const uint8_t> ByteSpan(const QByteArray& b)
{
    return {reinterpret_cast<const uint8_t*>(b.constData()), size_t(b.size())};
}

} // namespace

// ---------------------------------------------------------------------------
// The view

CGlyphPreviewView::CGlyphPreviewView(std::function<KvPreviewSource()> source, QWidget* parent)
    : QWidget(parent), m_source(std::move(source))
{
    setObjectName(QStringLiteral("2002"));
    setAcceptDrops(true);
    // Without tracking, move events arrive only while a button is down. The hover cursor and the
    // position used for a keyboard context menu both depend on the others.
    setMouseTracking(true);
    // Arrow keys reach keyPressEvent only when the view can take the focus, here by click or by
    // Tab.
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background before a paint, so the painting code has to cover the
    // whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_faces.SetDpi(CScreenDpi::GetDpiX(), CScreenDpi::GetDpiY());
}

CGlyphPreviewView::~CGlyphPreviewView() = default;

// Shared by Initialise, which reads the file, and OnSavePreviewAsDefault, which writes it, so both
// must keep using this one path.
QString CGlyphPreviewView::DefaultFilePath()
{
    return GetAppDataFolder() + QStringLiteral("/Data/prevdefault.prev");
}

void CGlyphPreviewView::Initialise()
{
    // The test for existence comes first because OpenPreviewFile reports a file it cannot open
    // even when it is not interactive. A missing default file therefore leads quietly to the
    // built-in frames.
    if (!(QFileInfo::exists(DefaultFilePath()) && OpenPreviewFile(DefaultFilePath(), false)))
        MakeDefaultFrames();
}

// Positions are given in unscaled units that must fit the window's 912 by 784. The third frame
// ends at 192 + 396 = 588, so the fourth can start at 600, and that one ends at 600 + 264 = 864.
// No selectionChanged is sent; the window updates its commands itself after Initialise.
void CGlyphPreviewView::MakeDefaultFrames()
{
    m_frames.clear();
    AddMultiSizeWaku(false, CScreenDpi::ScaleX(192), CScreenDpi::ScaleY(8), false);
    AddMultiSizeWaku(true, CScreenDpi::ScaleX(8), CScreenDpi::ScaleY(8), false);
    AddMultiCodeWaku(false, CScreenDpi::ScaleX(192), CScreenDpi::ScaleY(200), CScreenDpi::ScaleX(396),
                     CScreenDpi::ScaleY(490), CPreview1SizeMultiCodeWaku::kDefaultPointSize, false);
    AddMultiCodeWaku(true, CScreenDpi::ScaleX(600), CScreenDpi::ScaleY(200), CScreenDpi::ScaleX(264),
                     CScreenDpi::ScaleY(490), CPreview1SizeMultiCodeWaku::kDefaultPointSize, false);
    update();
}

// Const because it changes the frame passed in, not the view. Call it only for frames that draw
// the document's font: it takes no account of m_bOtherFont, so the callers test or clear that
// first.
void CGlyphPreviewView::ApplyDocumentFace(CGlyphPreviewWaku& frame, const KvPreviewSource& source) const
{
    frame.AdoptDocumentFace(source.face, source.fontKind);
}

void CGlyphPreviewView::AddMultiSizeWaku(bool vertical, int x, int y, bool selected)
{
    // The callback may be unset; an empty source then stands in for it and the frame is still
    // created.
    const KvPreviewSource source = m_source ? m_source() : KvPreviewSource{};
    auto f = std::make_unique<CPreview1CodeMultiSizeWaku>();
    f->m_x = x;
    f->m_y = y;
    f->m_bVertical = vertical;
    f->m_bSelected = selected;
    f->m_sizes = CPreview1CodeMultiSizeWaku::DefaultSizes();
    ApplyDocumentFace(*f, source);
    // Without an edit window the frame has no character yet (code 0 draws nothing).
    f->SetChar(source.code.value_or(0), source.code ? source.selector : 0);
    m_frames.push_back(std::move(f));
}

// Width and height come from the caller, unlike in AddMultiSizeWaku, which takes only a position.
void CGlyphPreviewView::AddMultiCodeWaku(bool vertical, int x, int y, int width, int height, int points,
                                         bool selected)
{
    const KvPreviewSource source = m_source ? m_source() : KvPreviewSource{};
    auto f = std::make_unique<CPreview1SizeMultiCodeWaku>();
    f->SetRect(QRect(x, y, width, height));
    f->m_bVertical = vertical;
    f->m_bSelected = selected;
    // Stored in 16 bits, so points must lie between 0 and 65535.
    f->m_pointSize = uint16_t(points);
    ApplyDocumentFace(*f, source);
    // The list starts with one entry even when there is no current character; its code is then 0.
    f->m_chars.push_back({source.code.value_or(0), source.code ? source.selector : 0, 0});
    m_frames.push_back(std::move(f));
}

// Indexes come in ascending order and hold only until a frame is added or removed, so callers use
// them at once and don't store them.
std::vector<int> CGlyphPreviewView::SelectedIndexes() const
{
    std::vector<int> out;
    for (size_t i = 0; i < m_frames.size(); ++i)
        if (m_frames[i]->m_bSelected)
            out.push_back(int(i));
    return out;
}

bool CGlyphPreviewView::HasSelection() const
{
    return SelectedCount() > 0;
}

int CGlyphPreviewView::SelectedCount() const
{
    return int(std::count_if(m_frames.begin(), m_frames.end(), [](const auto& f) { return f->m_bSelected; }));
}

bool CGlyphPreviewView::SelectedHasMultiCode() const
{
    return std::any_of(m_frames.begin(), m_frames.end(), [](const auto& f) {
        return f->m_bSelected && f->m_nKind == CPreview1SizeMultiCodeWaku::kKind;
    });
}

void CGlyphPreviewView::DeleteSelectedWaku()
{
    // Runs backwards because erasing shifts the later frames down. With frames 1 and 2 selected,
    // removing 2 first leaves 1 where it was; going forwards, the old 2 would move to place 1 and
    // be stepped over.
    for (int i = int(m_frames.size()) - 1; i >= 0; --i)
        if (m_frames[size_t(i)]->m_bSelected)
            m_frames.erase(m_frames.begin() + i);
    update();
    emit selectionChanged();
}

void CGlyphPreviewView::DeleteAllWaku()
{
    m_frames.clear();
    update();
    emit selectionChanged();
}

void CGlyphPreviewView::SelectAllWaku()
{
    for (auto& f : m_frames)
        f->m_bSelected = true;
    update();
    emit selectionChanged();
}

void CGlyphPreviewView::DeselectAllWaku()
{
    for (auto& f : m_frames)
        f->m_bSelected = false;
    update();
    emit selectionChanged();
}

// Empties the character lists but keeps the frames and their selection, so there is no
// selectionChanged to send. Selected frames of the other kind are passed over by the cast.
void CGlyphPreviewView::ClearSelectedWakuChars()
{
    for (auto& f : m_frames)
        if (auto* multi = dynamic_cast<CPreview1SizeMultiCodeWaku*>(f.get()); multi && multi->m_bSelected)
            multi->m_chars.clear();
    update();
}

void CGlyphPreviewView::CopyWaku()
{
    // Returning here keeps what is on the clipboard when nothing is selected.
    if (!HasSelection())
        return;
    auto* mime = new QMimeData;
    mime->setData(kClipboardFormat, BuildClipboardData(m_frames));
    // Plain text is added beside the private format for other programs, and left out when the
    // frames yield none.
    const QString text = BuildClipboardText(m_frames);
    if (!text.isEmpty())
        mime->setText(text);
    // The clipboard takes ownership of the mime object, so it must not be deleted here.
    QGuiApplication::clipboard()->setMimeData(mime);
}

void CGlyphPreviewView::CutWaku()
{
    // The copy has to come first, since the deletion removes the very frames it reads.
    CopyWaku();
    DeleteSelectedWaku();
}

// Looks only for the format, not at the content, so a paste may still yield no frames.
bool CGlyphPreviewView::CanPaste() const
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    return mime && mime->hasFormat(kClipboardFormat);
}

void CGlyphPreviewView::PasteWaku()
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    if (!mime || !mime->hasFormat(kClipboardFormat))
        return;
    const QByteArray data = mime->data(kClipboardFormat);
    // The old selection is dropped before anything is added, so that afterwards just the pasted
    // frames are selected and can be moved as a group.
    for (auto& f : m_frames)
        f->m_bSelected = false;
    KvPreviewFrames pasted = ParseClipboardData(ByteSpan(data));
    for (auto& frame : pasted) {
        // A copy on top of another steps aside, so each paste can be seen.
        const auto sameRect = [&] {
            // Position and size must both match. The list already holds the frames pasted earlier
            // in this loop, so they count as well.
            return std::any_of(m_frames.begin(), m_frames.end(),
                               [&](const auto& f) { return f->Rect() == frame->Rect(); });
        };
        // With a frame at 50,50 on the clipboard and its original still in place, the first paste
        // lands at 60,60 and a second one steps over both to 70,70. The loop ends because there
        // are finitely many frames to collide with.
        while (sameRect()) {
            frame->m_x += kPasteStep;
            frame->m_y += kPasteStep;
        }
        // Comes after the stepping, which may have pushed the frame out: its left and top edges
        // stay at least kPreviewEdgeKeep pixels short of the view's right and bottom borders.
        frame->m_x = std::min(frame->m_x, width() - kPreviewEdgeKeep);
        frame->m_y = std::min(frame->m_y, height() - kPreviewEdgeKeep);
        frame->m_bSelected = true;
        m_frames.push_back(std::move(frame));
    }
    update();
    emit selectionChanged();
}

// Updates font and character separately: an empty face leaves the fonts alone but may still bring
// a new character, and the reverse. FollowChar is called for each frame whatever its m_bFixed
// says, so reacting to that flag is left to the frame.
void CGlyphPreviewView::FollowActiveChar()
{
    const KvPreviewSource source = m_source ? m_source() : KvPreviewSource{};
    // The frames that draw the document's font take its face as it is now: a save may
    // have changed the names the installed copy goes by.
    if (!source.face.isEmpty())
        for (auto& f : m_frames)
            if (!f->m_bOtherFont)
                ApplyDocumentFace(*f, source);
    // Without an edit window the frames keep their characters.
    if (source.code)
        for (auto& f : m_frames)
            f->FollowChar(*source.code, source.selector);
    update();
}

// Only the signs of dx and dy count; the distance comes from NudgeStep and the modifier keys. Each
// frame is limited by itself, whereas a mouse drag limits the group as a whole.
void CGlyphPreviewView::MoveSelected(int dx, int dy, Qt::KeyboardModifiers modifiers)
{
    const int step = NudgeStep(modifiers & Qt::ControlModifier, modifiers & Qt::ShiftModifier);
    const int limitX = width() - kPreviewEdgeKeep, limitY = height() - kPreviewEdgeKeep;
    for (auto& f : m_frames) {
        if (!f->m_bSelected)
            continue;
        if (dx != 0)
            f->m_x = NudgeCoord(f->m_x, step, dx > 0, limitX);
        if (dy != 0)
            f->m_y = NudgeCoord(f->m_y, step, dy > 0, limitY);
    }
    update();
}

// Returns the cursor for a point and sets index to the frame hit, or -1, and handle to 1 to 8, or
// 0 when no handle is hit. It searches in three passes: handles and borders of selected frames,
// then the insides of selected frames, then the inside of any frame. A selected frame thus wins
// over an unselected one that overlaps it. Each pass starts from the end of the list.
Qt::CursorShape CGlyphPreviewView::HitTest(QPoint point, int& index, int& handle) const
{
    // Indexed by handle number minus one. Handles four apart lie opposite each other and share a
    // cursor, as 1 and 5 do.
    static constexpr Qt::CursorShape kHandleCursors[8] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                          Qt::SizeBDiagCursor, Qt::SizeHorCursor,
                                                          Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                          Qt::SizeBDiagCursor, Qt::SizeHorCursor};
    index = -1;
    handle = 0;
    // A group can only be moved, so handles are tested just when a single frame is selected, and
    // then only for the multi-character kind.
    const bool several = SelectedCount() > 1;
    for (int i = int(m_frames.size()) - 1; i >= 0; --i) {
        const auto& f = m_frames[size_t(i)];
        if (!f->m_bSelected)
            continue;
        if (!several && f->m_nKind == CPreview1SizeMultiCodeWaku::kKind) {
            for (int h = 1; h <= 8; ++h) {
                if (PreviewHandleRect(f->Rect(), h).contains(point)) {
                    index = i;
                    handle = h;
                    return kHandleCursors[h - 1];
                }
            }
        }
        // The ring of kPreviewBand pixels around a selected frame also grabs it. Points inside the
        // frame are left to the next pass, so that another selected frame's handle or ring can win
        // over them.
        const QRect band = f->Rect().adjusted(-kPreviewBand, -kPreviewBand, kPreviewBand, kPreviewBand);
        if (band.contains(point) && !f->Rect().contains(point)) {
            index = i;
            return Qt::SizeAllCursor;
        }
    }
    for (int i = int(m_frames.size()) - 1; i >= 0; --i)
        if (m_frames[size_t(i)]->m_bSelected && m_frames[size_t(i)]->Rect().contains(point)) {
            index = i;
            return Qt::SizeAllCursor;
        }
    for (int i = int(m_frames.size()) - 1; i >= 0; --i)
        if (m_frames[size_t(i)]->Rect().contains(point)) {
            index = i;
            return m_frames[size_t(i)]->m_bSelected ? Qt::SizeAllCursor : Qt::ArrowCursor;
        }
    return Qt::ArrowCursor;
}

KvPreviewLayout CGlyphPreviewView::LayoutOf(CGlyphPreviewWaku& frame)
{
    return m_faces.Layout(frame);
}

void CGlyphPreviewView::Render(QPainter& painter)
{
    DrawPreviewFrames(painter, rect(), m_frames, m_faces);
    if (m_bRubberBand) {
        // The frames were drawn with the same painter, so the brush is reset; a leftover one would
        // fill the rectangle.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        // While a frame is being added the rectangle runs from the press to the mouse, so dragging
        // up or left gives it a negative size that must be normalised.
        painter.drawRect(m_rubberBand.normalized());
    }
}

void CGlyphPreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Render(painter);
}

void CGlyphPreviewView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint raw = event->position().toPoint();
    const QPoint snapped(SnapCoord(raw.x()), SnapCoord(raw.y()));
    // An add tool only notes where the drag starts. The selection stays as it is until EndDrag
    // creates the frame.
    if (m_nToolMode != kSelect) {
        m_dragStart = m_dragLast = snapped;
        m_bCapturing = true;
        return;
    }
    int index = -1;
    m_dragCursor = HitTest(raw, index, m_nGrabbedHandle);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    // Pressing on a frame that is already selected keeps the whole selection, so a group can be
    // dragged by any of its members. Pressing elsewhere without Shift clears it.
    if (!shift && (index < 0 || !m_frames[size_t(index)]->m_bSelected))
        for (auto& f : m_frames)
            f->m_bSelected = false;
    if (index >= 0) {
        auto& f = m_frames[size_t(index)];
        // Shift toggles, so this press may also unselect the frame; the drag then applies to those
        // still selected.
        f->m_bSelected = shift ? !f->m_bSelected : true;
        m_dragStart = m_dragLast = snapped;
        m_rubberBand = f->Rect();
        m_bCapturing = true;
        // HitTest gives the arrow for a frame that was not selected until now. It is turned into
        // the move cursor because EndDrag discards a drag whose cursor is the arrow, and press and
        // drag in one go would not work.
        if (m_dragCursor == Qt::ArrowCursor)
            m_dragCursor = Qt::SizeAllCursor;
        setCursor(m_dragCursor);
    }
    update();
    emit selectionChanged();
}

void CGlyphPreviewView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint raw = event->position().toPoint();
    // Kept unsnapped for contextMenuEvent, which opens a menu called from the keyboard here.
    m_lastMouse = raw;
    const QPoint mouse(SnapCoord(raw.x()), SnapCoord(raw.y()));
    if (m_nToolMode != kSelect) {
        setCursor(Qt::CrossCursor);
        if (m_bCapturing && mouse != m_dragLast) {
            m_rubberBand = QRect(m_dragStart, mouse);
            m_bRubberBand = true;
            m_dragLast = mouse;
            update();
        }
        return;
    }
    const std::vector<int> selected = SelectedIndexes();
    // Besides plain hovering this covers a drag with nothing left to move, after a Shift press has
    // unselected the only frame.
    if (!m_bCapturing || selected.empty()) {
        int index = -1, handle = 0;
        setCursor(HitTest(mouse, index, handle));
        return;
    }
    const QSize client = size();
    // Measured from the start of the drag and not from the last event, because the frames keep
    // their old places until release. Adding up steps would also add up the effects of clamping.
    const int dx = mouse.x() - m_dragStart.x(), dy = mouse.y() - m_dragStart.y();
    QRect candidate;
    if (selected.size() > 1) {
        std::vector<QRect> rects;
        // A null QRect has no effect in united(), so the first frame sets the box.
        QRect box;
        for (int i : selected) {
            rects.push_back(m_frames[size_t(i)]->Rect());
            box = box.united(m_frames[size_t(i)]->Rect());
        }
        // One offset serves all the frames, which keeps the distances between them when the group
        // reaches a limit.
        const QPoint offset = ClampGroupOffset(rects, dx, dy, client);
        candidate = box.translated(offset);
    } else {
        const QRect frame = m_frames[size_t(selected.front())]->Rect();
        // The cursor chosen at the press doubles as the kind of drag: the move cursor moves, any
        // other resizes by the grabbed handle.
        if (m_dragCursor == Qt::SizeAllCursor)
            candidate = QRect(ClampMovedFrame(frame, dx, dy, client), frame.size());
        else if (m_nGrabbedHandle != 0)
            candidate = ResizeByHandle(frame, m_nGrabbedHandle, mouse, client);
        else
            return;
    }
    // Repaints only on a change. The press sets m_rubberBand to the frame's own rectangle, so the
    // second test is needed to show the band on the first move.
    if (candidate != m_rubberBand || !m_bRubberBand) {
        m_rubberBand = candidate;
        m_bRubberBand = true;
        update();
    }
}

void CGlyphPreviewView::mouseReleaseEvent(QMouseEvent* event)
{
    // Skips releases with no drag behind them, such as after a press on empty space or after a
    // double-click, whose handler starts no capture.
    if (event->button() != Qt::LeftButton || !m_bCapturing)
        return;
    const QPoint raw = event->position().toPoint();
    EndDrag(QPoint(SnapCoord(raw.x()), SnapCoord(raw.y())));
}

// Applies the drag to the frames. It works the result out again from the start point with the same
// clamping helpers as mouseMoveEvent; the two must stay alike, or frames would land somewhere
// other than the band showed.
void CGlyphPreviewView::EndDrag(QPoint mouse)
{
    m_bCapturing = false;
    m_bRubberBand = false;
    const QSize client = size();
    const int dx = mouse.x() - m_dragStart.x(), dy = mouse.y() - m_dragStart.y();
    // A shift of one unit still counts as a click: 1 is not moved, 2 is.
    const bool moved = std::abs(dx) > 1 || std::abs(dy) > 1;
    if (m_nToolMode != kSelect) {
        for (auto& f : m_frames)
            f->m_bSelected = false;
        // The smaller coordinates give the top left corner whichever way the drag went.
        const QPoint corner(std::min(m_dragStart.x(), mouse.x()), std::min(m_dragStart.y(), mouse.y()));
        const bool vertical = m_nToolMode == kAddMultiSizeV || m_nToolMode == kAddMultiCodeV;
        if (m_nToolMode == kAddMultiSizeH || m_nToolMode == kAddMultiSizeV) {
            AddMultiSizeWaku(vertical, corner.x(), corner.y(), true);
        } else {
            // A plain click makes a frame a quarter of the view's size, for example 228 wide in a
            // view of 912. After a drag each side is raised to kPreviewMinSize if shorter, so a
            // purely sideways drag still gives a usable height.
            const int w = moved ? std::max(std::abs(dx), kPreviewMinSize) : client.width() / 4;
            const int h = moved ? std::max(std::abs(dy), kPreviewMinSize) : client.height() / 4;
            AddMultiCodeWaku(vertical, corner.x(), corner.y(), w, h, CPreview1SizeMultiCodeWaku::kDefaultPointSize,
                             true);
        }
        // The tool is good for one frame. The mode must be reset before selectionChanged goes out,
        // because the window reads it then to mark the active tool.
        m_nToolMode = kSelect;
        unsetCursor();
        update();
        emit selectionChanged();
        return;
    }
    const std::vector<int> selected = SelectedIndexes();
    // A click ends here with the frames untouched; the repaint removes the band.
    if (selected.empty() || m_dragCursor == Qt::ArrowCursor || !moved) {
        update();
        return;
    }
    if (selected.size() > 1) {
        std::vector<QRect> rects;
        for (int i : selected)
            rects.push_back(m_frames[size_t(i)]->Rect());
        const QPoint offset = ClampGroupOffset(rects, dx, dy, client);
        for (int i : selected) {
            m_frames[size_t(i)]->m_x += offset.x();
            m_frames[size_t(i)]->m_y += offset.y();
        }
    } else {
        CGlyphPreviewWaku& f = *m_frames[size_t(selected.front())];
        if (m_dragCursor == Qt::SizeAllCursor) {
            const QPoint p = ClampMovedFrame(f.Rect(), dx, dy, client);
            f.m_x = p.x();
            f.m_y = p.y();
        } else if (m_nGrabbedHandle != 0) {
            f.SetRect(ResizeByHandle(f.Rect(), m_nGrabbedHandle, mouse, client));
        }
    }
    update();
}

// Opens the dialog for the selection that the first press of the double-click made; the hit test
// only confirms that a frame is there.
void CGlyphPreviewView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_nToolMode != kSelect || event->button() != Qt::LeftButton)
        return;
    int index = -1, handle = 0;
    HitTest(event->position().toPoint(), index, handle);
    if (index >= 0)
        EditWakuFormat();
}

void CGlyphPreviewView::contextMenuEvent(QContextMenuEvent* event)
{
    if (m_nToolMode != kSelect)
        return;
    QPoint at = event->pos();
    // A menu opened by key has no click to go by, so the selection stays as it is.
    if (event->reason() == QContextMenuEvent::Keyboard)
        at = m_lastMouse;
    else {
        int index = -1, handle = 0;
        HitTest(at, index, handle);
        // mousePressEvent ignores the right button, so the selection is adjusted here: empty space
        // clears it, an unselected frame becomes the only one selected, and a selected frame keeps
        // its group.
        if (index < 0) {
            DeselectAllWaku();
        } else if (!m_frames[size_t(index)]->m_bSelected) {
            for (auto& f : m_frames)
                f->m_bSelected = false;
            m_frames[size_t(index)]->m_bSelected = true;
            update();
            emit selectionChanged();
        }
    }
    if (m_contextMenu)
        m_contextMenu->popup(mapToGlobal(at));
}

void CGlyphPreviewView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Left: MoveSelected(-1, 0, event->modifiers()); return;
    case Qt::Key_Right: MoveSelected(1, 0, event->modifiers()); return;
    case Qt::Key_Up: MoveSelected(0, -1, event->modifiers()); return;
    case Qt::Key_Down: MoveSelected(0, 1, event->modifiers()); return;
    // Ignored keys travel on to the parent widget.
    default: event->ignore(); return;
    }
}

// Takes any drag that carries URLs; number and type of the files are checked on the drop, in
// OpenDropped.
void CGlyphPreviewView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CGlyphPreviewView::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        paths.append(url.toLocalFile());
    OpenDropped(paths);
    event->acceptProposedAction();
}

bool CGlyphPreviewView::OpenDropped(const QStringList& paths)
{
    // compare() returns 0 for equal text, so a non-zero result means another suffix. "a.PREV"
    // passes, while "a.prev.txt" has the suffix "txt" and is refused, as is a drop of several
    // files.
    if (paths.size() != 1 || QFileInfo(paths.front()).suffix().compare(QStringLiteral("prev"), Qt::CaseInsensitive))
        return false;
    return OpenPreviewFile(paths.front(), true);
}

// Returns true only when the frames have been replaced. The interactive flag silences just the
// messages about size and content; failures to open or read are reported in either case.
bool CGlyphPreviewView::OpenPreviewFile(const QString& path, bool interactive)
{
    QFile file(path);
    KvFileType found = KvFileType::missing;
    if (!OpenRegularFileForReading(file, &found)) {
        // errno is read straight after the failed open, since a call in between could change it.
        ReportFileOpenError(OpenRefusal(errno, found, path));
        return false;
    }
    // Checked before reading, so that an oversized file is never loaded into memory.
    if (file.size() > kMaxPreviewFileBytes) {
        if (interactive)
            CurrentHost().MessageBox(kPreviewBrokenText, KvHost::Buttons::Ok, KvHost::Icon::Warning);
        return false;
    }
    const QByteArray data = file.readAll();
    // readAll has no failure result of its own: it returns what it got, so the error state must be
    // asked before the data is used.
    if (file.error() != QFileDevice::NoError) {
        ReportFileReadError(FileException(FileException::hardIO, path));
        return false;
    }
    // Read aside: a file that fails leaves the frames the user has as they were.
    KvPreviewFrames read;
    const int result = LoadPreviewData(ByteSpan(data), read);
    if (result != kPreviewOk) {
        if (interactive)
            CurrentHost().MessageBox(PreviewResultMessage(result), KvHost::Buttons::Ok, KvHost::Icon::Warning);
        return false;
    }
    // Frames without a font of their own take the document's even if its face is empty, a case
    // that FollowActiveChar skips. That call then brings in the current character and repaints.
    const KvPreviewSource source = m_source ? m_source() : KvPreviewSource{};
    for (auto& f : read)
        if (!f->m_bOtherFont)
            ApplyDocumentFace(*f, source);
    m_frames = std::move(read);
    FollowActiveChar();
    emit selectionChanged();
    return true;
}

// The data is complete before the file is opened, and Commit runs only after the write has gone
// through. A FileException from any of the three steps is reported and gives false.
bool CGlyphPreviewView::SavePreviewFileTo(const QString& path)
{
    const QByteArray data = SavePreviewData(m_frames);
    try {
        SafeSaveFile out(path);
        out.Write(data.constData(), size_t(data.size()));
        out.Commit();
    } catch (const FileException& e) {
        ReportFileWriteError(e);
        return false;
    }
    return true;
}

void CGlyphPreviewView::OnOpenPreview()
{
    const QString path = KvFileDialog::OpenFileName(this, QString(), QString(), kPreviewFilter);
    if (!path.isEmpty())
        OpenPreviewFile(path, true);
}

void CGlyphPreviewView::OnSavePreviewAs()
{
    KvFileDialog dialog(this, QString(), QString(), kPreviewFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets this one, so "sample" is saved as "sample.prev".
    dialog.setDefaultSuffix(QStringLiteral("prev"));
    if (const QString path = dialog.Choose(); !path.isEmpty())
        SavePreviewFileTo(path);
}

void CGlyphPreviewView::OnSavePreviewAsDefault()
{
    // The folder may not exist on a first save, so it is created before the file.
    CreateFolderOfPath(DefaultFilePath());
    SavePreviewFileTo(DefaultFilePath());
}

// Chooses the dialog by the selection: none opens the window's settings, one opens the dialog for
// that kind of frame, several do nothing. Members are filled before InitControls and read back
// only after acceptance, so cancelling leaves the frame as it was.
void CGlyphPreviewView::EditWakuFormat()
{
    const std::vector<int> selected = SelectedIndexes();
    if (selected.size() > 1)
        return;
    // A runDialog callback, when set, takes the place of exec() and must return a dialog code in
    // the same way.
    const auto run = [this](QDialog& dialog) { return runDialog ? runDialog(dialog) : dialog.exec(); };
    if (selected.empty()) {
        if (editWindowSettings)
            editWindowSettings();
        return;
    }
    // A reference into m_frames that is held while the dialog runs, so the frame must not be
    // removed before this method returns.
    CGlyphPreviewWaku& frame = *m_frames[size_t(selected.front())];
    const KvPreviewSource source = m_source ? m_source() : KvPreviewSource{};
    const auto takeFace = [&](KvPreviewFaceDialog& dlg) {
        // Has to be read before m_bOtherFont is overwritten: only a frame that goes back from its
        // own font needs the document's face again.
        const bool wasOther = frame.m_bOtherFont;
        frame.m_bVertical = dlg.m_nDirection == 1;
        frame.m_bOtherFont = dlg.m_bOtherFont;
        if (dlg.m_bOtherFont) {
            frame.m_faceName = dlg.m_faceName;
            frame.m_charset = uint8_t(dlg.m_charset);
        } else if (wasOther) {
            ApplyDocumentFace(frame, source);
        }
    };
    const auto giveFace = [&](KvPreviewFaceDialog& dlg) {
        dlg.m_nDirection = frame.m_bVertical ? 1 : 0;
        dlg.m_bOtherFont = frame.m_bOtherFont;
        dlg.m_faceName = frame.m_faceName;
        dlg.m_charset = frame.m_charset;
    };
    if (auto* one = dynamic_cast<CPreview1CodeMultiSizeWaku*>(&frame)) {
        CGlyphPreview1CodeMultiSizeWakuPropertyDlg dlg(window());
        giveFace(dlg);
        dlg.m_sizes = one->m_sizes;
        dlg.m_bFixed = one->m_bFixed;
        dlg.m_code = one->m_code;
        dlg.m_selector = one->m_selector;
        dlg.m_reserved = one->m_reserved;
        dlg.InitControls();
        if (run(dlg) != QDialog::Accepted)
            return;
        takeFace(dlg);
        one->m_sizes = dlg.m_sizes;
        one->m_bFixed = dlg.m_bFixed;
        // A frame that follows the document keeps the character it has; the dialog's character
        // counts only when it is fixed.
        if (dlg.m_bFixed) {
            one->m_code = dlg.m_code;
            one->m_selector = dlg.m_selector;
            one->m_reserved = dlg.m_reserved;
        }
    } else if (auto* multi = dynamic_cast<CPreview1SizeMultiCodeWaku*>(&frame)) {
        CGlyphPreview1SizeMultiCodeWakuPropertyDlg dlg(window());
        giveFace(dlg);
        dlg.m_nPointSize = multi->m_pointSize;
        dlg.m_bFixed = multi->m_bFixed;
        dlg.m_chars = multi->m_chars;
        // Position 1 in the dialog stands for the head of the list, and the line after acceptance
        // converts it back the same way.
        dlg.m_nInsertPos = multi->m_bInsertAtHead ? 1 : 0;
        dlg.InitControls();
        if (run(dlg) != QDialog::Accepted)
            return;
        takeFace(dlg);
        multi->m_pointSize = uint16_t(dlg.m_nPointSize);
        multi->m_bFixed = dlg.m_bFixed;
        multi->m_chars = dlg.m_chars;
        multi->m_bInsertAtHead = dlg.m_nInsertPos == 1;
    }
    update();
}

// ---------------------------------------------------------------------------
// The window

CGlyphPreviewWnd::CGlyphPreviewWnd(std::function<KvPreviewSource()> source, const QString& fontName,
                                   QWidget* parent)
    : QMainWindow(parent, Qt::Window)
{
    setObjectName(QStringLiteral("GlyphPreviewWnd"));
    setWindowTitle(QStringLiteral("プレビュー - ") + fontName);
    m_bTopMost = ReadPreviewFlag(QStringLiteral("bTopMost"));
    m_bHidesOnDeactivate = ReadPreviewFlag(QStringLiteral("bHidesOnDeactivate"));

    m_view = new CGlyphPreviewView(std::move(source), this);
    setCentralWidget(m_view);
    m_toolBar = new QToolBar(QStringLiteral("プレビュー"), this);
    m_toolBar->setObjectName(QStringLiteral("342"));
    m_toolBar->setMovable(false);
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    // A local copy of the pointer for the handlers. Both the view and the actions are children of
    // the window, so they share its lifetime.
    CGlyphPreviewView* view = m_view;
    m_saveMenu = new QMenu(QStringLiteral("保存のポップアップメニュー"), this);
    m_saveMenu->setObjectName(QStringLiteral("386"));
    const auto tool = [this, view](int mode) {
        return [this, view, mode] {
            view->SetToolMode(mode);
            UpdateCommands();
        };
    };
    QAction* save = AddCommand(kSaveMenu, QStringLiteral("保存"), [this] {
        // The view's geometry is in window coordinates, hence the window's mapToGlobal: the menu
        // opens at the view's top left corner.
        m_saveMenu->popup(mapToGlobal(m_view->geometry().topLeft()));
    });
    QAction* open = AddCommand(kOpen, QStringLiteral("開く"), [view] { view->OnOpenPreview(); });
    // Here and below, the first argument is a command id, while the value given to tool() is one
    // of the view's modes. Several of the two share a name, so the class prefix must stay.
    QAction* select = AddCommand(kSelectTool, QStringLiteral("選択"), tool(CGlyphPreviewView::kSelect));
    QAction* addH1 = AddCommand(kAddMultiSizeH, QStringLiteral("横書複数サイズ文字枠の追加"),
                                tool(CGlyphPreviewView::kAddMultiSizeH));
    QAction* addV1 = AddCommand(kAddMultiSizeV, QStringLiteral("縦書複数サイズ文字枠の追加"),
                                tool(CGlyphPreviewView::kAddMultiSizeV));
    QAction* addH2 = AddCommand(kAddMultiCodeH, QStringLiteral("横書複数文字枠の追加"),
                                tool(CGlyphPreviewView::kAddMultiCodeH));
    QAction* addV2 = AddCommand(kAddMultiCodeV, QStringLiteral("縦書複数文字枠の追加"),
                                tool(CGlyphPreviewView::kAddMultiCodeV));
    QAction* del = AddCommand(kDelete, QStringLiteral("削除(&D)"), [view] { view->DeleteSelectedWaku(); });
    QAction* format = AddCommand(kFormat, QStringLiteral("書式設定(&S)..."), [view] { view->EditWakuFormat(); });
    QAction* helpAction = AddCommand(kHelp, QStringLiteral("ヘルプ"), [this] {
        // Tested at the time of the click, so the callback can be set after construction or not at
        // all.
        if (help)
            help(kHelpContext);
    });
    // The buttons carry short labels, so that all of them fit the window's default
    // width; the tips name each command in full.
    const std::pair<QAction*, const char*> labels[] = {
        {addH1, "横 複数サイズ"}, {addV1, "縦 複数サイズ"}, {addH2, "横 複数文字"}, {addV2, "縦 複数文字"},
        {del, "削除"},           {format, "設定"}};
    for (const auto& [a, label] : labels)
        a->setIconText(QString::fromUtf8(label));
    del->setToolTip(QStringLiteral("削除"));
    format->setToolTip(QStringLiteral("設定"));
    // setChecked has no effect on an action that is not checkable. Clicking the active tool would
    // uncheck it, but the UpdateCommands that follows each command marks it again.
    for (QAction* a : {select, addH1, addV1, addH2, addV2})
        a->setCheckable(true);
    for (QAction* a : {save, open})
        m_toolBar->addAction(a);
    m_toolBar->addSeparator();
    for (QAction* a : {select, addH1, addV1, addH2, addV2})
        m_toolBar->addAction(a);
    m_toolBar->addSeparator();
    m_toolBar->addAction(del);
    m_toolBar->addSeparator();
    m_toolBar->addAction(format);
    m_toolBar->addSeparator();
    m_toolBar->addAction(helpAction);

    m_saveMenu->addAction(AddCommand(kSaveAsDefault, QStringLiteral("初期値として保存"),
                                     [view] { view->OnSavePreviewAsDefault(); }));
    m_saveMenu->addAction(AddCommand(kSaveAs, QStringLiteral("名前を付けて保存..."), [view] { view->OnSavePreviewAs(); }));

    auto* context = new QMenu(QStringLiteral("プレビューのポップアップメニュー"), this);
    context->setObjectName(QStringLiteral("387"));
    QAction* cut = AddCommand(kCut, QStringLiteral("切り取り(&T)"), [view] { view->CutWaku(); });
    QAction* copy = AddCommand(kCopy, QStringLiteral("コピー(&C)"), [view] { view->CopyWaku(); });
    QAction* paste = AddCommand(kPaste, QStringLiteral("貼り付け(&P)"), [view] { view->PasteWaku(); });
    QAction* all = AddCommand(kSelectAll, QStringLiteral("すべて選択(&L)"), [view] { view->SelectAllWaku(); });
    QAction* none = AddCommand(kDeselectAll, QStringLiteral("選択解除(&N)"), [view] { view->DeselectAllWaku(); });
    QAction* clear = AddCommand(kClearChars, QStringLiteral("すべての文字を削除(&F)"),
                                [view] { view->ClearSelectedWakuChars(); });
    // The delete action here is the one on the toolbar, as is the format action below, so enabling
    // it once covers both places.
    for (QAction* a : {cut, copy, paste, del, all, none, clear})
        context->addAction(a);
    context->addSeparator();
    context->addAction(format);
    m_view->SetContextMenu(context);
    // Accelerators 405.
    cut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    copy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    paste->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));
    del->setShortcut(QKeySequence(Qt::Key_Delete));
    all->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    none->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));

    // The options belong to the window, so the view calls back for them when it is asked for a
    // format with nothing selected.
    m_view->editWindowSettings = [this] { EditWindowSettings(); };
    connect(m_view, &CGlyphPreviewView::selectionChanged, this, &CGlyphPreviewWnd::UpdateCommands);
    // Other programs can change the clipboard without a selectionChanged, so the paste command is
    // brought up to date just before the menu shows.
    connect(context, &QMenu::aboutToShow, this, &CGlyphPreviewWnd::UpdateCommands);

    move(CScreenDpi::ScaleX(20), CScreenDpi::ScaleY(20));
    resize(CScreenDpi::ScaleX(912), CScreenDpi::ScaleY(784));
    // The view has its size before the default frames are placed and pasted
    // frames are limited to it.
    m_view->resize(CScreenDpi::ScaleX(912), CScreenDpi::ScaleY(784) - m_toolBar->sizeHint().height());
    m_view->Initialise();
    // Must follow the reading of m_bTopMost above. The window is not visible yet, so this sets the
    // flag without showing it.
    ApplyTopMost();
    UpdateCommands();
}

CGlyphPreviewWnd::~CGlyphPreviewWnd() = default;

// Creates an action owned by the window, whose handler always runs under a guard and is followed
// by UpdateCommands.
QAction* CGlyphPreviewWnd::AddCommand(int id, const QString& text, std::function<void()> handler)
{
    auto* a = new QAction(text, this);
    // The id as text is the key by which Action finds this command, so each id may be used only
    // once.
    a->setObjectName(QString::number(id));
    a->setShortcutContext(Qt::WindowShortcut);
    connect(a, &QAction::triggered, this, [this, handler = std::move(handler)] {
        // Commands come from the event loop: nothing they throw may pass it.
        try {
            handler();
        } catch (const std::exception& e) {
            CurrentHost().MessageBox(QString::fromUtf8(e.what()), KvHost::Buttons::Ok, KvHost::Icon::Error);
        }
        // Also reached after a failed handler, which may have changed the frames before it threw.
        UpdateCommands();
    });
    // A shortcut works only if its action belongs to a widget; adding it to the window makes it
    // work without the menu being open.
    addAction(a);
    return a;
}

// Returns null for an unknown id, which callers check. The toolbar and menus have numeric names
// too, but the QAction type keeps them out of the search.
QAction* CGlyphPreviewWnd::Action(int id) const
{
    return findChild<QAction*>(QString::number(id));
}

void CGlyphPreviewWnd::UpdateCommands()
{
    const int mode = m_view->ToolMode();
    const int count = m_view->SelectedCount();
    // The place in this array is compared with the view's tool mode, so the order must match the
    // mode values 0 to 4.
    const int modes[] = {kSelectTool, kAddMultiSizeH, kAddMultiSizeV, kAddMultiCodeH, kAddMultiCodeV};
    for (int i = 0; i < 5; ++i)
        if (QAction* a = Action(modes[i]))
            a->setChecked(mode == i);
    const auto enable = [this](int id, bool on) {
        if (QAction* a = Action(id))
            a->setEnabled(on);
    };
    enable(kDelete, count > 0);
    enable(kCut, count > 0);
    enable(kCopy, count > 0);
    enable(kDeselectAll, count > 0);
    enable(kSelectAll, !m_view->Frames().empty());
    // Stays enabled with no selection, since it then opens the window settings; only several
    // frames rule it out.
    enable(kFormat, count <= 1);
    enable(kClearChars, m_view->SelectedHasMultiCode());
    enable(kPaste, m_view->CanPaste());
}

void CGlyphPreviewWnd::ApplyTopMost()
{
    // Changing a window flag hides a visible window in Qt, so the state is noted first and the
    // window shown again afterwards.
    const bool visible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, m_bTopMost);
    if (visible)
        show();
}

void CGlyphPreviewWnd::EditWindowSettings()
{
    // Owned by the window, so that it stays above it, also when the window is kept on top.
    CPreviewSetupDlg dlg(this);
    dlg.m_bTopMost = m_bTopMost;
    dlg.m_bHidesOnDeactivate = m_bHidesOnDeactivate;
    dlg.InitControls();
    const int answer = m_view->runDialog ? m_view->runDialog(dlg) : dlg.exec();
    if (answer != QDialog::Accepted)
        return;
    m_bTopMost = dlg.m_bTopMost;
    m_bHidesOnDeactivate = dlg.m_bHidesOnDeactivate;
    // Written as 1 or 0, the form ReadPreviewFlag expects. The second option needs nothing
    // applied, because OnApplicationActive tests it on each call.
    RegWriteDWORD(kSectionPreviewWnd, QStringLiteral("bTopMost"), m_bTopMost ? 1 : 0);
    RegWriteDWORD(kSectionPreviewWnd, QStringLiteral("bHidesOnDeactivate"), m_bHidesOnDeactivate ? 1 : 0);
    ApplyTopMost();
}

void CGlyphPreviewWnd::ShowWithSavedPlacement()
{
    QString text;
    std::optional<KvWindowPlacement> placement;
    // Without stored text, or if parsing gives no placement, the window is shown with the geometry
    // from the constructor.
    if (RegReadString(kSectionPreviewPlacement, QStringLiteral("WindowPos"), text))
        placement = KvWindowPlacement::Parse(text);
    // The store is a text file: a rectangle that is empty or not on any screen is not used.
    if (placement && placement->NormalRect().isValid()) {
        QRect r = placement->NormalRect();
        bool onScreen = false;
        for (const QScreen* screen : QGuiApplication::screens())
            onScreen = onScreen || screen->virtualGeometry().intersects(r);
        if (onScreen) {
            // Only the size is cut, not the position: a stored 4000 by 3000 on a 1920 by 1080
            // desktop becomes 1920 by 1080.
            if (const QScreen* screen = QGuiApplication::primaryScreen())
                r.setSize(r.size().boundedTo(screen->virtualGeometry().size()));
            setGeometry(r);
        }
    }
    // The normal rectangle was set first, so a maximised window has a size to return to. The state
    // is used even if the rectangle was rejected.
    if (placement && placement->showCmd == KvWindowPlacement::kShowMaximized)
        showMaximized();
    else
        show();
}

// Hides the window while the application is inactive and brings it back later.
// m_bHiddenWhileInactive marks a window hidden here, so one that was closed or never shown does
// not appear on activation.
void CGlyphPreviewWnd::OnApplicationActive(bool active)
{
    if (!m_bHidesOnDeactivate)
        return;
    if (!active && isVisible()) {
        m_bHiddenWhileInactive = true;
        hide();
    } else if (active && m_bHiddenWhileInactive) {
        m_bHiddenWhileInactive = false;
        // The attribute reaches the window system only when the native window is
        // made; this one already exists, so its window is told for this show alone
        // (else the window manager focuses it as a newly mapped window).
        setAttribute(Qt::WA_ShowWithoutActivating, true);
        QWindow* handle = windowHandle();
        if (handle)
            handle->setProperty("_q_showWithoutActivating", true);
        show();
        // An invalid QVariant removes the dynamic property, so later shows activate the window as
        // usual.
        if (handle)
            handle->setProperty("_q_showWithoutActivating", QVariant());
        setAttribute(Qt::WA_ShowWithoutActivating, false);
    }
}

void CGlyphPreviewWnd::closeEvent(QCloseEvent* event)
{
    // Storing the position must not stop the window from closing, so an exception is dropped and
    // the close goes on.
    try {
        KvWindowPlacement placement;
        placement.flags = isMaximized() ? KvWindowPlacement::kRestoreToMaximized : 0u;
        placement.showCmd = isMaximized() ? KvWindowPlacement::kShowMaximized : KvWindowPlacement::kShowNormal;
        // While maximised, geometry() is the maximised rectangle; normalGeometry() gives the one
        // to restore to.
        placement.SetNormalRect(isMaximized() ? normalGeometry() : geometry());
        RegWriteString(kSectionPreviewPlacement, QStringLiteral("WindowPos"), placement.Format());
    } catch (const std::exception&) {
    }
    event->accept();
    // Sent while the close event is still being handled, so a receiver that disposes of the window
    // should use deleteLater.
    emit closed();
}
