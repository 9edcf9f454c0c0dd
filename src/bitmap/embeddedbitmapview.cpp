/*
 * Shows and edits the embedded bitmaps of one glyph through a zoomed pixel grid, a scrolling list
 * of strikes and a width dialog. Both views work on a KvEmbeddedBitmapEditor and have the host
 * refresh it before they paint. The grid turns a press into a gesture, either a drag of the width
 * line or a tool's capture, and tells the host when bitmaps change. The list commits the selection
 * before it switches strike, then emits StrikeChanged. The context menu runs and enables its items
 * through the handlers bound in the grid's constructor.
 */
#include "bitmap/embeddedbitmapview.h"

#include "bitmap/bmpdialogs.h"
#include "document/kanveldoc.h"
#include "fontfile/ebdttable.h"
#include "framework/commandids.h"
#include "framework/dialogbuttons.h"
#include "framework/floatspinbutton.h"
#include "platform/host.h"
#include "platform/screenmetrics.h"
#include "platform/settingsstore.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kSectionSettingsName = QStringLiteral("Settings");
const QString kPercentValue = QStringLiteral("BmpFromOutline_Percent");
const QString kOpaqueValue = QStringLiteral("EmbBmpTransformBackNoClear");

uint32_t ReadSettingValue(const QString& name, uint32_t fallback)
{
    uint32_t value = fallback;
    if (!RegReadDWORD(kSectionSettingsName, name, value))
        return fallback;
    return value;
}

// Scales a length given at 96 dots per inch to the screen.
int AtScreenDpi(int length)
{
    const int dpi = ScreenDpiY();
    // A dpi of zero or less leaves the length as it is; at 144 dpi a length of 10 becomes 15.
    return dpi > 0 ? length * dpi / 96 : length;
}

// The outline in font units as a path in the grid: the font's origin at (originX,
// originY), scale screen pixels to a unit.
QPainterPath OutlinePath(const std::vector<CGlyphPoint>& points, double scale, double originX, double originY)
{
    QPainterPath path;
    // Written as a negation so that a NaN scale is refused along with zero and negative ones.
    if (!(scale > 0) || points.empty())
        return path;
    // Font y grows upward and screen y downward, so y is subtracted: with scale 2 and originY 100,
    // a point at y 30 lands at 40.
    auto map = [&](double x, double y) { return QPointF(originX + x * scale, originY - y * scale); };
    size_t start = 0;
    while (start < points.size()) {
        size_t end = start;
        while (end < points.size() && !points[end].IsContourEnd())
            ++end;
        // If the last contour carries no end mark, it is taken to end at the final point, which
        // keeps the index inside the vector.
        if (end >= points.size())
            end = points.size() - 1;
        const size_t n = end - start + 1;
        // The index wraps round the contour, so the loop below may ask for points past its end and
        // get those at its start.
        auto at = [&](size_t i) -> const CGlyphPoint& { return points[start + (i % n)]; };
        // Start on an on-curve point, or at the middle of two off-curve points.
        size_t first = 0;
        while (first < n && !at(first).IsOnCurve())
            ++first;
        QPointF startPoint;
        if (first == n) {
            first = 0;
            startPoint = map((at(0).x + at(n - 1).x) / 2.0, (at(0).y + at(n - 1).y) / 2.0);
        } else {
            startPoint = map(at(first).x, at(first).y);
        }
        path.moveTo(startPoint);
        // With an on-curve start, k runs up to n so that the last segment leads back to it: for a
        // triangle starting at point 0, the steps 1, 2, 3 visit points 1, 2 and 0.
        for (size_t k = 1; k <= n; ++k) {
            const CGlyphPoint& p = at(first + k);
            if (p.IsOnCurve()) {
                path.lineTo(map(p.x, p.y));
                continue;
            }
            // Two off-curve points in a row imply an on-curve point halfway between them: controls
            // at x 100 and x 300 end the first curve at x 200.
            const CGlyphPoint& next = at(first + k + 1);
            const QPointF control = map(p.x, p.y);
            const QPointF endPoint = next.IsOnCurve() ? map(next.x, next.y)
                                                      : map((p.x + next.x) / 2.0, (p.y + next.y) / 2.0);
            path.quadTo(control, endPoint);
            // An on-curve end point has been reached by this curve and is stepped over; an
            // off-curve one stays for the next pass, where it is the control point.
            if (next.IsOnCurve())
                ++k;
        }
        path.closeSubpath();
        start = end + 1;
    }
    return path;
}

} // namespace

// ---------------------------------------------------------------------------
// Pixel editor

CEmbeddedBitmapEditView::CEmbeddedBitmapEditView(KvEmbeddedBitmapEditor& editor, KvEmbeddedBitmapViewHost& host,
                                                 QWidget* parent)
    : QWidget(parent), m_editor(editor), m_host(host),
      m_tools(EmbeddedBitmapToolTable(), static_cast<KvEmbeddedBitmapToolContext&>(*this))
{
    setObjectName(QStringLiteral("EmbeddedBitmapEditView"));
    // paintEvent covers the whole widget with its own buffer, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    // Moves with no button held must arrive too, since the cursor is chosen on them.
    setMouseTracking(true);
    m_nOriginX = AtScreenDpi(10);
    m_nOriginY = AtScreenDpi(10);
    // Shift, Ctrl and Alt must all be down while the view is built; Draw then prints the glyph's
    // metrics under the grid.
    m_bDebugLine = QGuiApplication::queryKeyboardModifiers().testFlags(Qt::ShiftModifier | Qt::ControlModifier
                                                                      | Qt::AltModifier);
    // Clamped while still unsigned, so that a huge stored value becomes 9 and not a negative int.
    // With nothing stored the value is 3.
    m_nPercent = int(std::clamp<uint32_t>(ReadSettingValue(kPercentValue, 3), 1, 9));
    m_editor.SetOpaqueBackground(ReadSettingValue(kOpaqueValue, 0) != 0);
    m_host.RefreshCharacter(m_editor);
    BindCommands();
}

CEmbeddedBitmapEditView::~CEmbeddedBitmapEditView() = default;

void CEmbeddedBitmapEditView::BindCommands()
{
    using namespace kvcmd;
    // Wraps a command so that a std::exception ends in a message box and does not escape into Qt's
    // event handling. The view repaints in both cases, as the command may have changed something
    // before it threw. The closure holds its own copy of f, because it is called long after this
    // function has returned.
    auto guarded = [this](std::function<void()> f) {
        return [this, f] {
            try {
                f();
            } catch (const std::exception&) {
                CurrentHost().MessageBox(QStringLiteral("ｼｽﾃﾑﾘｿｰｽが不足しています。\n他のｳｨﾝﾄﾞｳを閉じてから実行してください。"),
                                         KvHost::Buttons::Ok, KvHost::Icon::Error);
            }
            update();
        };
    };
    auto whileSelected = [this](KvCmdUI& ui) { ui.Enable(!m_editor.IsSelectionEmpty()); };
    On(kEditUndo, guarded([this] {
           m_editor.Undo();
           m_host.BitmapsChanged();
       }),
       [this](KvCmdUI& ui) { ui.Enable(m_editor.CanUndo()); });
    On(kEditRedo, guarded([this] {
           m_editor.Redo();
           m_host.BitmapsChanged();
       }),
       [this](KvCmdUI& ui) { ui.Enable(m_editor.CanRedo()); });
    On(kEditCopy, guarded([this] {
           const QImage image = SelectionImage();
           if (!image.isNull())
               QApplication::clipboard()->setImage(image);
       }),
       whileSelected);
    On(kEditCut, guarded([this] {
           // The image is read before Cut runs, while the selection is still in place.
           const QImage image = SelectionImage();
           if (!image.isNull())
               QApplication::clipboard()->setImage(image);
           m_editor.Cut();
           Changed();
       }),
       whileSelected);
    On(kEditDelete, guarded([this] {
           m_editor.Clear();
           Changed();
       }),
       whileSelected);
    On(kEditPaste, guarded([this] {
           const QMimeData* data = QApplication::clipboard()->mimeData();
           if (data && data->hasImage())
               PasteImage(qvariant_cast<QImage>(data->imageData()));
       }),
       [this](KvCmdUI& ui) {
           // The clipboard is looked at anew on each query, so the command's state follows what
           // other programs put there. mimeData may be null, hence the test before hasImage.
           const QMimeData* data = QApplication::clipboard()->mimeData();
           ui.Enable(m_editor.Unavailable().isEmpty() && data && data->hasImage());
       });
    On(kEditSelectAll, guarded([this] { m_editor.SelectAll(); }),
       [this](KvCmdUI& ui) { ui.Enable(m_editor.Unavailable().isEmpty()); });
    On(kEditSelectNone, guarded([this] {
           m_editor.Deselect();
           m_host.BitmapsChanged();
       }),
       whileSelected);
}

// Worked out anew on each call from the widget's size and the current box, so a resize or a change
// of strike leaves no stale layout behind. The cell size can be zero or less; the mouse handlers
// test it before they hand a point to a tool, because the select tool divides by it.
KvEmbBmpGrid CEmbeddedBitmapEditView::Grid() const
{
    const BitmapBox box = m_editor.Box();
    return {m_nOriginX, m_nOriginY,
            KvEmbBmpGrid::CellSize(width(), height(), m_nOriginX, m_nOriginY, box.width, box.height), box.width,
            box.height};
}

void CEmbeddedBitmapEditView::SetShowOutline(bool on)
{
    m_bShowOutline = on;
    update();
}

// The common end of an edit made here: the host hears of the change, then the grid repaints.
void CEmbeddedBitmapEditView::Changed()
{
    m_host.BitmapsChanged();
    update();
}

void CEmbeddedBitmapEditView::CommitSelection()
{
    m_editor.CommitSelection();
    update();
}

void CEmbeddedBitmapEditView::InvertSelection()
{
    if (!m_editor.Bitmap())
        return;
    m_editor.Invert();
    Changed();
}

void CEmbeddedBitmapEditView::MakeFromOutline()
{
    CBmpFromOutlineDlg dialog(this);
    dialog.m_nPercent = m_nPercent;
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The setting is written only when the dialog changed the percentage; m_nPercent then also
    // serves as the starting value the next time the dialog opens.
    if (dialog.m_nPercent != m_nPercent) {
        m_nPercent = dialog.m_nPercent;
        RegWriteDWORD(kSectionSettingsName, kPercentValue, uint32_t(m_nPercent));
    }
    m_editor.MakeFromOutline(m_host.OutlinePoints(), m_editor.Doc().m_head.unitsPerEm, m_nPercent, dialog.m_bAllSizes);
    Changed();
}

void CEmbeddedBitmapEditView::EditWidth()
{
    // The same conditions guard the drag of the width line in mousePressEvent, so the dialog
    // cannot change a width that the mouse could not.
    if (!m_host.IsWidthEditable() || !m_host.IsMadeByThisProgram() || !m_editor.Bitmap())
        return;
    // The strike size is the dialog's upper limit: in a 16-pixel strike the width can be set from
    // 1 to 16.
    CEmbBmpWidth dialog(unsigned(m_editor.StrikeSize()), unsigned(m_editor.Width()), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_editor.SetWidth(int(dialog.Width()));
    Changed();
}

void CEmbeddedBitmapEditView::ToggleOpaqueBackground()
{
    m_editor.SetOpaqueBackground(!m_editor.OpaqueBackground());
    // Stored under the name the constructor reads, so the next view starts with this choice.
    RegWriteDWORD(kSectionSettingsName, kOpaqueValue, m_editor.OpaqueBackground() ? 1 : 0);
    update();
}

QImage CEmbeddedBitmapEditView::SelectionImage() const { return m_editor.CopySelection().ToImage(); }

bool CEmbeddedBitmapEditView::PasteImage(const QImage& image)
{
    if (!m_editor.Bitmap())
        return false;
    // Checked before the conversion below, so an image with either side over the limit is turned
    // away without being converted.
    if (image.width() > KvMonoRows::kMaxPastedSide || image.height() > KvMonoRows::kMaxPastedSide) {
        CurrentHost().MessageBox(QStringLiteral("貼り付ける画像が大きすぎます（幅 %1 × 高さ %2 ピクセル）。\n"
                                                "幅も高さも%3ピクセルまでの画像を貼り付けてください。")
                                     .arg(image.width())
                                     .arg(image.height())
                                     .arg(KvMonoRows::kMaxPastedSide),
                                 KvHost::Buttons::Ok, KvHost::Icon::Warning);
        return false;
    }
    // When the editor does not take the paste, the host is not told of a change and the caller
    // gets false.
    if (!m_editor.Paste(KvMonoRows::FromImage(image)))
        return false;
    Changed();
    return true;
}

// Gives the selection's rectangle one pixel inside its cell borders, cut to the grid because a
// moved selection may hang over the edge. With origin 10, cells of 8 and columns 2 to 3, the left
// side is 10 + 16 + 1 = 27 and the right side 10 + 32 - 1 = 41.
QRect CEmbeddedBitmapEditView::SelectionClientRect(const KvEmbBmpGrid& grid) const
{
    const KvEmbBmpRect r = m_editor.Selection().Normalized();
    const int left = std::max(0, r.left);
    const int top = std::max(0, r.top);
    // The selection's right and bottom are the last cells inside it, hence the - 1 here and the +
    // 1 where they become far edges.
    const int right = std::min(grid.size - 1, r.right);
    const int bottom = std::min(grid.Rows() - 1, r.bottom);
    const int l = grid.originX + grid.cell * left;
    const int t = grid.originY + grid.cell * top;
    const int rr = grid.originX + grid.cell * (right + 1);
    const int b = grid.originY + grid.cell * (bottom + 1);
    return QRect(QPoint(l + 1, t + 1), QPoint(rr - 1, b - 1));
}

void CEmbeddedBitmapEditView::paintEvent(QPaintEvent*)
{
    QImage buffer(size(), QImage::Format_RGB32);
    buffer.fill(Qt::white);
    Draw(buffer);
    QPainter painter(this);
    painter.drawImage(0, 0, buffer);
}

void CEmbeddedBitmapEditView::Draw(QImage& image)
{
    // Runs before anything below reads the editor, so that the drawing follows the host's current
    // character.
    m_host.RefreshCharacter(m_editor);
    if (const QString reason = m_editor.Unavailable(); !reason.isEmpty()) {
        // Not an empty grid: the user is told what cannot be shown, and why.
        QPainter p(&image);
        p.setPen(Qt::black);
        p.drawText(QRect(m_nOriginX, m_nOriginY, std::max(0, width() - 2 * m_nOriginX),
                         std::max(0, height() - 2 * m_nOriginY)),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, reason);
        return;
    }
    std::array<uint8_t, 8> metrics{};
    const uint8_t* bits = m_editor.Bitmap(&metrics);
    if (!bits)
        return;
    // The glyph's box: every pixel at its place from the origin, the baseline under
    // row BaselineRow().
    const KvEmbBmpGrid grid = Grid();
    const int columns = grid.size;
    const int rows = grid.Rows();
    const int cell = grid.cell;
    const int baseline = m_editor.BaselineRow();
    QPainter p(&image);
    auto cellRect = [&](int c, int r) { return QRect(grid.originX + c * cell, grid.originY + r * cell, cell, cell); };
    // Rows are padded to whole bytes, with the leftmost pixel in the high bit. With 12 columns a
    // row takes 2 bytes, and column 9 of row 1 is bit 0x40 of byte 3.
    const int rowBytes = (columns + 7) / 8;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            if (bits[size_t(r) * rowBytes + c / 8] & (0x80 >> (c % 8)))
                p.fillRect(cellRect(c, r), Qt::black);
    // The floating pixels go on top of the bitmap. Their black cells are always painted, but their
    // white cells only with an opaque background; otherwise the bitmap below shows through.
    if (!m_editor.IsSelectionEmpty() && m_editor.HasFloating()) {
        const KvMonoRows& f = m_editor.Floating();
        const KvEmbBmpRect sel = m_editor.Selection().Normalized();
        for (int y = 0; y < f.height; ++y)
            for (int x = 0; x < f.width; ++x) {
                const int c = sel.left + x, r = sel.top + y;
                // A floating piece may lie partly off the grid, so it is clipped cell by cell.
                if (c < 0 || r < 0 || c >= columns || r >= rows)
                    continue;
                if (!f.IsWhite(x, y))
                    p.fillRect(cellRect(c, r), Qt::black);
                else if (m_editor.OpaqueBackground())
                    p.fillRect(cellRect(c, r), Qt::white);
            }
    }
    // At one or two pixels a cell the lines would cover most of the drawing, so they are left out.
    if (cell > 2) {
        const QPen gridPen(QColor(128, 128, 128), 1);
        QPen basePen(QColor(0, 0, 255), 1, Qt::DotLine);
        // Line r is the top edge of row r, so it takes rows + 1 lines to close the grid at the
        // bottom.
        for (int r = 0; r <= rows; ++r) {
            p.setPen(r == baseline ? basePen : gridPen);
            p.drawLine(grid.originX, grid.originY + r * cell, grid.originX + columns * cell, grid.originY + r * cell);
        }
        p.setPen(gridPen);
        for (int c = 0; c <= columns; ++c)
            p.drawLine(grid.originX + c * cell, grid.originY, grid.originX + c * cell, grid.originY + rows * cell);
    }
    // The scale is screen pixels to a font unit: cells of 20, a 16-pixel strike and 2000 units to
    // the em give 20 * 16 / 2000 = 0.16, so one em spans 16 cells. The test on unitsPerEm keeps
    // the division from a zero divisor.
    if (m_bShowOutline && m_editor.Doc().m_head.unitsPerEm > 0) {
        // The outline at the strike's size, its origin on the box's: where a
        // rasteriser draws it over the pixels.
        const double scale = double(cell) * m_editor.StrikeSize() / m_editor.Doc().m_head.unitsPerEm;
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(0, 128, 0), 1));
        p.setBrush(Qt::NoBrush);
        p.drawPath(OutlinePath(m_host.OutlinePoints(), scale, grid.originX + double(cell) * m_editor.OriginColumn(),
                               grid.originY + double(cell) * baseline));
        // Switched off again so that the straight lines drawn after the outline stay sharp.
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    const int width = metrics[kMetricWidth];
    // Besides an editable width, the red line also marks a glyph of a fixed-pitch font whose width
    // differs from the strike size.
    if (m_host.IsWidthEditable() || (m_host.IsFixedPitch() && width != m_editor.StrikeSize())) {
        // The width counts from the image's own first column, not the box's: with origin 10, cells
        // of 8, width 12 and image column 2, the line stands at 10 + 8 * 14 = 122.
        const int x = grid.originX + cell * (width + m_editor.ImageColumn());
        p.setPen(QPen(QColor(255, 0, 0), 1));
        p.drawLine(x, 0, x, height());
    }
    if (!m_editor.IsSelectionEmpty() && cell > 0) {
        QPen frame(QColor(128, 128, 128), 2, Qt::DotLine);
        p.setPen(frame);
        p.setBrush(Qt::NoBrush);
        p.drawRect(SelectionClientRect(grid));
    }
    if (m_bDebugLine) {
        // Bearings are signed values held in unsigned bytes, so the casts make 0xFE print as -2.
        p.setPen(Qt::black);
        p.drawText(4, grid.originY + cell * rows + 4 + p.fontMetrics().ascent(),
                   QStringLiteral("W:%1 H:%2 HBX:%3 HBY:%4 HA:%5 VBX:%6 VBY:%7 VA:%8")
                       .arg(metrics[kMetricWidth])
                       .arg(metrics[kMetricHeight])
                       .arg(int8_t(metrics[kMetricHoriBearingX]))
                       .arg(int8_t(metrics[kMetricHoriBearingY]))
                       .arg(metrics[kMetricHoriAdvance])
                       .arg(int8_t(metrics[kMetricVertBearingX]))
                       .arg(int8_t(metrics[kMetricVertBearingY]))
                       .arg(metrics[kMetricVertAdvance]));
    }
}

// Takes the first that applies: the resize cursor on the width line, the tool's own answer, the
// image in the tool's row, and last the inherited cursor. The width line comes first because a
// left press is likewise tested against it before a tool sees it.
void CEmbeddedBitmapEditView::UpdateCursor(const QPoint& pos)
{
    const KvEmbBmpGrid grid = Grid();
    if (m_host.IsWidthEditable() && grid.cell > 0 && grid.IsOnWidthMarker(m_editor.Width(), pos.x(), pos.y(), m_editor.ImageColumn()))
        setCursor(Qt::SizeHorCursor);
    else if (const std::optional<QCursor> own = m_tools.Find(m_editor.Tool())->CursorAt(pos))
        setCursor(*own);
    else if (const KvCursorImage& image = EmbeddedBitmapToolRow(m_editor.Tool()).cursor; image.id != 0)
        setCursor(LoadCursorImage(image));
    else
        unsetCursor();
}

void CEmbeddedBitmapEditView::mousePressEvent(QMouseEvent* event)
{
    const bool right = event->button() == Qt::RightButton;
    if (event->button() != Qt::LeftButton && !right)
        return;
    // A second button pressed during a gesture is ignored, so one gesture runs at a time.
    if (m_bGesture)
        return;
    setFocus();
    const QPoint pos = event->position().toPoint();
    const KvEmbBmpGrid grid = Grid();
    if (right && EmbeddedBitmapToolRow(m_editor.Tool()).editPopup)
        return;   // the context menu
    // Nothing here works on a grid without cells, or without a bitmap.
    if (grid.cell <= 0 || !m_editor.Bitmap())
        return;
    if (!right && m_host.IsWidthEditable() && m_host.IsMadeByThisProgram()
        && grid.IsOnWidthMarker(m_editor.Width(), pos.x(), pos.y(), m_editor.ImageColumn())) {
        // This drag runs without a tool: TakeCapture is not reached, and mouseMoveEvent tests
        // m_bWidthDrag before it looks for a capturing tool.
        m_bWidthDrag = true;
        m_bGesture = true;
        grabMouse();
        return;
    }
    // The tool is read from the editor at the press. From then on the gesture belongs to the tool
    // that took the capture, even if another one is chosen before the button comes up.
    m_tools.Choose(m_editor.Tool());
    if (!m_tools.Current().Press({pos, right}))
        return;
    // Reached only when Press accepted the gesture; a refusal leaves no capture, no gesture flag
    // and no grabbed mouse to undo.
    m_tools.TakeCapture();
    m_bGesture = true;
    grabMouse();
}

void CEmbeddedBitmapEditView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (!m_bGesture) {
        UpdateCursor(pos);
        return;
    }
    const KvEmbBmpGrid grid = Grid();
    // The widget may shrink during a gesture until no cells are left, and the tools need a cell
    // size they can divide by.
    if (grid.cell <= 0)
        return;
    if (m_bWidthDrag) {
        m_editor.SetWidth(grid.WidthAt(pos.x(), m_editor.ImageColumn(), m_editor.StrikeSize()));
        m_host.BitmapsChanged();
    } else if (KvEmbeddedBitmapTool* tool = m_tools.CaptureTool()) {
        // The button is passed as false whatever is held down: the stroke tool gives it to the
        // editor at the press, and afterwards only the position is used.
        tool->Move({pos, false});
    }
    update();
}

void CEmbeddedBitmapEditView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    EndGesture();
}

// Ends the gesture once, whichever comes first of a button release, a lost focus or the view being
// hidden; later calls return at the first test. The flag is cleared before the mouse and the tool
// are released, so a nested call from either does nothing.
void CEmbeddedBitmapEditView::EndGesture()
{
    if (!m_bGesture)
        return;
    m_bGesture = false;
    releaseMouse();
    m_bWidthDrag = false;
    // The pointer is fetched first, because after ReleaseCapture the capturing tool can no longer
    // be asked for.
    if (KvEmbeddedBitmapTool* tool = m_tools.CaptureTool()) {
        m_tools.ReleaseCapture();
        tool->Release();
    }
    m_host.BitmapsChanged();
    update();
}

void CEmbeddedBitmapEditView::focusOutEvent(QFocusEvent* event)
{
    // A lost capture (another window took the mouse) ends the gesture as a release.
    EndGesture();
    QWidget::focusOutEvent(event);
}

void CEmbeddedBitmapEditView::hideEvent(QHideEvent* event)
{
    EndGesture();
    QWidget::hideEvent(event);
}

void CEmbeddedBitmapEditView::contextMenuEvent(QContextMenuEvent* event)
{
    if (!EmbeddedBitmapToolRow(m_editor.Tool()).editPopup)
        return;
    using namespace kvcmd;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("ビットマップフォントポップアップメニュー"));
    // A null text stands for a separator; its id is not used.
    const std::pair<int, const char*> items[] = {
        {kEditUndo, "元に戻す(&U)"}, {kEditRedo, "やり直し(&R)"}, {0, nullptr},
        {kEditCut, "切り取り(&T)"}, {kEditCopy, "コピー(&C)"}, {kEditPaste, "貼り付け(&P)"},
        {kEditDelete, "削除(&D)"}, {0, nullptr}, {kEditSelectAll, "すべて選択(&L)"},
        {kEditSelectNone, "選択解除(&N)"}};
    for (const auto& [id, text] : items) {
        if (!text) {
            menu.addSeparator();
            continue;
        }
        // The state comes from the handlers set in BindCommands, so an item is enabled under the
        // same conditions as the command anywhere else.
        KvCmdUI ui(id);
        OnUpdate(ui);
        QAction* action = menu.addAction(QString::fromUtf8(text));
        action->setEnabled(ui.IsEnabled());
        const int command = id;
        connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
    }
    // exec returns only when the menu has closed, which is why the menu can live on the stack.
    menu.exec(event->globalPos());
}

// ---------------------------------------------------------------------------
// Strike list

CEmbeddedBitmapTableView::CEmbeddedBitmapTableView(KvEmbeddedBitmapEditor& editor, KvEmbeddedBitmapViewHost& host,
                                                   QWidget* parent)
    : QWidget(parent), m_editor(editor), m_host(host)
{
    setObjectName(QStringLiteral("EmbeddedBitmapTableView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    m_pScroll = new QScrollBar(Qt::Vertical, this);
    m_model.SetRowHeight(AtScreenDpi(60));
    connect(m_pScroll, &QScrollBar::valueChanged, this, [this](int value) {
        if (m_bSyncing)
            return;
        m_model.SetFirstRow(value);
        update();
    });
    Reload();
}

void CEmbeddedBitmapTableView::Reload()
{
    const CKanvelDoc& doc = m_editor.Doc();
    // In a font made by this program the strikes are listed in pairs unless the preference is 1;
    // in other fonts they are always listed singly.
    const bool paired = doc.IsMadeByProgram() && doc.m_prefs.EmbeddedBitmapSeparately != 1;
    m_model.SetStrikeCount(int(doc.m_eblc.strikes.size()), paired);
    // The number of strikes may have shrunk, so the current index is checked against the count set
    // just above, before anything uses it.
    m_editor.SetStrike(m_model.Valid(m_editor.Strike()));
    // Every label is read whole: a pair of two-digit sizes is wider than the list's
    // usual width.
    const QFontMetrics metrics(ListFont());
    int widest = 0;
    for (int row = 0; row < m_model.Rows(); ++row) {
        const int size = doc.m_eblc.strikes[size_t(m_model.StrikeOfRow(row))].ppemX;
        widest = std::max(widest, metrics.horizontalAdvance(KvStrikeListModel::Label(size, paired)));
    }
    // Room for the widest label, a small margin and the scroll bar, which takes its strip out of
    // the same widget.
    setMinimumWidth(widest + AtScreenDpi(8) + m_pScroll->sizeHint().width());
    SyncScrollBar();
    update();
}

QFont CEmbeddedBitmapTableView::ListFont() const
{
    QFont listFont = font();
    listFont.setPointSize(9);
    return listFont;
}

int CEmbeddedBitmapTableView::ListWidth() const { return width() - m_pScroll->width(); }

void CEmbeddedBitmapTableView::SyncScrollBar()
{
    // setRange and setValue emit valueChanged when they alter the value. Without this flag, a
    // range that shrinks below the old position would send the clamped value back into the model
    // before setValue could read the model's own first row.
    m_bSyncing = true;
    m_pScroll->setRange(0, m_model.MaxFirstRow());
    m_pScroll->setPageStep(std::max(1, m_model.VisibleRows()));
    m_pScroll->setValue(m_model.FirstRow());
    m_pScroll->setEnabled(m_model.Rows() > m_model.VisibleRows());
    m_bSyncing = false;
}

// Keeps the scroll bar along the right edge at full height. The model must learn the new height
// before SyncScrollBar, which asks it for the visible rows and the last possible first row.
void CEmbeddedBitmapTableView::resizeEvent(QResizeEvent*)
{
    const int w = m_pScroll->sizeHint().width();
    m_pScroll->setGeometry(width() - w, 0, w, height());
    m_model.SetClientHeight(height());
    SyncScrollBar();
}

// Makes a strike current and announces it; choosing the one already current commits nothing and
// emits nothing.
void CEmbeddedBitmapTableView::ChooseStrike(int strike)
{
    if (m_model.Rows() <= 0)
        return;
    strike = m_model.Valid(strike);
    if (strike == m_editor.Strike())
        return;
    // Committed before the switch, so that the selection is put down in the strike it belongs to
    // and not in the new one.
    m_editor.CommitSelection();
    m_editor.SetStrike(strike);
    update();
    emit StrikeChanged(strike);
}

void CEmbeddedBitmapTableView::paintEvent(QPaintEvent*)
{
    QImage buffer(size(), QImage::Format_RGB32);
    buffer.fill(Qt::white);
    QPainter p(&buffer);
    m_host.RefreshCharacter(m_editor);
    p.setFont(ListFont());
    const int line = p.fontMetrics().height();
    const int right = ListWidth();
    const int rowHeight = m_model.RowHeight();
    const CKanvelDoc& doc = m_editor.Doc();
    const int current = m_editor.Strike();
    for (int row = m_model.FirstRow(); row < m_model.Rows(); ++row) {
        // The row's place on the screen, counted from the first visible row: with rows 60 high and
        // first row 3, row 5 starts at y 120.
        const int v = row - m_model.FirstRow();
        const int y0 = v * rowHeight;
        if (y0 > height())
            break;
        const int strike = m_model.StrikeOfRow(row);
        const int size = doc.m_eblc.strikes[size_t(strike)].ppemX;
        p.fillRect(QRect(QPoint(0, y0 + 1), QPoint(right - 2, y0 + line * 3 / 2)), QColor(198, 198, 198));
        p.setPen(Qt::black);
        p.drawLine(0, y0 + line * 3 / 2, right - 2, y0 + line * 3 / 2);
        p.drawText(QRect(0, y0 + 2, right, line), Qt::AlignCenter, KvStrikeListModel::Label(size, m_model.IsPaired()));
        const uint8_t* bits = nullptr;
        int32_t w = 0, h = 0;
        std::array<uint8_t, 8> metrics{};
        const uint16_t glyph = m_editor.Glyph();
        // A strike without a bitmap for this glyph still gets its label and frame, only no pixels.
        if (const_cast<CKanvelDoc&>(doc).GetEmbeddedBitmap(glyph, 0, strike, bits, w, h, metrics) && bits) {
            // Centred at one screen pixel to a bitmap pixel: 16 columns in a list 100 wide start
            // at x 42.
            const int x0 = (right - w) / 2;
            const int rowBytes = (w + 7) / 8;
            for (int r = 0; r < h; ++r)
                for (int c = 0; c < w; ++c)
                    if (bits[size_t(r) * rowBytes + c / 8] & (0x80 >> (c % 8)))
                        buffer.setPixel(x0 + c, y0 + 2 * line + r, qRgb(0, 0, 0));
        }
        // The frame follows the label band and the pixels so that they do not cover it; red marks
        // the current strike.
        p.setBrush(Qt::NoBrush);
        p.setPen(strike == current ? QPen(QColor(255, 0, 0), 2) : QPen(Qt::black, 1));
        p.drawRect(QRect(QPoint(0, y0), QPoint(right - 1, (v + 1) * rowHeight)));
    }
    // The painter on the buffer is ended before the finished image is drawn to the widget.
    p.end();
    QPainter screen(this);
    screen.drawImage(0, 0, buffer);
}

void CEmbeddedBitmapTableView::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    const int row = m_model.HitTestRow(int(event->position().y()));
    // A press that hits no row, or falls in the scroll bar's strip, leaves the strike as it is.
    if (row < 0 || event->position().x() >= ListWidth())
        return;
    ChooseStrike(m_model.StrikeOfRow(row));
}

void CEmbeddedBitmapTableView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key != Qt::Key_Home && key != Qt::Key_End && key != Qt::Key_Up && key != Qt::Key_Down) {
        QWidget::keyPressEvent(event);
        return;
    }
    const int strike = m_model.Key(key, m_editor.Strike());
    // The key may have moved the first visible row, so the bar is brought into line with the model
    // even if the strike stays the same.
    SyncScrollBar();
    ChooseStrike(strike);
    // ChooseStrike returns without a repaint when the strike is unchanged, so the list is
    // repainted here in any case.
    update();
}

void CEmbeddedBitmapTableView::wheelEvent(QWheelEvent* event)
{
    if (m_model.Wheel(event->angleDelta().y())) {
        SyncScrollBar();
        update();
    }
    // Accepted even when nothing scrolled, so that the wheel does not go on to a parent widget at
    // the end of the list.
    event->accept();
}

// ---------------------------------------------------------------------------
// Dialogs

CEmbBmpWidth::CEmbBmpWidth(unsigned maximum, unsigned width, QWidget* parent)
    : QDialog(parent), m_nMaximum(maximum), m_nWidth(width)
{
    // The template id serves both as the object name and as the key to the dialog's help.
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(QStringLiteral("文字幅"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_pEdit = new QLineEdit(QString::number(width), this);
    m_pEdit->setObjectName(QStringLiteral("1000"));
    form->addRow(QStringLiteral("文字幅(&W)："), PairWithIntegerSpin(m_pEdit, QStringLiteral("1270"), 1, int(maximum)));
    layout->addLayout(form);
    AddOkCancelHelpButtons(*this, layout, DialogHelpContext(kTemplateId));
}

// The dialog closes only with a width from 1 to the maximum. Otherwise it stays open and m_nWidth
// keeps its earlier value, so the caller reads a checked number after acceptance.
void CEmbBmpWidth::accept()
{
    int width = 0;
    if (!CheckedField(m_pEdit, 1, int(m_nMaximum), width))
        return;
    m_nWidth = unsigned(width);
    QDialog::accept();
}

