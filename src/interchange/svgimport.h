#pragma once
// SVG import: the drawable elements of an SVG file (rect, circle, ellipse, line,
// polyline, polygon, path with every path command and elliptical arcs, arc flags
// also in the compact form without separators) become
// figures of double-precision points with on-curve, contour-start and contour-end
// flags, in SVG user units with y pointing down. The placement step then scales the
// figures so that the canvas height fills the font's ascent plus descent, joins open
// figures that meet end to end, and gives whole font units.
//
// The file is read in one pass by Qt's streaming XML reader, element by element in
// document order, without building a document tree: no DTD is loaded, no external
// entity resolved, and entity expansion is capped by the reader, so a file from
// outside cannot reach the network or other files. Element and attribute names are
// taken as written (prefix included; no namespace processing). Styles, text, images,
// "use" references and nested canvases are outside the import.

#include "geometry/dbpoint.h"
#include "geometry/glyphpoint.h"
#include "platform/refusalcause.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QXmlStreamAttributes>

#include <cstdint>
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

    // Reads the XML text and walks its elements from the root, then moves every point
    // by minus the canvas origin. False, with no figure kept, when the text is not
    // well-formed XML (NotLoaded()), elements nest deeper than kMaxSvgNesting below the
    // root (TooDeep()) or the progress callback stopped the walk (Cancelled()).
    bool Parse(const QByteArray& document, double tolerance);
    // One element met by the walk, by its name (any letter case) and attributes; false
    // when its children are to be passed over.
    bool ParseElement(QStringView name, const QXmlStreamAttributes& element);

    void ParseRect(const QXmlStreamAttributes& element);
    void ParseCircle(const QXmlStreamAttributes& element);
    void ParseEllipse(const QXmlStreamAttributes& element);
    void ParseLine(const QXmlStreamAttributes& element);
    void ParsePolyline(const QXmlStreamAttributes& element);
    void ParsePolygon(const QXmlStreamAttributes& element);
    // The "d" attribute: one figure of kind 1 whenever the attribute is not empty.
    void ParsePath(const QXmlStreamAttributes& element);

    // Applies a "transform" text to the figure's points in place; a text that does
    // not parse changes nothing.
    static void ApplyTransform(const QString& transform, CSVGFigure& figure);
    // True with the attribute's text when it exists and is not empty; names are
    // matched exactly.
    static bool GetAttribute(const QXmlStreamAttributes& element, QStringView name, QString& value);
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
    // Told how far the walk has come through the text, 0 to 1, at each element and
    // while a path is read; false stops the walk.
    std::function<bool(double)> m_progress;
    bool Cancelled() const { return m_bCancelled; }
    bool TooDeep() const { return m_bTooDeep; }
    bool NotLoaded() const { return m_bNotLoaded; }
    std::vector<CSVGFigure> m_arrFigures;
    QString m_strGroupTransform;
    bool m_bGroupTransformSet = false;

private:
    // The element's own transform, then the group transform; then the figure is kept.
    void FinishFigure(const QXmlStreamAttributes& element, CSVGFigure& figure);
    void ParsePointList(const QXmlStreamAttributes& element, bool polygon);
    void ReadCanvas(const QXmlStreamAttributes& element);

    // Reports the walk's progress with `within` of the element at hand read; false
    // once the walk is to stop.
    bool ReportProgress(double within);

    bool m_bTooDeep = false;
    bool m_bNotLoaded = false;
    bool m_bCancelled = false;
    // The element at hand spans these characters of the text, which holds
    // m_dTextLength: the walk's progress.
    double m_dElementStart = 0.0;
    double m_dElementEnd = 0.0;
    double m_dTextLength = 1.0;
};

// The deepest nesting of elements below the root an SVG file may have; drawings nest
// a few levels, and a deeper file is refused.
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

// The largest SVG or metafile that is imported; a larger one is refused from its
// length before it is read (no glyph's drawing comes near it).
inline constexpr uint64_t kMaxImportFileBytes = uint64_t(256) << 20;
// The cause of a drawing too wide for the outline's coordinates.
inline const QString kImportOutOfRangeCause = QStringLiteral("座標が範囲（-32768～32767）を超えています。");
// The message of a refused SVG: the read-failed message with the cause of result
// (the plain message for a file that cannot be read).
QString SvgRefusalMessage(SvgReadResult result);
