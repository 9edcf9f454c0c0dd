#pragma once
// SVG import: the drawable elements of an SVG file (rect, circle, ellipse, line,
// polyline, polygon, path with every path command and elliptical arcs, arc flags
// also in the compact form without separators) become
// figures of double-precision points with on-curve, contour-start and contour-end
// flags, in SVG user units with y pointing down. The placement step then scales the
// figures so that the canvas height fills the font's ascent plus descent, joins open
// figures that meet end to end, and gives whole font units.
//
// The file is read with QtXml: no DTD is loaded, no external entity resolved, and
// entity expansion is capped by the XML reader, so a file from outside cannot reach
// the network or other files. Styles, text, images, "use" references and nested
// canvases are outside the import.

#include "geometry/dbpoint.h"
#include "geometry/glyphpoint.h"

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class CKanvelDoc;

// One drawable element's points. kind: 0 rectangle, 1 path, 2 circle, 3 ellipse,
// 4 line, 5 polygon or polyline (recorded only).
class CSVGFigure {
public:
    CSVGFigure() = default;
    explicit CSVGFigure(int figureKind) : kind(figureKind) {}
    virtual ~CSVGFigure() = default;
    CSVGFigure(const CSVGFigure&) = default;
    CSVGFigure& operator=(const CSVGFigure&) = default;
    // Moved, not copied, into the figure list: a drawing can hold many thousands.
    CSVGFigure(CSVGFigure&&) noexcept = default;
    CSVGFigure& operator=(CSVGFigure&&) noexcept = default;

    int kind = 0;
    std::vector<CDBGlyphPoint> points;
};

class CSVG {
public:
    CSVG() = default;
    virtual ~CSVG() = default;

    // Walks the document from its root element, then moves every point by minus the
    // canvas origin. False, with no figure kept, when elements nest deeper than
    // kMaxSvgNesting (the walk goes one call deeper per level) or the progress callback
    // stopped the walk (Cancelled()).
    bool Parse(const QDomDocument& document, double tolerance);
    void ParseElement(const QDomElement& element);

    void ParseRect(const QDomElement& element);
    void ParseCircle(const QDomElement& element);
    void ParseEllipse(const QDomElement& element);
    void ParseLine(const QDomElement& element);
    void ParsePolyline(const QDomElement& element);
    void ParsePolygon(const QDomElement& element);
    // The "d" attribute: one figure of kind 1 whenever the attribute is not empty.
    void ParsePath(const QDomElement& element);

    // Applies a "transform" text to the figure's points in place; a text that does
    // not parse changes nothing.
    static void ApplyTransform(const QString& transform, CSVGFigure& figure);
    // True with the attribute's text when it exists and is not empty; names are
    // matched exactly.
    static bool GetAttribute(const QDomElement& element, const QString& name, QString& value);
    // The number part of text; unit receives the trailing unit, lowercased.
    static QString SplitUnit(const QString& text, QString& unit);
    static double GetUnitFactor(const QString& unit);
    // First position at or after pos that is no tab, line feed, carriage return or space.
    static size_t SkipSpaces(const std::string& text, size_t pos);
    // Reads one number token from pos; returns the position after it. An empty token
    // means that no number stands at pos.
    static size_t ReadNumberToken(const std::string& text, size_t pos, std::string& token);
    // The decimal value at the start of text (sign, digits, fraction, exponent); 0
    // when text starts no number; infinite when the exponent is too large.
    static double LeadingNumber(const std::string& text);

    // Appends the quadratic pieces of an elliptical arc in centre form (angles in
    // radians, sweep negative for the clockwise direction); the start point itself is
    // not appended.
    static void ArcToQuadratics(std::vector<CDBGlyphPoint>& out, double x1, double y1, double x2, double y2, double cx,
                                double cy, double rx, double ry, double startAngle, double sweep, double rotation);

    double m_dTolerance = 0.0;
    CDBPoint m_ptOrigin{0.0, 0.0};
    double m_dCanvasWidth = 0.0;
    double m_dCanvasHeight = 0.0;
    double m_dCurrentX = 0.0;
    double m_dCurrentY = 0.0;
    // The em height (ascent + descent) the canvas height will fill: cubics are
    // converted at that size, the tolerance being in font units. 0: not known, and
    // they are converted at the size of a canvas of at least 1000 units.
    double m_dEmHeight = 0.0;
    // Told how far the walk has come, 0 to 1, between elements and while a path is
    // read; false stops the walk. elementCount: the elements the document holds, for
    // the share of each.
    std::function<bool(double)> m_progress;
    int m_nElementCount = 0;
    bool Cancelled() const { return m_bCancelled; }
    std::vector<CSVGFigure> m_arrFigures;
    QString m_strGroupTransform;
    bool m_bGroupTransformSet = false;

private:
    // The element's own transform, then the group transform; then the figure is kept.
    void FinishFigure(const QDomElement& element, CSVGFigure& figure);
    void ParsePointList(const QDomElement& element, bool polygon);
    void ReadCanvas(const QDomElement& element);

    // Reports the walk's progress with `within` of the element at hand read; false
    // once the walk is to stop.
    bool ReportProgress(double within);

    int m_nDepth = 0;
    bool m_bTooDeep = false;
    int m_nElementsDone = 0;
    bool m_bCancelled = false;
};

// The deepest nesting of elements an SVG file may have; drawings nest a few levels,
// and a deeper file is refused before a document tree is built for it.
inline constexpr int kMaxSvgNesting = 256;

// Results of ReadSvgOutline.
enum class SvgReadResult {
    Ok,            // outline (possibly empty) and advance width set
    NotLoaded,     // not well-formed XML or not readable
    TooDeep,       // elements nested deeper than kMaxSvgNesting
    NoCanvas,      // no usable canvas height: the drawing has no scale
    OutOfRange,    // a point falls outside the 16-bit coordinate range
    Cancelled,     // the progress callback asked to stop
};

// Told how far a read has come, 0 to 100; false stops the read (Cancelled).
using SvgReadProgress = std::function<bool(int percent)>;

// The placed outline of an SVG drawing: the figures scaled into the em box of the
// given ascent and descent (y up), open figures joined or closed, whole units with
// the selected flag added. advanceWidth is the canvas width at the same scale,
// truncated (0..32767).
struct SvgOutline {
    std::vector<CGlyphPoint> points;
    int32_t advanceWidth = 0;
};

SvgReadResult ReadSvgOutline(const QByteArray& bytes, int ascent, int descent, double tolerance, SvgOutline& outline,
                             const SvgReadProgress& progress = {});

// Steps 7 and 8 of the import on already parsed figures: placement and joining.
// Fails with OutOfRange when a point cannot be stored, NoCanvas without a canvas height.
SvgReadResult PlaceSvgFigures(const CSVG& svg, int ascent, int descent, SvgOutline& outline);

// The document's SVG import: the file's drawing added, selected, to the glyph of the
// active outline edit window, as one undoable step. False (with "ファイルの読み込みに
// 失敗しました。" when showMessages) when the file cannot be read, is not
// well-formed, has no canvas height or a point out of range, and silently when no
// outline edit window of the document is active; the glyph is then unchanged. The
// message names the cause of a refusal (SvgRefusalMessage).
bool ImportSvgFile(CKanvelDoc& doc, const QString& path, double tolerance, bool showMessages);
// The same, the progress window shown once the read has taken progressDelayMs: its
// Cancel stops the read and leaves the glyph as it was (false, no message).
bool ImportSvgFile(CKanvelDoc& doc, const QString& path, double tolerance, bool showMessages, int progressDelayMs);

// How long an import runs before it shows its progress and offers to cancel.
inline constexpr int kImportProgressDelayMs = 1000;

// The message of a refused SVG or metafile.
inline constexpr const char* kImportReadFailedMessage = "ファイルの読み込みに失敗しました。";
// The message with the cause of the refusal on a line of its own (MessageWithCause).
QString ImportReadFailedMessage(const QString& cause);
// The cause of a drawing too wide for the outline's coordinates.
inline const QString kImportOutOfRangeCause = QStringLiteral("座標が範囲（-32768～32767）を超えています。");
// The message of a refused SVG: the read-failed message with the cause of result
// (the plain message for a file that cannot be read).
QString SvgRefusalMessage(SvgReadResult result);
