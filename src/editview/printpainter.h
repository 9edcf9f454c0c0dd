#pragma once
// Drawing the pages of a glyph-sheet print job with QPainter onto any paged device
// (a printer, a PDF file, the preview's page image): the cells with their glyphs,
// advance boxes, code labels and reference characters, the point markers of the
// outline layouts, the face name on top, 縦書き on vertical pages and the page
// number below. Glyphs are painter paths, so a PDF keeps them as vectors.
//
// The painter is prepared so that one logical unit is 0.01 mm and the origin is the
// printable area's top-left corner, y downwards; the layout's upward y is negated.

#include "editview/printlayout.h"
#include "platform/exceptions.h"

#include <QPageLayout>
#include <QPainterPath>

class QPagedPaintDevice;
class QPainter;

class KvPrintPainter {
public:
    KvPrintPainter(const KvPrintSettings& settings, KvPrintFont& font, const KvPrintLayout& layout,
                   const KvPrintPageFrame& frame);

    // Draws page pageNumber (1-based); nothing for a page the layout does not have.
    // Throws FileException when an outline cannot be read.
    void PaintPage(QPainter& painter, int32_t pageNumber);

    // One glyph cell: the glyph (or the grey advance box), the frame of the advance
    // box and the labels. Top-left (x, top) in painter units.
    void DrawPrintCell(QPainter& painter, const KvPrintCell& cell, std::span<const CGlyphPoint> outline);

private:
    const KvPrintSettings& m_settings;
    KvPrintFont& m_font;
    const KvPrintLayout& m_layout;
    KvPrintPageFrame m_frame;
};

// The outline as a path in font units (y up), contours as TrueType defines them (an
// off-curve start begins at the implied on-curve point). Filled with the winding rule.
QPainterPath GlyphOutlinePath(std::span<const CGlyphPoint> points);

// The printable area's offset and the paper's size of a page layout, 0.01 mm.
KvPrinterMetrics PrinterMetricsOf(const QPageLayout& layout);

// Scales and places a painter on device so that one unit is 0.01 mm from the
// printable area's corner.
void PrepareHimetricPainter(QPainter& painter, const QPagedPaintDevice& device);

// Prints the span's pages on device, one after another. False when the painter
// cannot start on the device or cannot finish the job. Throws FileException when an
// outline cannot be read.
bool PrintLayoutPages(QPagedPaintDevice& device, KvPrintPainter& pages, KvPrintPageSpan span);

// The paper of a PDF print and what its document properties say.
struct KvPdfSheetSetup {
    QPageLayout page;
    int resolution = 1200;   // dots per inch of the PDF writer's device
    QString title;
    QString creator;
};

// A PDF file that could not be made or written; the cause names that file (a
// FileException of its own is the font's).
struct KvPdfFileError {
    FileException error;
};

// Prints the span's pages into a PDF file at path. The pages are written into a
// file beside it that takes its place only once every byte is on the disk: a
// failure leaves an earlier file as it was and nothing of the new one. False when
// the painter cannot start or finish (nothing written either). Throws KvPdfFileError
// when the file cannot be made or written, FileException when an outline cannot be
// read.
bool PrintLayoutToPdfFile(const QString& path, const KvPdfSheetSetup& setup, KvPrintPainter& pages,
                          KvPrintPageSpan span);
