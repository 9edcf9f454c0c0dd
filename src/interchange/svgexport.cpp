// A glyph's outline as SVG path data, and the stand-alone SVG file of one glyph.

#include "interchange/svgexport.h"

#include "document/kanveldoc.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/safesavefile.h"

#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QGuiApplication>

#include <cmath>

namespace {

// Coordinates are doubles because the midpoint of two whole-number points can fall on a half unit.
struct PathPoint {
    double x = 0;
    double y = 0;
    bool on = true;
};

PathPoint Midpoint(const PathPoint& a, const PathPoint& b)
{
    return {(a.x + b.x) / 2.0, (a.y + b.y) / 2.0, true};
}

// A coordinate pair: whole numbers when ten times both values truncate to
// multiples of ten, else one decimal each.
void AppendPair(QByteArray& out, double x, double y)
{
    // Tenths decide the form for both values together: (12, 12.5) gives 120 and 125, so the pair
    // is written "12.0,12.5", while (12, 13) is written "12,13". Midpoints of font units end in .0
    // or .5, so one decimal loses nothing.
    const long long tx = static_cast<long long>(x * 10.0);
    const long long ty = static_cast<long long>(y * 10.0);
    if (tx % 10 == 0 && ty % 10 == 0) {
        out += QByteArray::number(tx / 10);
        out += ',';
        out += QByteArray::number(ty / 10);
    } else {
        out += QByteArray::number(x, 'f', 1);
        out += ',';
        out += QByteArray::number(y, 'f', 1);
    }
}

// Appends to the caller's buffer and keeps only references, so the buffer and the style must
// outlive the writer.
class PathWriter {
public:
    PathWriter(QByteArray& out, const SvgPathStyle& style) : m_out(out), m_style(style) {}

    void Point(char command, const PathPoint& p)
    {
        // Command 0 writes the pair alone, for the points that follow a "Q" already written.
        if (command)
            m_out += command;
        AppendPair(m_out, p.x, m_style.flipY ? m_style.ascent - p.y : p.y);
        m_out += ' ';
    }

    // One contour; closed when its end point was found.
    void Contour(std::vector<PathPoint> run, bool closed)
    {
        if (run.empty())
            return;
        // Only a closed contour can be turned to another start, since its last point joins its
        // first. An open one that starts on a control point keeps that point as its "M".
        if (closed && !run.front().on) {
            // Begin at the on-curve point the control-point start implies.
            if (run.back().on) {
                // Moving the last point to the front keeps the order round the loop: control A, on
                // B, control C, on D becomes D A B C, and C later curves back to D.
                run.insert(run.begin(), run.back());
                run.pop_back();
            } else {
                run.insert(run.begin(), Midpoint(run.back(), run.front()));
            }
        }
        const size_t n = run.size();
        Point('M', run[0]);
        size_t i = 1;
        while (i < n) {
            if (run[i].on) {
                Point('L', run[i]);
                ++i;
                continue;
            }
            // Collects control and end points in turn for one "Q". On-curve P followed by controls
            // A and B and on-curve C gives A, mid(A,B), B, C: two curves, the first ending at the
            // midpoint.
            std::vector<PathPoint> list{run[i]};
            size_t j = i;
            if (j + 1 == n) {
                // A lone control point at the end of a closed contour curves back to the start; in
                // an open one it has no end point, and the size check below drops it.
                if (closed)
                    list.push_back(run[0]);
            } else {
                while (j + 1 < n) {
                    ++j;
                    if (run[j].on) {
                        list.push_back(run[j]);
                        break;
                    }
                    list.push_back(Midpoint(run[j - 1], run[j]));
                    list.push_back(run[j]);
                    if (j + 1 == n && closed)
                        list.push_back(run[0]);
                }
            }
            if (list.size() > 1) {
                m_out += 'Q';
                // An open contour that ends on a control point leaves an odd list, such as A,
                // mid(A,B), B; the last control is cut so that the "Q" holds whole pairs.
                const size_t count = list.size() - list.size() % 2;
                for (size_t k = 0; k < count; ++k)
                    Point(0, list[k]);
            }
            // Here j is the last point the curve run used, either its on-curve end or the
            // contour's final point.
            i = j + 1;
        }
        if (closed)
            m_out += m_style.blankAfterClose ? "z " : "z";
    }

private:
    QByteArray& m_out;
    const SvgPathStyle& m_style;
};

PathPoint ToPathPoint(const CGlyphPoint& p)
{
    return {double(p.x), double(p.y), p.IsOnCurve()};
}

// Shows the wait cursor while it lives, where there is a screen to show it on.
class WaitCursor {
public:
    // The cast gives null when there is no application object or only a console one, and then no
    // cursor is touched.
    WaitCursor() : m_shown(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
    {
        if (m_shown)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitCursor()
    {
        // Qt stacks override cursors, so each one set needs exactly one restore; a copy of this
        // object would restore twice, hence the deleted copy operations.
        if (m_shown)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    bool m_shown;
};

const char kSvgDoctype[] =
    "<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\r\n";

} // namespace

// Splits the point array into contours by their flags and hands each to the writer as its own
// copy, which the writer may reorder without touching the glyph.
QByteArray SvgPathData(const std::vector<CGlyphPoint>& points, const SvgPathStyle& style)
{
    QByteArray out;
    PathWriter writer(out, style);
    const size_t n = points.size();
    size_t i = 0;
    while (i < n) {
        if (!points[i].IsContourStart()) {
            ++i;   // outside every contour
            continue;
        }
        std::vector<PathPoint> run{ToPathPoint(points[i])};
        // A single point flagged both start and end is already a closed contour, so the loop below
        // is then not entered.
        bool closed = points[i].IsContourEnd();
        size_t j = i + 1;
        // Stops in front of the next contour start without taking it, so a contour with no end
        // flag cannot swallow its neighbour.
        while (!closed && j < n && !points[j].IsContourStart()) {
            run.push_back(ToPathPoint(points[j]));
            closed = points[j].IsContourEnd();
            ++j;
        }
        if (closed || !style.skipOpenContours)
            writer.Contour(std::move(run), closed);
        i = j;
    }
    return out;
}

QByteArray BuildGlyphSvgText(const std::vector<CGlyphPoint>& points, uint16_t width, uint16_t height, int32_t ascent)
{
    const QByteArray w = QByteArray::number(width);
    const QByteArray h = QByteArray::number(height);
    QByteArray text;
    text += "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
    text += "<!-- Generator: Tornvik System Kanvel -->\r\n";
    text += kSvgDoctype;
    text += "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" x=\"0px\" y=\"0px\" width=\"" + w
            + "px\" height=\"" + h + "px\" viewBox=\"0 0 " + w + " " + h + "\">\r\n";
    text += "<path fill=\"#000000\" d=\"";
    SvgPathStyle style;
    style.flipY = true;
    style.ascent = ascent;
    style.blankAfterClose = true;
    // Open contours are written too; an SVG fill joins the ends of an open subpath by itself, so
    // they still show as filled shapes.
    style.skipOpenContours = false;
    text += SvgPathData(points, style);
    text += "\"/>\r\n</svg>\r\n";
    return text;
}

// Two separate try blocks tell a file that could not be made from one that could not be written.
// On failure the callback runs once, after any clean-up, and must not be empty; only FileException
// is caught here.
bool WriteFileSafely(const QString& path, const QByteArray& bytes,
                     const std::function<void(const FileException& e, bool opening)>& failure)
{
    std::unique_ptr<SafeSaveFile> file;
    try {
        file = std::make_unique<SafeSaveFile>(path);
    } catch (const FileException& e) {
        failure(e, true);
        return false;
    }
    try {
        file->Write(bytes.constData(), size_t(bytes.size()));
        file->Commit();
    } catch (const FileException& e) {
        // A rename that failed keeps the complete new file beside the target; these
        // outputs are made again in a moment, so nothing is left behind.
        const QString kept = file->KeptPath();
        file->Abort();
        if (!kept.isEmpty())
            QFile::remove(kept);
        failure(e, false);
        return false;
    }
    return true;
}

bool WriteFileSafely(const QString& path, const QByteArray& bytes, bool report)
{
    return WriteFileSafely(path, bytes, [report](const FileException& e, bool opening) {
        if (!report)
            return;
        if (opening)
            ReportFileOpenError(e);
        else
            ReportFileWriteError(e);
    });
}

bool ExportGlyphSvg(const QString& path, const std::vector<CGlyphPoint>& points, uint16_t advanceWidth,
                    int32_t ascent, int32_t descent, bool reportErrors)
{
    // With ascent 880 and descent 120 the canvas is 1000 high, and a point at y = -120 is written
    // as 880 + 120 = 1000, the bottom edge.
    const QByteArray text = BuildGlyphSvgText(points, advanceWidth, uint16_t(ascent + descent), ascent);
    WaitCursor wait;
    return WriteFileSafely(path, text, reportErrors);
}

bool ExportGlyphSvg(const CKanvelDoc& doc, const CCharData& character, const QString& path, bool reportErrors)
{
    return ExportGlyphSvg(path, character.m_arrPoints, doc.GetAdvanceWidth(character.m_nGlyphIndex), doc.m_nAscent,
                          doc.m_nDescent, reportErrors);
}
