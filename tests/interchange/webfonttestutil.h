#pragma once
// What the web-font and SVG export tests share: a source document with chosen
// metrics, glyphs written point by point, the outside checkers (fontTools and
// freetype-py through webfont_check.py, ots-sanitize, xmllint, rsvg-convert) and a
// raster comparison of an SVG path with FreeType's rendering of the same glyph.

#include "document/kanveldoc.h"
#include "geometry/glyphpoint.h"
#include "glyfoutlines.h"
#include "testenv.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <memory>
#include <vector>

namespace webfonttest {

// Outlines written point by point, as the glyf tests write them.
using glyfoutline::Contour;
using glyfoutline::Join;
using glyfoutline::P;

// A glyph with straight and curved parts: an outer contour with two control points
// in a row (a midpoint on a half unit) and one ending on a control point, and a
// counter-wise inner square.
inline std::vector<CGlyphPoint> SampleGlyph()
{
    return Join({Contour({{100, -50}, {900, -50}, {901, 400, false}, {700, 801, false}, {500, 800},
                          {300, 800}, {100, 600, false}}),
                 Contour({{300, 100}, {300, 500}, {700, 500}, {700, 100}})});
}

// A source font of the given metrics, without a file.
inline std::unique_ptr<CKanvelDoc> SourceDocument(uint16_t unitsPerEm, int16_t ascent, int16_t descent)
{
    auto doc = std::make_unique<CKanvelDoc>();
    doc->m_head.unitsPerEm = unitsPerEm;
    doc->m_nAscent = ascent;
    doc->m_nDescent = descent;
    doc->m_os2.usWinAscent = uint16_t(ascent);
    doc->m_os2.usWinDescent = uint16_t(descent);
    return doc;
}

struct ToolResult {
    int exitCode = -1;
    QByteArray output;
};

inline ToolResult RunTool(const QString& program, const QStringList& args, const QByteArray& input = {})
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!input.isEmpty())
        p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit)
        return {};
    return {p.exitCode(), p.readAll()};
}

inline bool ToolsInstalled()
{
    for (const char* tool : {"/usr/bin/python3", "/usr/bin/ots-sanitize", "/usr/bin/xmllint", "/usr/bin/rsvg-convert"}) {
        if (!QFileInfo::exists(QString::fromLatin1(tool)))
            return false;
    }
    return true;
}

// What webfont_check.py reads from the files beside base.
inline QJsonObject CheckFiles(const QString& base, uint32_t code)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {testenv::SourceDir() + QStringLiteral("/tests/interchange/webfont_check.py"), base,
             QString::number(code, 16)});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        ADD_FAILURE() << "webfont_check.py failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

inline int Ots(const QString& path, std::string* output = nullptr)
{
    const ToolResult r = RunTool(QStringLiteral("/usr/bin/ots-sanitize"), {path, QStringLiteral("/dev/null")});
    if (output)
        *output = r.output.toStdString();
    return r.exitCode;
}

inline QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Ink (coverage of at least a half) of an image, row by row from the top.
inline std::vector<bool> InkOfImage(const QImage& image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    std::vector<bool> ink(size_t(argb.width()) * size_t(argb.height()));
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            ink[size_t(y) * size_t(argb.width()) + size_t(x)] = qAlpha(argb.pixel(x, y)) >= 128;
    return ink;
}

// rsvg-convert's rendering of an SVG file at a zoom, as ink.
inline std::vector<bool> RenderSvg(const QString& svgPath, double zoom, int& width, int& height)
{
    const QString png = svgPath + QStringLiteral(".png");
    const ToolResult r =
        RunTool(QStringLiteral("/usr/bin/rsvg-convert"),
                {QStringLiteral("-x"), QString::number(zoom), QStringLiteral("-y"), QString::number(zoom),
                 QStringLiteral("-o"), png, svgPath});
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    QImage image(png);
    EXPECT_FALSE(image.isNull());
    width = image.width();
    height = image.height();
    return InkOfImage(image);
}

// FreeType's rendering of the glyph of code in a TrueType file, unhinted, at zoom
// pixels per font unit, in a width x height image whose top row is y = top.
inline std::vector<bool> RenderWithFreeType(const QString& fontPath, uint32_t code, double zoom, int width,
                                            int height, int top)
{
    std::vector<bool> ink(size_t(width) * size_t(height), false);
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        ADD_FAILURE() << "FreeType";
        return ink;
    }
    const QByteArray path = QFile::encodeName(fontPath);
    if (FT_New_Face(library, path.constData(), 0, &face) == 0) {
        const FT_UInt index = FT_Get_Char_Index(face, code);
        EXPECT_NE(index, 0u);
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) == 0) {
            // Font units to 26.6 pixels, then the top row to the bitmap's top.
            FT_Outline* outline = &face->glyph->outline;
            const FT_Fixed k = FT_Fixed(zoom * 64.0 * 65536.0);
            FT_Matrix m{k, 0, 0, k};
            FT_Outline_Transform(outline, &m);
            FT_Outline_Translate(outline, 0, FT_Pos((height - top * zoom) * 64.0));
            std::vector<unsigned char> buffer(size_t(width) * size_t(height), 0);
            FT_Bitmap bitmap{};
            bitmap.rows = unsigned(height);
            bitmap.width = unsigned(width);
            bitmap.pitch = width;
            bitmap.buffer = buffer.data();
            bitmap.num_grays = 256;
            bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
            EXPECT_EQ(FT_Outline_Get_Bitmap(library, outline, &bitmap), 0);
            for (size_t i = 0; i < buffer.size(); ++i)
                ink[i] = buffer[i] >= 128;
        }
        FT_Done_Face(face);
    } else {
        ADD_FAILURE() << "FreeType cannot open " << path.constData();
    }
    FT_Done_FreeType(library);
    return ink;
}

struct Agreement {
    double share = 0;      // pixels alike, of all pixels
    size_t inkA = 0;
    size_t inkB = 0;
};

inline Agreement Compare(const std::vector<bool>& a, const std::vector<bool>& b)
{
    Agreement r;
    if (a.size() != b.size() || a.empty())
        return r;
    size_t same = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        same += a[i] == b[i] ? 1 : 0;
        r.inkA += a[i] ? 1 : 0;
        r.inkB += b[i] ? 1 : 0;
    }
    r.share = double(same) / double(a.size());
    return r;
}

// The d attribute of the first element of a name in an SVG text.
inline QString PathAttribute(const QByteArray& svg, const QString& element)
{
    const QRegularExpression re(QStringLiteral("<%1[^>]* d=\"([^\"]*)\"").arg(element));
    const QRegularExpressionMatch m = re.match(QString::fromUtf8(svg));
    return m.hasMatch() ? m.captured(1) : QStringLiteral("<no path>");
}

} // namespace webfonttest
