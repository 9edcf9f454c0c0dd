/*
 * Keeps the editor's undo pictures, its zoom arithmetic and the model that routes mouse gestures
 * to the tools. A press goes to the current tool, and a tool that accepts it holds the capture
 * until the release. The tools work back through the context interface the model implements,
 * sharing its picture, preview and selection. A floating selection stays outside the picture until
 * PasteFloatingSelection stamps it in, but the undo pictures pushed for pastes and moves already
 * include it.
 */
#include "bitmap/bitmapeditmodel.h"

#include "bitmap/bitmapcurvetool.h"
#include "bitmap/bitmappolygontool.h"

#include <algorithm>

// --- Undo pictures ------------------------------------------------------------

void KvBitmapUndoList::Push(const CDib& picture)
{
    // Cuts off the redo entries: with 5 pictures and index 2, three stay, the copy becomes the
    // fourth and the index 3. On an empty list the index is -1, so this resizes to 0.
    m_pictures.resize(size_t(m_index + 1));
    m_pictures.push_back(picture);
    if (int(m_pictures.size()) > kMaxPictures)
        m_pictures.erase(m_pictures.begin());
    m_index = int(m_pictures.size()) - 1;
}

void KvBitmapUndoList::ReplaceLast(const CDib& picture)
{
    if (!m_pictures.empty())
        m_pictures.back() = picture;
}

void KvBitmapUndoList::Reset(const CDib& picture)
{
    m_pictures.clear();
    m_pictures.push_back(picture);
    m_index = 0;
}

bool KvBitmapUndoList::Undo(CDib& picture)
{
    // Each entry is the picture after a step, so undoing loads the entry before the current one;
    // entry 0 is the starting state and has none.
    if (!CanUndo())
        return false;
    --m_index;
    picture = m_pictures[size_t(m_index)];
    return true;
}

bool KvBitmapUndoList::Redo(CDib& picture)
{
    if (!CanRedo())
        return false;
    ++m_index;
    picture = m_pictures[size_t(m_index)];
    return true;
}

// --- Zoom ---------------------------------------------------------------------

namespace KvBitmapZoom {

int Next(int zoom)
{
    // Relies on kLevels ascending. A zoom between levels works too: 120 goes to 200. Nothing is
    // larger than 400, so that wraps to 25.
    for (int level : kLevels)
        if (level > zoom)
            return level;
    return kLevels.front();
}

int Previous(int zoom)
{
    for (auto it = kLevels.rbegin(); it != kLevels.rend(); ++it)
        if (*it < zoom)
            return *it;
    return kLevels.back();
}

int FromComboIndex(int index, int current)
{
    if (index < 0 || index >= kComboCount)
        return current;
    // The box runs opposite to kLevels: index 0 gives element 6, which is 400, and index 3 gives
    // element 3, which is 100.
    return kLevels[size_t(kComboCount - 1 - index)];
}

int ComboIndex(int zoom)
{
    for (int i = 0; i < kComboCount; ++i)
        if (kLevels[size_t(i)] == zoom)
            return kComboCount - 1 - i;
    return -1;
}

int ClampScroll(int wanted, int client, int total)
{
    // The limit at 0 has to come last. With total 1000 and client 400, a wanted 700 becomes 600;
    // with total 300 and client 500, a wanted 50 becomes -200 and then 0, so a canvas smaller than
    // the client does not scroll.
    if (total < wanted + client)
        wanted = total - client;
    return std::max(0, wanted);
}

int ScrollKeepingCentre(int centreUnzoomed, int newZoom, int client, int total)
{
    // A centre of 300 at 200 % lies at 600 on the canvas; a client of 400 then scrolls to 400, if
    // the canvas is long enough.
    return ClampScroll(newZoom * centreUnzoomed / 100 - client / 2, client, total);
}

int ScrollToPoint(int scroll, int device, int oldZoom, int newZoom, int client, int total)
{
    // The product is taken in 64 bits because a canvas position times a zoom can pass the int
    // range. Scroll 100 and device 50, going from 100 % to 200 %, give 300 less half the client.
    return ClampScroll(int(int64_t(scroll + device) * newZoom / oldZoom) - client / 2, client, total);
}

}   // namespace KvBitmapZoom


// --- The editor ----------------------------------------------------------------

KvBitmapEditModel::KvBitmapEditModel(KvBitmapPictures& pictures)
    : m_pictures(pictures), m_tools(BitmapToolTable(), static_cast<KvBitmapToolContext&>(*this))
{
    // m_tools is the last member declared, so the settings and selection that tools reach through
    // the context are already constructed.
    m_tools.Choose(KvBmpTool::Pen);
}

KvBitmapEditModel::~KvBitmapEditModel() = default;

void KvBitmapEditModel::SetTool(KvBmpTool tool)
{
    // Comes before the switch, so that no half-drawn shape or floating selection is carried over
    // to the new tool.
    CommitPendingEdits();
    m_tools.Choose(tool);
}

bool KvBitmapEditModel::InsideImage(QPoint p) const
{
    return p.x() >= 0 && p.y() >= 0 && p.x() < m_pictures.image.Width() && p.y() < m_pictures.image.AbsHeight();
}

bool KvBitmapEditModel::OverFloatingSelection(QPoint logical) const
{
    if (!m_selection.floating || !m_tools.Current().MovesFloatingSelection())
        return false;
    const QRect& r = m_selection.rect;
    // The far edges are the start of the next pixel less one, so the whole of the last zoomed
    // pixel counts: at 200 %, pixels 3 to 5 cover units 6 to 11.
    const QRect logicalRect(QPoint(ToLogical(r.left()), ToLogical(r.top())),
                            QPoint(ToLogical(r.right() + 1) - 1, ToLogical(r.bottom() + 1) - 1));
    return logicalRect.contains(logical);
}

CDib& KvBitmapEditModel::BeginPreview()
{
    // Starts from the picture every time, which wipes the previous trial shape. DisplayImage
    // returns this copy until EndPreview.
    m_preview = m_pictures.image;
    m_previewShown = true;
    return m_preview;
}

void KvBitmapEditModel::ZoomAt(QPoint logical, bool previous)
{
    if (m_zoomRequest)
        m_zoomRequest(logical, previous);
}

bool KvBitmapEditModel::Press(QPoint logical, KvBmpMouse mouse)
{
    if (m_locked || m_tools.HasCapture() || m_pictures.image.IsEmpty())
        return false;
    // False does not mean that nothing happened: a tool may finish its work in the press and
    // simply need no capture.
    if (!m_tools.Current().Press(EventAt(logical, mouse)))
        return false;
    m_tools.TakeCapture();
    return true;
}

void KvBitmapEditModel::Drag(QPoint logical, KvBmpMouse mouse)
{
    if (KvBitmapTool* tool = m_tools.CaptureTool())
        tool->Drag(EventAt(logical, mouse));
}

void KvBitmapEditModel::Release(QPoint logical, KvBmpMouse mouse)
{
    // The capturing tool is looked up before the capture is given up, and gets the release even if
    // it is no longer the current tool.
    KvBitmapTool* tool = m_tools.CaptureTool();
    if (!tool)
        return;
    m_tools.ReleaseCapture();
    tool->Release(EventAt(logical, mouse));
}

bool KvBitmapEditModel::DoubleClick(QPoint logical, KvBmpMouse mouse)
{
    KvBitmapTool& tool = m_tools.Current();
    if (!tool.TakesDoubleClick())
        return false;
    // A locked editor still reports the double click as taken, so the caller does not treat it as
    // another press.
    if (!m_locked)
        tool.DoubleClick(EventAt(logical, mouse));
    return true;
}

int KvBitmapEditModel::CurvePhase() const
{
    // The cast is unchecked: the tool table must hold a KvBitmapCurveTool under this id. The two
    // polygon getters below depend on their entry in the same way.
    return static_cast<const KvBitmapCurveTool*>(m_tools.Find(KvBmpTool::Curve))->Phase();
}

const std::vector<QPoint>& KvBitmapEditModel::PolygonVertices() const
{
    return static_cast<const KvBitmapPolygonTool*>(m_tools.Find(KvBmpTool::Polygon))->Vertices();
}

bool KvBitmapEditModel::PolygonIdle() const
{
    return static_cast<const KvBitmapPolygonTool*>(m_tools.Find(KvBmpTool::Polygon))->Idle();
}

bool KvBitmapEditModel::PasteFloatingSelection(CDib& target) const
{
    const CDib& selection = m_pictures.selection;
    if (!m_selection.floating || selection.IsEmpty() || target.IsEmpty() || selection.BitCount() != 1 || target.BitCount() != 1)
        return false;
    // Each picture has its own answer to which bit value is dark, so black and white are copied by
    // meaning rather than by raw bits.
    const bool selZeroDark = selection.IsZeroDark(), targetZeroDark = target.IsZeroDark();
    // The mask counts only when its size matches the selection picture, since both are read with
    // the same j and i.
    const bool useMask = m_selection.lasso && m_selection.lassoMask.Width() == selection.Width()
                         && m_selection.lassoMask.AbsHeight() == selection.AbsHeight();
    const bool maskZeroDark = useMask && m_selection.lassoMask.IsZeroDark();
    for (int i = 0; i < selection.AbsHeight(); ++i) {
        const int y = m_selection.rect.top() + i;
        // A selection may hang over the picture's edge, and its outside part is skipped: with top
        // -2, rows 0 and 1 are dropped and row 2 lands on y 0.
        if (y < 0 || y >= target.AbsHeight())
            continue;
        for (int j = 0; j < selection.Width(); ++j) {
            const int x = m_selection.rect.left() + j;
            if (x < 0 || x >= target.Width())
                continue;
            // Black pixels are put down in every mode. White ones cover the picture only when the
            // background is opaque and, for a lasso, only inside the mask; a lasso without a
            // matching mask pastes its black pixels alone.
            if (selection.IsBlack(j, i, selZeroDark))
                target.SetBlack(x, y, targetZeroDark);
            else if (!m_settings.transparent && (!m_selection.lasso || (useMask && m_selection.lassoMask.IsBlack(j, i, maskZeroDark))))
                target.SetWhite(x, y, targetZeroDark);
        }
    }
    return true;
}

void KvBitmapEditModel::CommitPendingEdits()
{
    m_tools.ForEach([](KvBitmapTool& tool) { tool.CommitPending(); });
    // Only the text tool shows a text box, and it has just put the box's text down.
    m_selection.textBox = false;
    // No undo picture is pushed here, because a move or a paste has already stored one with the
    // selection in place.
    if (m_selection.floating)
        PasteFloatingSelection(m_pictures.image);
    m_selection.floating = false;
}

void KvBitmapEditModel::FinishEditsAndSelectRect()
{
    // Has to be cleared before CommitPendingEdits, which would paste a selection that still
    // floats.
    m_selection.floating = false;   // dropped, not pasted
    CommitPendingEdits();
    m_tools.Choose(KvBmpTool::RectSelect);
}

void KvBitmapEditModel::SelectAll()
{
    CDib& image = m_pictures.image;
    if (image.IsEmpty())
        return;
    m_selection.floating = true;
    // Nothing is pushed to undo while lifting; this flag makes the end of the first move push the
    // step.
    m_selection.firstMove = true;
    m_selection.lasso = false;
    m_selection.rect = QRect(0, 0, image.Width(), image.AbsHeight());
    // Copied before the picture is cleared, as this is then the only place that holds the pixels.
    m_pictures.selection = image;
    image.Clear();
}

void KvBitmapEditModel::FloatPastedSelection()
{
    CDib& image = m_pictures.image;
    const CDib& selection = m_pictures.selection;
    if (selection.IsEmpty() || image.IsEmpty())
        return;
    // The canvas grows only in the direction that is too small: a 120 x 50 selection on a 100 x 80
    // picture makes it 120 x 80.
    if (selection.Width() > image.Width() || selection.AbsHeight() > image.AbsHeight())
        image.ResizeCanvas(std::max(image.Width(), selection.Width()),
                           std::max(image.AbsHeight(), selection.AbsHeight()));
    // Rows count upward, so the upper left corner needs the highest start row: 80 - 50 = 30 in
    // that case.
    const int top = std::max(0, image.AbsHeight() - selection.AbsHeight());
    m_selection.rect = QRect(0, top, selection.Width(), selection.AbsHeight());
    m_selection.floating = true;
    m_selection.firstMove = true;
    m_selection.lasso = false;
    // The undo list gets a copy with the selection stamped in, while the picture itself stays
    // without it, so moving the selection leaves no trace behind.
    CDib withSelection = image;
    PasteFloatingSelection(withSelection);
    m_pictures.undo.Push(withSelection);
}

QRect KvBitmapEditModel::TextBoxRect(QPoint pressLogical, QPoint releaseLogical, int lineHeight) const
{
    const CDib& image = m_pictures.image;
    // Needs a picture that is not empty, because std::clamp requires its low bound not to exceed
    // the high one; Press refuses empty pictures. A click at (10, 20) with line height 16 first
    // grows to right 26 and bottom 36; on a 20 x 30 picture these end as 19 and 29.
    QRect r = QRect(ToImage(pressLogical), ToImage(releaseLogical)).normalized();
    int left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
    // Rows count upward from the picture's bottom line: a box lower than a line grows
    // upward from its lower edge (where a click lands), up to the picture's top line.
    if (bottom - top < lineHeight)
        bottom = std::min(image.AbsHeight() - 1, top + lineHeight);
    if (right - left < lineHeight)
        right = left + lineHeight;
    // The text is copied into the picture over this rectangle: every edge stays on
    // the picture, so no row or column beyond it is ever written.
    left = std::clamp(left, 0, image.Width() - 1);
    right = std::clamp(right, left, image.Width() - 1);
    top = std::clamp(top, 0, image.AbsHeight() - 1);
    bottom = std::clamp(bottom, top, image.AbsHeight() - 1);
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

void KvBitmapEditModel::CommitTextBox()
{
    if (!m_selection.textBox)
        return;
    // Cleared first, so the box is committed once, even when no renderer is set or the renderer
    // returns false and no undo step follows.
    m_selection.textBox = false;
    if (!m_textRenderer)
        return;
    if (m_textRenderer(m_pictures.image, m_selection.rect, m_settings.transparent))
        PushUndo();
}
