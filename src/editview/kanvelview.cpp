/*
 * Shows one character of a font document for editing: a scroll area that draws through a
 * coordinate mapping into a picture and copies that picture to the window. A paint ends in OnDraw,
 * which lays the layers down from the background up to the rulers; the mouse side can instead copy
 * the finished picture to an overlay, draw on it and show it with BlitOverlayToWindow. Zoom and
 * scroll changes made in code go to the mapping first, and the scroll bars are then set from it.
 * The character drawn is looked up through the view data index each time.
 */
#include "editview/kanvelview.h"

#include "document/kanveldoc.h"
#include "editview/outlinepath.h"
#include "editview/toolgeometry.h"
#include "editview/tooltable.h"
#include "editview/viewresources.h"
#include "editview/viewtoolcontext.h"
#include "framework/commandregistry.h"
#include "framework/screendpi.h"
#include "framework/windowsfaces.h"
#include "platform/checkedarray.h"
#include "platform/exceptions.h"
#include "platform/host.h"
#include "platform/installedfonts.h"
#include "platform/numbers.h"
#include "platform/settingsstore.h"
#include "platform/stringtable.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// String-table texts of failures to make the back buffers.
constexpr int kIdsViewInitFailed = 10021;
constexpr int kIdsResourcesLow = 10027;

// The pens and brushes the view draws with (0x00BBGGRR).
constexpr KvColorRef kRed = 0x0000FF;
constexpr KvColorRef kBlue = 0xFF0000;
// The low byte is red, so this is blue 255, green 128, red 0.
constexpr KvColorRef kAzure = 0xFF8000;
constexpr KvColorRef kViewGrey = 0x808080;
constexpr KvColorRef kLightGrey = 0xC0C0C0;
constexpr KvPen kRedPen{KvPenStyle::Solid, 0, kRed};
constexpr KvPen kBluePen{KvPenStyle::Solid, 0, kBlue};
constexpr KvPen kAzurePen{KvPenStyle::Solid, 0, kAzure};
constexpr KvPen kGreyPen{KvPenStyle::Solid, 0, kViewGrey};
constexpr KvPen kLightGreyPen{KvPenStyle::Solid, 0, kLightGrey};
constexpr KvBrush kRedBrush{KvBrushStyle::Solid, kRed};
constexpr KvBrush kBlueBrush{KvBrushStyle::Solid, kBlue};
constexpr KvBrush kAzureBrush{KvBrushStyle::Solid, kAzure};

// Layer colours.
constexpr KvColorRef kSelectedSegmentColour = 0x000080;
constexpr KvColorRef kGhostColour = 0xD0D0D0;
constexpr KvColorRef kSelectionBoxColour = 0xFF9090;
// Cyan in this byte order, not yellow.
constexpr KvColorRef kTemplateColour = 0xFFFF00;
// The contour start arrow is red over a filled outline, because its usual black would vanish in
// the black fill.
constexpr KvColorRef kArrowFillShown = 0x0000DE;

} // namespace

void KvEditViewHost::ReportError(const QString& text)
{
    CurrentHost().MessageBox(text, KvHost::Buttons::Ok, KvHost::Icon::Error);
}

// Draws a shaft from (x1, y1) to (x2, y2) and a triangular head with its tip at the second point.
// The canvas gets its former pen and brush back.
void DrawArrow(KvCanvas& canvas, int x1, int y1, int x2, int y2, int headWidth, double halfAngle, KvColorRef colour)
{
    const KvPen oldPen = canvas.SelectPen({KvPenStyle::Solid, 1, colour});
    const KvBrush oldBrush = canvas.SelectBrush({KvBrushStyle::Solid, colour});
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
    const double dx = x2 - x1, dy = y2 - y1;
    const float length = float(std::sqrt(dx * dx + dy * dy));
    // A zero-length arrow has no direction, and the divisions below would be by zero, so it gets
    // no head.
    if (length > 0) {
        const double t = headWidth / (2.0 * length);
        // t and u are fractions of the shaft: the head's base lies headWidth / tan(halfAngle)
        // behind the tip and reaches headWidth / 2 to either side. With headWidth 6 and a
        // halfAngle of π/4 that is 6 back and 3 to each side.
        const double u = headWidth / (std::tan(halfAngle) * length);
        const QPoint head[3] = {QPoint(x2, y2),
                                QPoint(kvnum::Round(x2 - dx * u - dy * t), kvnum::Round(y2 - dy * u + dx * t)),
                                QPoint(kvnum::Round(x2 - dx * u + dy * t), kvnum::Round(y2 - dy * u - dx * t))};
        canvas.Polygon(head);
    }
    canvas.SelectPen(oldPen);
    canvas.SelectBrush(oldBrush);
}

CKanvelView::CKanvelView(CKanvelDoc& doc, int32_t viewIndex, QWidget* parent)
    : QAbstractScrollArea(parent), m_doc(doc), m_nViewDataIndex(viewIndex)
{
    // Comes first, because the mapping set up next takes the largest zoom base and the ruler
    // switch from the settings read here.
    ReadSettings();
    m_mapping.SetMaxBase(VIEWMAG_MAXBASE);
    m_mapping.SetFont(doc.m_head.unitsPerEm, uint16_t(doc.m_nAscent), doc.m_os2.usWinAscent);
    m_mapping.SetRulersShown(bDispScale != 0);
    SetScreenDpi(96, 96);
    // Bars that are always on keep the viewport's size independent of the scroll range; bars that
    // came and went would cause a resize from within a zoom.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFocusPolicy(Qt::StrongFocus);
    // Hover cursors and the coordinate display need mouse moves with no button pressed.
    viewport()->setMouseTracking(true);
    // paintEvent covers the whole exposed rectangle itself, so letting Qt erase the background
    // first would only add flicker.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAttribute(Qt::WA_NoSystemBackground);
    const QFontMetrics metrics(font());
    m_nAverageCharWidth = metrics.averageCharWidth();
    m_nLineHeight = metrics.height() + metrics.leading();
    LoadHandleIcons(0);
    m_toolContext = std::make_unique<KvViewToolContext>(*this);
    m_tickTimer.start();
    LoadDefaultGuideLines();
    InitInput();
    BindGuideCommands();
    BindTransformCommands();
}

// The icon size follows the host's toolbar button size; without a host, size kind 0 is used, as in
// the constructor.
void CKanvelView::SetHost(KvEditViewHost* host)
{
    m_host = host;
    LoadHandleIcons(host ? host->ToolbarButtonSizeKind() : 0);
}

void CKanvelView::LoadHandleIcons(int sizeKind)
{
    // The order of the ids is a contract with DrawTransformCentre, which picks icons by index: 0
    // to 3 are the corners from top-left clockwise, 4 the centre, 5 to 8 right, bottom, left and
    // top.
    const std::array<int, 9> ids = HandleIconIds(sizeKind);
    for (size_t i = 0; i < ids.size(); ++i)
        m_handleIcons[i] = LoadHandleIcon(ids[i]);
}

CKanvelView::~CKanvelView()
{
    // The widget's own destruction sends focus and hide events: the input filter would
    // hand them to a view that is no longer whole.
    delete m_pInputFilter;
}

// A value that is not stored leaves its member as it was, so the members' initial values serve as
// the defaults.
void CKanvelView::ReadSettings()
{
    const QString section = QStringLiteral("Settings");
    uint32_t v = 0;
    if (RegReadDWORD(section, QStringLiteral("VIEWMAG_MAXBASE"), v))
        VIEWMAG_MAXBASE = int32_t(v);
    struct Flag {
        const char* name;
        int32_t* member;
    };
    const Flag flags[] = {
        {"bDispFill", &bDispFill},
        {"bDispPointText", &bDispPointText},
        {"bDispPointMark", &bDispPointMark},
        {"bDispConectLine", &bDispConectLine},
        {"bDispScale", &bDispScale},
        {"bDispGridLine", &bDispGridLine},
        {"bDispTemplateFont", &bDispTemplateFont},
        {"bDrawContourStartMark", &bDrawContourStartMark},
        {"bDispGlyphBoundingBox", &bDispGlyphBoundingBox},
        {"bPaletteToolContinue", &bPaletteToolContinue},
    };
    for (const Flag& f : flags) {
        // Any non-zero number counts as on and is stored as 1.
        if (RegReadDWORD(section, QString::fromLatin1(f.name), v))
            *f.member = v != 0 ? 1 : 0;
    }
}

// Derives each pixel size of the view from its value at 96 dpi; a resolution of zero or less
// counts as 96. At 144 dpi the 20-pixel ruler becomes 30 and the 3-pixel point tolerance 4 or 5,
// as MulDiv rounds. The mapping is told the new ruler size, since the rulers take room from the
// drawing area.
void CKanvelView::SetScreenDpi(int dpiX, int dpiY)
{
    m_nDpiX = dpiX > 0 ? dpiX : 96;
    m_nDpiY = dpiY > 0 ? dpiY : 96;
    auto sx = [&](int px) { return MulDiv(px, m_nDpiX, 96); };
    auto sy = [&](int px) { return MulDiv(px, m_nDpiY, 96); };
    m_nRulerWidth = sx(20);
    m_nRulerHeight = sy(20);
    m_nHandleDistX = sx(32);
    m_nHandleDistY = sy(32);
    m_nHandleIconW = sx(32);
    m_nHandleIconH = sy(32);
    m_nPointTolX = sx(3);
    m_nPointTolY = sy(3);
    m_nMarkerTolX = sx(4);
    m_nMarkerTolY = sy(4);
    m_nHandleHalfX = sx(4);
    m_nHandleHalfY = sy(4);
    m_nHandleOffX = sx(10);
    m_nHandleOffY = sy(10);
    m_mapping.SetRulerSize(m_nRulerWidth, m_nRulerHeight);
    m_labelFont = WindowsFaceFont(QStringLiteral("ＭＳ ゴシック"));
    m_labelFont.setStyleHint(QFont::TypeWriter);
    // 9 points in pixels: 9 · 96 / 72 = 12 at 96 dpi.
    m_labelFont.setPixelSize(MulDiv(9, m_nDpiY, 72));
}

// The reference points into the document's array, so it must not be kept across anything that adds
// or removes view data.
CViewData& CKanvelView::ViewData() const
{
    return At(m_doc.m_arrViewData, m_nViewDataIndex);
}

// --- State operations --------------------------------------------------------

void CKanvelView::OnInitialUpdate()
{
    // Set before the work below, so that showEvent does not start the initial update again and a
    // resize may fit the zoom from now on.
    m_bInitialUpdateDone = true;
    // The canvas and client sizes have to be known to the mapping before the zoom can be fitted to
    // them.
    m_mapping.SetCanvasFromFont(m_doc.m_head.unitsPerEm, m_doc.m_nAscent);
    m_mapping.SetClientSize(viewport()->size());
    ZoomToFitWindow();
    UpdateTitleAndCodeBar();
    if (m_host) {
        const CCharData& c = CurrentChar();
        m_host->AddViewHistory(c.m_nCode, c.m_nVariationSelector, c.m_nCodeType, c.m_bVertical);
    }
}

void CKanvelView::PushUndoSnapshot(const CCharData& character)
{
    // An undo step is recorded for an edit, and an edit is what a save must write: the
    // view's character counts as modified from here on, whichever way the edit came
    // (completing a contour changes nothing but a flag, and is an edit all the same).
    CurrentChar().m_bModified = 1;
    ::PushUndoSnapshot(ViewData(), character);
}

void CKanvelView::ClearPointSelection()
{
    Selection().ClearPointSelection();
}

bool CKanvelView::HasSelectedPoints() const
{
    return Selection().HasSelectedPoints();
}

void CKanvelView::SetViewDataIndex(int32_t index)
{
    // The index changes first, because the title texts are built from the character it selects.
    m_nViewDataIndex = index;
    UpdateTitleAndCodeBar();
    viewport()->update();
}

// --- Mapping -------------------------------------------------------------------

void CKanvelView::SyncScrollBars()
{
    // Setting a range can clamp a bar's old value, and setting the value moves it; both come back
    // through scrollContentsBy. Without this flag the horizontal bar's change would write the
    // vertical bar's outdated value into the mapping.
    m_bSyncingScrollBars = true;
    auto apply = [](QScrollBar* bar, const KvScrollAxis& axis) {
        // The bar's range counts positions of the page's first pixel.
        bar->setRange(0, std::max(0, axis.maximum - axis.page));
        // The page step stays at least 1 even when the axis reports an empty page.
        bar->setPageStep(std::max(1, axis.page));
        bar->setSingleStep(16);
        bar->setValue(axis.position);
    };
    apply(horizontalScrollBar(), m_mapping.HorzScroll());
    apply(verticalScrollBar(), m_mapping.VertScroll());
    m_bSyncingScrollBars = false;
}

void CKanvelView::SetScrollPosition(int x, int y)
{
    m_mapping.SetScrollPosition(x, y);
    SyncScrollBars();
}

void CKanvelView::SetHorzScrollPos(int x)
{
    m_mapping.SetHorzScrollPos(x);
    SyncScrollBars();
}

void CKanvelView::SetVertScrollPos(int y)
{
    m_mapping.SetVertScrollPos(y);
    SyncScrollBars();
}

void CKanvelView::ZoomAtPoint(double zoom, bool aboutCentre, int x, int y)
{
    // The ruler switch may have changed since the last zoom, and the mapping's drawing area
    // depends on it, so it is passed on again before each zoom.
    m_mapping.SetRulersShown(bDispScale != 0);
    m_mapping.ZoomAtPoint(zoom, aboutCentre, x, y);
    SyncScrollBars();
    viewport()->update();
}

// Fits the character's frame into the window: its advance width across, and the larger of the
// font's two ascents plus the larger of its two descents in height. With ascents of 880 and 950,
// 950 is used, so neither line falls outside. Scroll bars and picture are touched only when the
// mapping reports success.
void CKanvelView::ZoomToFitWindow()
{
    // Without the horizontal metrics table there is no advance width to fit, and the zoom stays as
    // it is.
    if (!m_doc.HasTable(kSlotHmtx))
        return;
    m_mapping.SetRulersShown(bDispScale != 0);
    const CCharData& c = CurrentChar();
    int32_t w = m_doc.GetAdvanceWidth(c.m_nGlyphIndex);
    if (UsesEmForFrameWidth())
        w = m_doc.m_head.unitsPerEm;
    const int32_t top = std::max<int32_t>(uint16_t(m_doc.m_nAscent), m_doc.m_os2.usWinAscent);
    const int32_t depth = std::max<int32_t>(uint16_t(m_doc.m_nDescent), m_doc.m_os2.usWinDescent);
    if (m_mapping.ZoomToFit(w, top, depth)) {
        SyncScrollBars();
        viewport()->update();
    }
}

bool CKanvelView::UsesEmForFrameWidth() const
{
    // A gaiji font edited in end-user-defined-character mode is framed by its em, unless
    // the program made it itself (the host knows whether it did).
    return m_host && m_host->IsEudcMode() && !m_host->IsOwnFontDocument();
}

// The leading :: reaches the free function of the same name; without it the name would find this
// member and the call would not compile.
void CKanvelView::TrimZoomHistory(double zoom)
{
    ::TrimZoomHistory(m_arrZoomHistory, zoom);
}

// --- Cursors -------------------------------------------------------------------

bool CKanvelView::SetToolCursor()
{
    const KvEditTool* tool = Tool(CurrentChar().m_nToolMode);
    // A mode without a tool and a tool without a cursor of its own both give 0; the false result
    // leaves the choice of cursor to the caller.
    const int id = tool ? tool->CursorId() : 0;
    if (id == 0)
        return false;
    SetViewCursor(id);
    return true;
}

void CKanvelView::SetViewCursor(int cursorId)
{
    // The same id is skipped only while the viewport still has a cursor set: once it has been
    // unset, the remembered id no longer tells what is shown, and the cursor must be set again.
    if (cursorId == m_nCursorId && viewport()->testAttribute(Qt::WA_SetCursor))
        return;
    viewport()->setCursor(LoadViewCursor(cursorId));
    m_nCursorId = cursorId;
}

void CKanvelView::ShowCursorPosition(int x, int y)
{
    if (!m_host)
        return;
    const auto [tx, ty] = FormatCursorPosition(x, y);
    m_host->SetStatusPaneTexts(tx, ty);
}

// --- Buffers and painting -----------------------------------------------------------

bool CKanvelView::RebuildBackBuffer(QSize size)
{
    // Both images are dropped before the new one is made, so old and new buffers never take up
    // memory together. After a failure the picture stays null, which CopyPictureToOverlay checks
    // for; the overlay is lost in either case.
    m_picture = QImage();
    m_overlay = QImage();
    // The picture is left as it comes: every paint clears what it draws first, and
    // the first touch of a window-sized buffer costs a page fault per 4 KB, paid at
    // each of the several resizes a window goes through while it opens. The overlay
    // is made by copying the picture when the mouse side first draws on it.
    QImage picture(QSize(std::max(1, size.width()), std::max(1, size.height())), QImage::Format_RGB32);
    if (picture.isNull())
        return false;
    m_picture = std::move(picture);
    return true;
}

// Makes the overlay a fresh copy of the picture, which wipes what an earlier step of a drag drew
// on it.
void CKanvelView::CopyPictureToOverlay()
{
    if (m_picture.isNull())
        return;
    // A drag copies the picture at every move of the mouse: into the overlay's own
    // buffer while it has the picture's shape, instead of a new image each time (an
    // allocation of the whole window's pixels, touched anew).
    if (m_overlay.size() == m_picture.size() && m_overlay.format() == m_picture.format()
        && m_overlay.bytesPerLine() == m_picture.bytesPerLine()
        && m_overlay.devicePixelRatio() == m_picture.devicePixelRatio()) {
        // One block copy is correct only because the conditions above include equal bytes per
        // line; with different padding the rows would shift.
        std::memcpy(m_overlay.bits(), m_picture.constBits(), size_t(m_picture.sizeInBytes()));
        return;
    }
    m_overlay = m_picture.copy();
}

void CKanvelView::BlitOverlayToWindow()
{
    if (m_overlay.isNull())
        return;
    // repaint runs paintEvent before it returns, so the flag is up for just that one paint. With
    // update the paint would come later, find the flag down and redraw the picture instead of
    // showing the overlay.
    m_bOverlayPending = true;
    viewport()->repaint();
    m_bOverlayPending = false;
}

// Redraws the whole picture without showing it, for callers that need it current before copying it
// to the overlay; paintEvent redraws only the exposed rectangle.
void CKanvelView::RenderPicture()
{
    if (m_picture.size() != viewport()->size() && !RebuildBackBuffer(viewport()->size()))
        return;
    m_picture.fill(Qt::white);
    KvCanvas canvas(m_picture);
    canvas.SetViewportOrigin(m_mapping.ViewportOrigin());
    OnDraw(canvas);
}

void CKanvelView::paintEvent(QPaintEvent* event)
{
    // The size check comes before the overlay is considered: a rebuild drops the overlay, so one
    // of an outdated size is never shown.
    if (m_picture.size() != viewport()->size() && !RebuildBackBuffer(viewport()->size()))
        return;
    const QRect box = event->rect();
    if (m_bOverlayPending && m_overlay.size() == m_picture.size()) {
        QPainter painter(viewport());
        painter.drawImage(box.topLeft(), m_overlay, box);
        return;
    }
    {
        KvCanvas canvas(m_picture);
        canvas.SetClipRect(box);
        // The exposed rectangle is in device pixels with y down, so the canvas is turned to y down
        // for the clearing and back to y up for the layers. QRect's right and bottom name the last
        // pixel inside, hence the + 1 for the excluded edges: left 0 and width 100 give right 99,
        // and the fill ends at 100.
        canvas.SetYUp(false);
        canvas.FillRect(box.left(), box.top(), box.right() + 1, box.bottom() + 1, kWhiteBrush);
        canvas.SetYUp(true);
        canvas.SetViewportOrigin(m_mapping.ViewportOrigin());
        OnDraw(canvas);
    }
    QPainter painter(viewport());
    painter.drawImage(box.topLeft(), m_picture, box);
}

// The mapping learns the new size before the scroll bars are set from it and before any fitting. A
// window set to fit is fitted again only after the initial update, which does the first fit
// itself.
void CKanvelView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    const QSize client = viewport()->size();
    m_mapping.SetRulersShown(bDispScale != 0);
    m_mapping.OnResize(client);
    SyncScrollBars();
    if (!RebuildBackBuffer(client)) {
        ReportFailure(KvLoadString(kIdsResourcesLow));
        return;
    }
    if (m_bFitToWindow && m_bInitialUpdateDone) {
        ZoomToFitWindow();
        // A resize is no input the controls follow by themselves: the zoom box, the
        // slider and the status bar's percentage show the new zoom after this pass.
        if (KvCommandRegistry* registry = CurrentCommandRegistry())
            registry->RequestUpdate();
    }
}

// The first showing triggers the initial update, when the viewport has its real size; later
// showings skip it. A failed buffer is reported but does not stop the update, since paintEvent
// tries to make the buffer again.
void CKanvelView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    if (!m_bInitialUpdateDone) {
        if (!RebuildBackBuffer(viewport()->size()))
            ReportFailure(KvLoadString(kIdsViewInitFailed));
        OnInitialUpdate();
    }
}

void CKanvelView::scrollContentsBy(int, int)
{
    // The bars are being set from the mapping just now, so reading them back would at best repeat
    // its values and at worst store half-updated ones.
    if (m_bSyncingScrollBars)
        return;
    m_mapping.SetHorzScrollPos(horizontalScrollBar()->value());
    m_mapping.SetVertScrollPos(verticalScrollBar()->value());
    viewport()->update();
}

// --- Input ----------------------------------------------------------------------------

void CKanvelView::ReportFailure(const QString& what)
{
    if (m_host)
        m_host->ReportError(what);
    else
        KvEditViewHost().ReportError(what);
}

// Exceptions must not travel through Qt's event dispatch, which is not made to be unwound, so each
// is reported here and the event counts as handled.
bool CKanvelView::event(QEvent* event)
{
    try {
        return QAbstractScrollArea::event(event);
    } catch (const KvException& e) {
        ReportFailure(e.message());
    } catch (const std::exception& e) {
        ReportFailure(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ReportFailure(QStringLiteral("unknown failure"));
    }
    return true;
}

// The viewport's paint, mouse and resize events arrive here and not in event, so this path needs
// its own barrier against exceptions.
bool CKanvelView::viewportEvent(QEvent* event)
{
    try {
        // The coordinates are of the point under the pointer: with the pointer gone
        // they would name a place it no longer is.
        if (event->type() == QEvent::Leave && m_host)
            m_host->SetStatusPaneTexts(QString(), QString());
        return QAbstractScrollArea::viewportEvent(event);
    } catch (const KvException& e) {
        ReportFailure(e.message());
    } catch (const std::exception& e) {
        ReportFailure(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ReportFailure(QStringLiteral("unknown failure"));
    }
    return true;
}

// Control belongs to the keys because pressing it switches the other four off in SampleHeldKeys,
// which can change the picture just as releasing them does.
bool CKanvelView::KeyAffectsPicture(int key) const
{
    return key == Qt::Key_Space || key == Qt::Key_B || key == Qt::Key_C || key == Qt::Key_V
           || key == Qt::Key_Control;
}

// keyPressEvent and keyReleaseEvent: viewinput.cpp; focusOutEvent and the mouse
// events: mouseinput.cpp.

void CKanvelView::SampleHeldKeys()
{
    // With Control down none of the keys counts as held, so a shortcut such as Ctrl+V does not
    // flash the coordinates that V alone shows.
    m_bSpaceHeld = m_bBHeld = m_bCHeld = m_bVHeld = false;
    if (m_keys.IsDown(Qt::Key_Control))
        return;
    m_bSpaceHeld = m_keys.IsDown(Qt::Key_Space);
    m_bBHeld = m_keys.IsDown(Qt::Key_B);
    m_bVHeld = m_keys.IsDown(Qt::Key_V);
    m_bCHeld = m_keys.IsDown(Qt::Key_C);
}

// --- Title and invalidation -----------------------------------------------------------

void CKanvelView::UpdateTitleAndCodeBar()
{
    const KvViewTitleTexts texts = MakeViewTitleTexts(m_doc, CurrentChar());
    if (m_host)
        m_host->SetFrameTitleAndCodeBar(texts);
    // Only a view that is its own top-level window sets its title; inside a frame the title is the
    // host's affair.
    if (window() == this && windowTitle() != texts.title)
        setWindowTitle(texts.title);
}

// The device rectangle that repaints the markers of these points, and their numbers when shown. No
// points give an empty rectangle.
QRect CKanvelView::PointsInvalidRect(const std::vector<CGlyphPoint>& points) const
{
    if (points.empty())
        return {};
    int l = INT32_MAX, r = INT32_MIN, b = INT32_MAX, t = INT32_MIN;
    for (const CGlyphPoint& p : points) {
        const QPoint q = m_mapping.FontToLogical(p.x, p.y);
        l = std::min(l, q.x());
        r = std::max(r, q.x());
        b = std::min(b, q.y());
        t = std::max(t, q.y());
    }
    // Logical y runs up, so the greatest y gives the top edge of the device rectangle.
    const QPoint lt = m_mapping.LogicalToDevice({l, t});
    const QPoint rb = m_mapping.LogicalToDevice({r, b});
    // The extra pixel also covers the enlarged marker of a bold selected point. For one point at
    // device (100, 100) with tolerance 3 the rectangle runs from 96 to 103: right is 104 as an
    // excluded edge, and QRect takes the last pixel inside.
    int right = rb.x() + m_nPointTolX + 1, bottom = rb.y() + m_nPointTolY + 1;
    if (bDispPointText) {
        // Numbers are written to the right of and below their point; room is left for about four
        // characters and one line.
        right += 4 * m_nAverageCharWidth;
        bottom += m_nLineHeight;
    }
    return QRect(QPoint(lt.x() - m_nPointTolX - 1, lt.y() - m_nPointTolY - 1), QPoint(right - 1, bottom - 1));
}

void CKanvelView::InvalidatePointMarker(int x, int y)
{
    viewport()->update(PointsInvalidRect({CGlyphPoint(int32_t(x), int32_t(y), 0)}));
}

void CKanvelView::InvalidateLastPoint()
{
    const auto& pts = CurrentChar().m_arrPoints;
    if (!pts.empty())
        viewport()->update(PointsInvalidRect({pts.back()}));
}

void CKanvelView::InvalidateLastThreePoints()
{
    const auto& pts = CurrentChar().m_arrPoints;
    // A character with fewer than three points uses those it has; taking a fixed three would step
    // before the start of the array.
    const size_t n = std::min<size_t>(3, pts.size());
    if (n)
        viewport()->update(PointsInvalidRect({pts.end() - ptrdiff_t(n), pts.end()}));
}

void CKanvelView::InvalidateLastCurveRun()
{
    const auto& pts = CurrentChar().m_arrPoints;
    if (pts.empty())
        return;
    // Back from the point before the last one to the first on-curve point met; with
    // none, every point before it belongs to the run.
    size_t first = 0;
    // The test runs before the decrement, so the unsigned index cannot wrap. With on, off, off, on
    // the search looks at indices 2, 1 and 0 and stops at 0; a single point skips the loop and is
    // its own run.
    for (size_t i = pts.size() - 1; i-- > 0;) {
        if (pts[i].IsOnCurve()) {
            first = i;
            break;
        }
    }
    viewport()->update(PointsInvalidRect({pts.begin() + ptrdiff_t(first), pts.end()}));
}

// --- OnDraw ----------------------------------------------------------------------------

void CKanvelView::OnDraw(KvCanvas& canvas)
{
    const CViewData& view = ViewData();
    const CCharData& chr = view.m_charData;
    // Without a glyph the cleared background is all there is to show, rulers included.
    if (chr.m_nGlyphIndex == kNoGlyph)
        return;
    // The held keys are read before the fill and coordinate decisions, so that one paint uses one
    // state of the keyboard throughout.
    SampleHeldKeys();
    const KvToolTraits& tool = ToolTraits(chr.m_nToolMode);
    const bool fill = IsFillShown();
    const bool floating = !view.m_arrDragPoints.empty();
    const KvToolFeedback feedback = ToolFeedback();
    // The outline as it was when the drag began is shown only while the mouse is captured and only
    // when the tool offers a non-empty one. It is a pointer into the tool's data and is used
    // within this paint alone.
    const std::vector<CGlyphPoint>* dragStart =
        m_bCapture && feedback.dragStartOutline && !feedback.dragStartOutline->empty() ? feedback.dragStartOutline
                                                                                        : nullptr;

    if (m_bShowBackground && !m_background.isNull())
        DrawBackgroundImage(canvas);
    if (bDispTemplateFont)
        DrawTemplateFontChar(canvas, kTemplateColour);
    else if (m_doc.m_prefs.bDispTmplFontWhenNoPoint && tool.showsPlaceholder && chr.m_arrPoints.empty())
        DrawPlaceholderChar(canvas);
    if (bDispGridLine)
        DrawGrid(canvas);
    if (m_bShowGuides)
        DrawGuideLines(canvas);
    DrawMetricFrame(canvas);
    if (IsBoundingBoxShown())
        DrawGlyphBoundingBox(canvas);
    // Unfilled, the old outline goes beneath the current one; filled, it is drawn afterwards,
    // because the black fill would cover it.
    if (!fill && dragStart)
        DrawDragStartOutline(canvas, *dragStart);
    // While points float, a tool may ask for the outline from before the drag; the floating points
    // are then drawn on top as an outline of their own.
    const std::vector<CGlyphPoint>& outline =
        floating && feedback.floatingReplacesOutline ? view.m_arrPreDragPoints : chr.m_arrPoints;
    DrawOutline(canvas, outline);
    if (fill && dragStart)
        DrawDragStartOutline(canvas, *dragStart);
    if (m_bShowGuides)
        DrawGuideDimensions(canvas);
    if (floating) {
        DrawOutline(canvas, view.m_arrDragPoints);
        if (ArePointMarksShown())
            DrawPointMarkers(canvas, view.m_arrDragPoints, false);
    } else {
        if (bDispConectLine)
            DrawControlLines(canvas, chr.m_arrPoints);
        if (ArePointMarksShown())
            DrawPointMarkers(canvas, chr.m_arrPoints, bDrawContourStartMark != 0);
        // A held V shows the coordinates whatever the tool or the preference says, and coordinates
        // take precedence over point numbers, as both would stand at the same place.
        if ((tool.showsCoordinates && m_doc.m_prefs.bDrawCoordinateValue) || m_bVHeld)
            DrawPointCoordinates(canvas, chr.m_arrPoints);
        else if (bDispPointText)
            DrawPointNumbers(canvas, chr.m_arrPoints);
    }
    // The box and its resize handles disappear during a drag, but the transform centre stays;
    // DrawTransformCentre leaves out its other icons itself.
    if (view.m_bSelBoxValid && !m_bCapture)
        DrawSelectionBox(canvas);
    if (view.m_bSelBoxValid && tool.showsTransformCentre)
        DrawTransformCentre(canvas);
    // The rulers come last so that they cover whatever reaches under them, with the markers on
    // top.
    if (bDispScale) {
        DrawRulers(canvas);
        DrawRulerMarkers(canvas);
        if (const std::optional<QPoint> point = ToolFeedback().rulerPositionMarkers)
            DrawPositionMarkers(canvas, *point);
    }
}

// Draws the outline as two lists: closed contours, filled on request, and open ones, which are
// never filled. With no pen given, a filled outline gets a grey edge and an unfilled one the
// canvas's current pen. The pen is put back but the brush is not.
void CKanvelView::DrawOutlinePath(bool skipSelected, KvCanvas& canvas, const std::vector<CGlyphPoint>& points,
                                  bool fill, const KvPen* pen)
{
    const KvOutlineLists lists = BuildOutlineLists(points, Zoom(), skipSelected);
    if (lists.closed.empty() && lists.open.empty())
        return;
    KvPen oldPen = canvas.CurrentPen();
    if (fill) {
        canvas.SelectBrush(kBlackBrush);
        oldPen = canvas.SelectPen(pen ? *pen : kGreyPen);
    } else {
        canvas.SelectBrush(kHollowBrush);
        if (pen)
            oldPen = canvas.SelectPen(*pen);
    }
    // With winding fill, an inner contour cuts a hole only when it runs opposite to the outer one,
    // so the picture shows wrong contour directions as filled holes.
    canvas.SetPolyFillMode(KvFillMode::Winding);
    canvas.PolyDraw(lists.closed.points, lists.closed.types, fill);
    canvas.PolyDraw(lists.open.points, lists.open.types, false);
    canvas.SelectPen(oldPen);
}

void CKanvelView::DrawOutline(KvCanvas& canvas, const std::vector<CGlyphPoint>& points)
{
    const bool fill = IsFillShown();
    const bool bold = m_doc.m_prefs.bDispSelectLineBold != 0;
    // Unfilled, the selected segments are left out here and drawn thick by DrawSelectedSegments. A
    // filled outline needs every segment to bound its area, so there the thick ones are drawn over
    // it.
    DrawOutlinePath(bold && !fill, canvas, points, fill, nullptr);
    if (bold)
        DrawSelectedSegments(canvas, points);
}

void CKanvelView::DrawSelectedSegments(KvCanvas& canvas, const std::vector<CGlyphPoint>& points)
{
    const KvDrawList list = BuildSelectedSegments(points, Zoom());
    if (list.empty())
        return;
    const KvPen old = canvas.SelectPen({KvPenStyle::Solid, 2, kSelectedSegmentColour});
    canvas.SelectBrush(kHollowBrush);
    canvas.PolyDraw(list.points, list.types, false);
    canvas.SelectPen(old);
}

void CKanvelView::DrawDragStartOutline(KvCanvas& canvas, const std::vector<CGlyphPoint>& points)
{
    // Over a fill the old outline is dotted mid-grey, as the pale solid colour used otherwise
    // could be mistaken for background.
    const KvPen pen = IsFillShown() ? KvPen{KvPenStyle::Dot, 0, kViewGrey} : KvPen{KvPenStyle::Solid, 0, kGhostColour};
    DrawOutlinePath(false, canvas, points, false, &pen);
}

// Joins off-curve points to their neighbours with dotted lines. For on A, off C, on B the pen
// moves to A and draws to C and then B; a further on-curve D is only moved to, so straight
// segments get no control line.
void CKanvelView::DrawControlLines(KvCanvas& canvas, const std::vector<CGlyphPoint>& points)
{
    // Over a fill the pen combines with what is beneath: grey 0x80 gives 0x80 on white and 0x7F on
    // black, so the line shows on both.
    const KvRop2 oldRop = canvas.SetRop2(IsFillShown() ? KvRop2::NotXorPen : KvRop2::CopyPen);
    const KvPen oldPen = canvas.SelectPen({KvPenStyle::Dot, 1, kViewGrey});
    QPoint first;
    bool previousOnCurve = false;
    for (const CGlyphPoint& p : points) {
        const QPoint q = m_mapping.FontToLogical(p.x, p.y);
        if (p.IsContourStart()) {
            canvas.MoveTo(q.x(), q.y());
            first = q;
        } else if (p.IsOnCurve() && previousOnCurve) {
            canvas.MoveTo(q.x(), q.y());
        } else {
            canvas.LineTo(q.x(), q.y());
        }
        // A contour that ends off-curve has its last control joined to the contour's first point;
        // the loop itself draws only towards earlier points.
        if (p.IsContourEnd() && !p.IsOnCurve())
            canvas.LineTo(first.x(), first.y());
        previousOnCurve = p.IsOnCurve();
    }
    canvas.SelectPen(oldPen);
    canvas.SetRop2(oldRop);
}

void CKanvelView::DrawPointBox(KvCanvas& canvas, int x, int y, const KvPen& pen, const KvBrush& brush, bool selected)
{
    const QPoint c = m_mapping.FontToLogical(x, y);
    // Bold selected points take the larger marker size, 4 instead of 3 pixels either side at 96
    // dpi.
    const bool bold = selected && m_doc.m_prefs.bDispSelectPointBold;
    const int hx = bold ? m_nMarkerTolX : m_nPointTolX;
    const int hy = bold ? m_nMarkerTolY : m_nPointTolY;
    const KvPen oldPen = canvas.SelectPen(pen);
    const KvBrush oldBrush = selected ? canvas.SelectBrush(brush) : canvas.CurrentBrush();
    canvas.Rectangle(c.x() - hx, c.y() + hy, c.x() + hx, c.y() - hy);
    canvas.SelectPen(oldPen);
    canvas.SelectBrush(oldBrush);
}

void CKanvelView::DrawPointMarkers(KvCanvas& canvas, const std::vector<CGlyphPoint>& points, bool contourStartArrows)
{
    // Unselected points are drawn with this hollow brush; DrawPointBox switches to a coloured one
    // only for a selected point and then puts this one back.
    canvas.SelectBrush(kHollowBrush);
    const bool fill = IsFillShown();
    for (size_t i = 0; i < points.size(); ++i) {
        const CGlyphPoint& p = points[i];
        const bool selected = p.flags & kPointSelected;
        if (p.IsOnCurve()) {
            DrawPointBox(canvas, p.x, p.y, kRedPen, kRedBrush, selected);
            if (p.IsContourStart() && contourStartArrows)
                DrawContourStartArrow(canvas, points, i);
        } else {
            DrawPointBox(canvas, p.x, p.y, fill ? kAzurePen : kBluePen, fill ? kAzureBrush : kBlueBrush, selected);
        }
    }
}

void CKanvelView::DrawContourStartArrow(KvCanvas& canvas, const std::vector<CGlyphPoint>& points, size_t index)
{
    if (index + 1 >= points.size())
        return;
    const QPoint s = m_mapping.FontToLogical(points[index].x, points[index].y);
    for (size_t j = index + 1; j < points.size(); ++j) {
        const QPoint q = m_mapping.FontToLogical(points[j].x, points[j].y);
        // A point that rounds to the start's pixel gives no direction and a length of zero to
        // divide by, so the next one is tried. If all coincide, no arrow is drawn.
        if (q == s)
            continue;
        const double dx = q.x() - s.x(), dy = q.y() - s.y();
        const double len = std::sqrt(dx * dx + dy * dy);
        // The arrow has a fixed length on screen at any zoom: 10 pixels plus the point tolerance,
        // 13 at 96 dpi, so that it sticks out of the point's marker.
        const int ex = s.x() + kvnum::Round((MulDiv(10, m_nDpiX, 96) + m_nPointTolX) * dx / len);
        const int ey = s.y() + kvnum::Round((MulDiv(10, m_nDpiY, 96) + m_nPointTolY) * dy / len);
        DrawArrow(canvas, s.x(), s.y(), ex, ey, MulDiv(6, m_nDpiY, 96), std::numbers::pi / 4,
                  IsFillShown() ? kArrowFillShown : 0x000000);
        return;
    }
}

void CKanvelView::DrawPointCoordinates(KvCanvas& canvas, const std::vector<CGlyphPoint>& points)
{
    const QFont oldFont = canvas.SelectFont(m_labelFont);
    // The opaque background keeps the labels readable over outline and fill: dark red on pale
    // yellow for on-curve points, dark blue on pale cyan for off-curve ones.
    const KvBkMode oldMode = canvas.SetBkMode(KvBkMode::Opaque);
    for (const CGlyphPoint& p : points) {
        canvas.SetBkColor(p.IsOnCurve() ? 0xA0FFFF : 0xFFFFC6);
        // The label starts 4 units right of and below the point, y running up.
        canvas.SetTextColor(p.IsOnCurve() ? 0x0000C6 : 0xC60000);
        canvas.TextOut(kvnum::Round(p.x * Zoom() + 4), kvnum::Round(p.y * Zoom() - 4),
                       QStringLiteral("%1,%2").arg(p.x).arg(p.y));
    }
    canvas.SetBkColor(0xFFFFFF);
    canvas.SetTextColor(0);
    canvas.SetBkMode(oldMode);
    canvas.SelectFont(oldFont);
}

void CKanvelView::DrawPointNumbers(KvCanvas& canvas, const std::vector<CGlyphPoint>& points)
{
    canvas.SetBkMode(KvBkMode::Transparent);
    const KvColorRef old = canvas.SetTextColor(kViewGrey);
    const QFont oldFont = canvas.SelectFont(font());
    for (size_t i = 0; i < points.size(); ++i) {
        const QPoint q = m_mapping.FontToLogical(points[i].x, points[i].y);
        // Numbers start at 1 and run on across contours, so each is the array index plus one.
        canvas.TextOut(q.x(), q.y(), QString::number(i + 1));
    }
    canvas.SelectFont(oldFont);
    canvas.SetTextColor(old);
}

void CKanvelView::DrawSelectionBox(KvCanvas& canvas)
{
    const CViewData& v = ViewData();
    // A selection without width or height has no frame to draw, but still gets the handles that
    // make sense for it. Its edges may be stored in either order, hence the min and max.
    if (v.m_nSelLeft != v.m_nSelRight && v.m_nSelBottom != v.m_nSelTop) {
        const KvPen old = canvas.SelectPen({KvPenStyle::Dot, 1, kSelectionBoxColour});
        const int l = m_mapping.ToLogical(std::min(v.m_nSelLeft, v.m_nSelRight));
        const int r = m_mapping.ToLogical(std::max(v.m_nSelLeft, v.m_nSelRight));
        const int b = m_mapping.ToLogical(std::min(v.m_nSelBottom, v.m_nSelTop));
        const int t = m_mapping.ToLogical(std::max(v.m_nSelBottom, v.m_nSelTop));
        canvas.MoveTo(l, t);
        canvas.LineTo(r, t);
        canvas.LineTo(r, b);
        canvas.LineTo(l, b);
        canvas.LineTo(l, t);
        canvas.SelectPen(old);
    }
    DrawSelectionHandles(canvas);
}

// Places up to eight handles outside the box at the handle offset. Corner handles need both
// dimensions, the top and bottom ones a height, the side ones a width: a vertical line gets only
// top and bottom, a horizontal line only left and right, a single point none.
void CKanvelView::DrawSelectionHandles(KvCanvas& canvas)
{
    const CViewData& v = ViewData();
    const double z = Zoom();
    // The edges stay unrounded until a handle is placed, so the middles are rounded once and not
    // from edges already rounded.
    const double left = std::min(v.m_nSelLeft, v.m_nSelRight) * z, right = std::max(v.m_nSelLeft, v.m_nSelRight) * z;
    const double top = std::max(v.m_nSelBottom, v.m_nSelTop) * z, bottom = std::min(v.m_nSelBottom, v.m_nSelTop) * z;
    const double ox = m_nHandleOffX, oy = m_nHandleOffY;
    const bool hasWidth = v.m_nSelLeft != v.m_nSelRight, hasHeight = v.m_nSelBottom != v.m_nSelTop;
    auto handle = [&](double x, double y) { DrawSelectionHandle(canvas, kvnum::Round(x), kvnum::Round(y)); };
    if (hasWidth && hasHeight) {
        handle(left - ox, top + oy);
        handle(left - ox, bottom - oy);
        handle(right + ox, top + oy);
        handle(right + ox, bottom - oy);
    }
    if (hasHeight) {
        handle((left + right) / 2, top + oy);
        handle((left + right) / 2, bottom - oy);
    }
    if (hasWidth) {
        handle(left - ox, (top + bottom) / 2);
        handle(right + ox, (top + bottom) / 2);
    }
}

void CKanvelView::DrawSelectionHandle(KvCanvas& canvas, int x, int y)
{
    const int rx = m_nHandleHalfX, ry = m_nHandleHalfY;
    // The brush is whatever the layers before left selected.
    const KvPen old = canvas.SelectPen(kLightGreyPen);
    // A light ring one unit inside the outer one, which is drawn second; a brush that fills would
    // let the outer ellipse cover it.
    canvas.Ellipse(x - rx + 1, y + ry - 1, x + rx - 1, y - ry + 1);
    canvas.SelectPen(IsBoundingBoxShown() ? kBlackPen : kGreyPen);
    canvas.Ellipse(x - rx, y + ry, x + rx, y - ry);
    canvas.SelectPen(old);
}

void CKanvelView::DrawTransformCentre(KvCanvas& canvas)
{
    const CViewData& v = ViewData();
    // A box without width or height shows neither the rotate and skew icons nor the centre.
    if (v.m_nSelLeft == v.m_nSelRight || v.m_nSelBottom == v.m_nSelTop)
        return;
    const double z = Zoom();
    const int l = kvnum::Round(std::min(v.m_nSelLeft, v.m_nSelRight) * z);
    const int r = kvnum::Round(std::max(v.m_nSelLeft, v.m_nSelRight) * z);
    const int t = kvnum::Round(std::max(v.m_nSelBottom, v.m_nSelTop) * z);
    const int b = kvnum::Round(std::min(v.m_nSelBottom, v.m_nSelTop) * z);
    const int dx = m_nHandleDistX, dy = m_nHandleDistY, w = m_nHandleIconW, h = m_nHandleIconH;
    const int m = (l + r) / 2, mv = (t + b) / 2;
    // An icon at logical (x, y) covers x..x + w and y..y + h (y up).
    auto icon = [&](size_t which, int x, int y) {
        const QPixmap& pix = m_handleIcons[which];
        if (pix.isNull())
            return;
        // A pixmap is placed by its top-left corner, which in y-up coordinates is (x, y + h).
        canvas.DrawPixmap(QRect(canvas.LPtoDP({x, y + h}), QSize(w, h)), pix);
    };
    if (!m_bCapture) {
        // The icons' outer edges lie at the handle distance from the box. At 96 dpi distance and
        // icon size are both 32, so for a left edge at 100 the icon covers 68 to 100 and touches
        // the box.
        icon(0, l - dx, t + dy - h);
        icon(1, r + dx - w, t + dy - h);
        icon(2, r + dx - w, b - dy);
        icon(3, l - dx, b - dy);
        icon(5, r + dx - w, mv - h / 2);
        icon(6, m - w / 2, b - dy);
        icon(7, l - dx, mv - h / 2);
        icon(8, m - w / 2, t + dy - h);
    }
    // The centre icon is drawn during a drag too and is centred on the stored point, which need
    // not be the middle of the box.
    icon(4, kvnum::Round(v.m_nTransformCenterX * z - w / 2.0), kvnum::Round(v.m_nTransformCenterY * z - h / 2.0));
}
