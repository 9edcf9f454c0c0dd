#include "editview/printpainter.h"

#include "document/chardata.h"
#include "document/fontkind.h"
#include "platform/codeconvert.h"
#include "platform/numbers.h"
#include "platform/safesavedevice.h"

#include <QFont>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <cmath>
#include <optional>

namespace {

// Pens and colours of the sheets (widths in 0.01 mm).
constexpr int kFramePenWidth = 5;
constexpr int kOutlinePenWidth = 10;
constexpr int kMarkerPenWidth = 10;
constexpr int kMarkerHalfSize = 50;
const QColor kNoGlyphGrey(0xE2, 0xE2, 0xE2);
const QColor kOnCurveMarker(0xFF, 0, 0);
const QColor kOffCurveMarker(0, 0, 0xFF);

// The label faces (heights in 0.01 mm): the mincho face of the labels, the Western
// face of a Western font's reference characters.
const QString kLabelFace = QStringLiteral("ＭＳ 明朝");
const QString kWesternFace = QStringLiteral("Arial");
constexpr int kNormalLabelHeight = 350;
constexpr int kSmallLabelHeight = 250;
constexpr int kHeaderBandHeight = 1000;
constexpr int kFooterBandHeight = 600;

QFont PrintFont(const QString& face, int height)
{
    QFont font(face);
    font.setPixelSize(height);
    font.setWeight(QFont::Normal);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QPointF Mid(const QPointF& a, const QPointF& b)
{
    return (a + b) / 2.0;
}

} // namespace

QPainterPath GlyphOutlinePath(std::span<const CGlyphPoint> points)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    size_t s = 0;
    while (s < points.size()) {
        size_t e = s;
        while (e + 1 < points.size() && !points[e].IsContourEnd())
            ++e;
        const size_t n = e - s + 1;
        auto at = [&](size_t k) { return QPointF(points[s + k].x, points[s + k].y); };
        auto on = [&](size_t k) { return points[s + k].IsOnCurve(); };
        QPointF start;
        size_t from = 0, to = n;   // the points after the start, in order
        if (on(0)) {
            start = at(0);
            from = 1;
        } else if (on(n - 1)) {
            start = at(n - 1);
            to = n - 1;
        } else {
            start = Mid(at(n - 1), at(0));
        }
        path.moveTo(start);
        bool hasControl = false;
        QPointF control;
        for (size_t k = from; k < to; ++k) {
            const QPointF p = at(k);
            if (on(k)) {
                if (hasControl)
                    path.quadTo(control, p);
                else
                    path.lineTo(p);
                hasControl = false;
            } else {
                if (hasControl)
                    path.quadTo(control, Mid(control, p));
                control = p;
                hasControl = true;
            }
        }
        if (hasControl)
            path.quadTo(control, start);
        else
            path.lineTo(start);
        path.closeSubpath();
        s = e + 1;
    }
    return path;
}

KvPrinterMetrics PrinterMetricsOf(const QPageLayout& layout)
{
    const QRectF full = layout.fullRect(QPageLayout::Millimeter);
    const QRectF paint = layout.paintRect(QPageLayout::Millimeter);
    KvPrinterMetrics m;
    m.offsetX = kvnum::Round((paint.left() - full.left()) * 100);
    m.offsetY = kvnum::Round((paint.top() - full.top()) * 100);
    m.paperWidth = kvnum::Round(full.width() * 100);
    m.paperHeight = kvnum::Round(full.height() * 100);
    return m;
}

void PrepareHimetricPainter(QPainter& painter, const QPagedPaintDevice& device)
{
    painter.resetTransform();
    painter.scale(device.logicalDpiX() / 2540.0, device.logicalDpiY() / 2540.0);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
}

KvPrintPainter::KvPrintPainter(const KvPrintSettings& settings, KvPrintFont& font, const KvPrintLayout& layout,
                               const KvPrintPageFrame& frame)
    : m_settings(settings), m_font(font), m_layout(layout), m_frame(frame)
{
}

void KvPrintPainter::PaintPage(QPainter& painter, int32_t pageNumber)
{
    if (pageNumber < 1 || pageNumber > m_layout.PageCount())
        return;
    const KvPrintPage& page = m_layout.pages[size_t(pageNumber - 1)];
    for (const KvPrintCell& cell : m_layout.CellsOf(pageNumber)) {
        if (cell.blank)
            continue;
        std::span<const CGlyphPoint> outline;
        if (cell.withOutline)
            outline = m_font.Outline(cell.code, cell.glyph, m_layout.labelCodeType, page.vertical);
        DrawPrintCell(painter, cell, outline);
    }

    painter.save();
    painter.setPen(Qt::black);
    painter.setFont(PrintFont(kLabelFace, kNormalLabelHeight));
    const int l = m_frame.left, r = m_frame.right;
    const QRect header(l, m_frame.top, r - l, kHeaderBandHeight);
    if (m_settings.bPrintFontName)
        painter.drawText(header, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, m_font.FaceName());
    if (page.vertical)
        painter.drawText(header, Qt::AlignRight | Qt::AlignTop | Qt::TextSingleLine, QStringLiteral("縦書き"));
    if (m_settings.bPrintPageNumber)
        painter.drawText(QRect(l, m_frame.bottom - kFooterBandHeight, r - l, kFooterBandHeight),
                         Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine, QString::number(pageNumber));
    painter.restore();
}

void KvPrintPainter::DrawPrintCell(QPainter& painter, const KvPrintCell& cell, std::span<const CGlyphPoint> outline)
{
    const KvPrintCellStyle& style = m_layout.style;
    const int64_t e = style.cellSize;
    const int64_t u = m_font.UnitsPerEm();
    const int64_t asc = m_font.Ascent();
    int64_t t = asc + m_font.Descent();
    if (t <= 0)
        t = u > 0 ? u : 1;   // a font without a usable ascent and descent still scales by its em
    const int64_t a = cell.advance;
    const int64_t s = (u - a) * e / t / 2;
    const int64_t x = cell.x;
    const int64_t top = -int64_t(cell.y);
    const int64_t boxWidth = a * e / t;

    painter.save();
    if (cell.withOutline && !outline.empty()) {
        QTransform toCell;
        toCell.translate(double(x + s), double(top) + double(asc * e) / double(t));
        toCell.scale(double(e) / double(t), -double(e) / double(t));
        const QPainterPath path = toCell.map(GlyphOutlinePath(outline));
        if (style.filled) {
            painter.fillPath(path, Qt::black);
        } else {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(Qt::black, kOutlinePenWidth));
            painter.drawPath(path);
        }
        if (style.markers) {
            painter.setBrush(Qt::NoBrush);
            for (const CGlyphPoint& p : outline) {
                const int64_t px = x + s + e * p.x / t;
                const int64_t py = top + asc * e / t - e * p.y / t;
                const QRectF box(double(px - kMarkerHalfSize), double(py - kMarkerHalfSize), 2.0 * kMarkerHalfSize,
                                 2.0 * kMarkerHalfSize);
                if (p.IsOnCurve()) {
                    painter.setPen(QPen(kOnCurveMarker, kMarkerPenWidth));
                    painter.drawRect(box);
                } else {
                    painter.setPen(QPen(kOffCurveMarker, kMarkerPenWidth));
                    painter.drawEllipse(box);
                }
            }
        }
    } else if (!cell.withOutline) {
        painter.fillRect(QRectF(double(x + s), double(top), double(boxWidth), double(e)), kNoGlyphGrey);
    }

    // The advance box.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::black, kFramePenWidth));
    painter.drawRect(QRectF(double(x + s), double(top), double(boxWidth), double(e)));

    // The code label and, beside it, the character in a system face for comparison.
    const int labelHeight = style.smallLabels ? kSmallLabelHeight : kNormalLabelHeight;
    painter.setFont(PrintFont(kLabelFace, labelHeight));
    const bool eudc = m_font.IsEudcMode();
    const int32_t kind = m_font.FontKind();
    const int64_t w = eudc || kind == kFontKindSymbol ? e : 2 * e / 3;
    const double bandTop = double(top + e + style.labelTop);
    const double bandHeight = double(style.labelBottom - style.labelTop);
    painter.drawText(QRectF(double(x), bandTop, double(w), bandHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                     QString::number(cell.code, 16).toUpper());
    if (!eudc && (kind == kFontKindJapanese || kind == kFontKindWestern) && cell.withOutline) {
        const uint32_t unicode = m_font.CodeToUnicode(cell.code, m_layout.labelCodeType);
        const bool shown = unicode != 0 && (m_layout.labelCodeType != kCodeTypeUnicode || unicode < 0x10000)
                           && !IsPrivateUseCode(unicode);   // labelled by its number alone
        if (shown) {
            if (kind == kFontKindWestern)
                painter.setFont(PrintFont(kWesternFace, labelHeight));
            const char32_t ch = unicode;
            painter.drawText(QRectF(double(x + 2 * e / 3), bandTop, double(e - 2 * e / 3), bandHeight),
                             Qt::AlignHCenter | Qt::AlignVCenter, QString::fromUcs4(&ch, 1));
        }
    }
    painter.restore();
}

bool PrintLayoutPages(QPagedPaintDevice& device, KvPrintPainter& pages, KvPrintPageSpan span)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    try {
        for (int32_t n = span.first; n <= span.last; ++n) {
            if (n != span.first)
                device.newPage();
            PrepareHimetricPainter(painter, device);
            pages.PaintPage(painter, n);
        }
    } catch (...) {
        painter.end();
        throw;
    }
    return painter.end();
}

bool PrintLayoutToPdfFile(const QString& path, const KvPdfSheetSetup& setup, KvPrintPainter& pages,
                          KvPrintPageSpan span)
{
    // A pipe, a socket or a device in the file's place is no print to replace, and a
    // link to nothing would be written through to make its target somewhere else.
    if (const KvFileType there = FileTypeAt(path); there != KvFileType::regularFile && there != KvFileType::missing)
        throw KvPdfFileError{FileException(FileException::invalidFile, path)};
    // The writer ignores what its writes return; the device keeps the failure.
    std::optional<SafeSaveDevice> out;
    try {
        out.emplace(path);
    } catch (const FileException& e) {
        throw KvPdfFileError{e};
    }
    {
        QPdfWriter writer(&*out);
        writer.setResolution(setup.resolution);
        writer.setPageLayout(setup.page);
        writer.setTitle(setup.title);
        writer.setCreator(setup.creator);
        if (!PrintLayoutPages(writer, pages, span))
            return false;   // the device goes unfinished: its file is removed
    }
    try {
        out->Commit();
    } catch (const FileException& e) {
        throw KvPdfFileError{e};
    }
    return true;
}
