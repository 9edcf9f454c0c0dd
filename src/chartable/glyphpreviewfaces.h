#pragma once
// The installed faces a preview draws with: measuring a character at a point size
// as the frames lay it out (1/10000 inch values brought to pixels at the screen's
// resolution) and drawing the glyphs placed, horizontally or in vertical columns
// (the face's 'vert' forms, upright). Faces, advances and outlines are kept, so a
// repaint of hundreds of characters opens nothing and loads no glyph twice.

#include "chartable/glyphpreviewwaku.h"

#include <QPainterPath>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>

class KvFontFace;
struct KvFontFaceRef;
class QPainter;

class KvPreviewFaces {
public:
    KvPreviewFaces();
    ~KvPreviewFaces();
    KvPreviewFaces(const KvPreviewFaces&) = delete;
    KvPreviewFaces& operator=(const KvPreviewFaces&) = delete;

    // The face a frame draws with ("@" vertical faces are the same face here).
    const KvFontFace* Face(const QString& faceName);
    // A character's advance, the line height and the ascent in pixels.
    KvPreviewCharMetrics Measure(const CGlyphPreviewWaku& frame, uint32_t code, uint32_t selector, int points);
    KvPreviewMeasureFn MeasureFn();
    // The glyph a placed character draws: the sequence's glyph (the character's own
    // when the font does not list the sequence), its vertical form in a vertical
    // frame; 0 when the face lacks it.
    uint32_t GlyphOf(const CGlyphPreviewWaku& frame, uint32_t code, uint32_t selector);
    // Draws the placed characters of a frame in black, those that reach into visible
    // (the painter's area that is seen) only.
    void Draw(QPainter& painter, const CGlyphPreviewWaku& frame, const KvPreviewLayout& layout,
              const QRect& visible);
    // Lays out a frame's characters (a kind-1 frame takes its size from them).
    KvPreviewLayout Layout(CGlyphPreviewWaku& frame);
    // Draws faceName from a font file instead of the installed family of that name.
    void SetFaceFile(const QString& faceName, const KvFontFaceRef& ref);
    // Forgets every face: the installed fonts changed.
    void Reset();

    void SetDpi(int dpiX, int dpiY) { m_dpiX = dpiX; m_dpiY = dpiY; }

private:
    struct FaceData;
    FaceData* Data(const QString& faceName);
    static void FillMetrics(FaceData& data);
    const QPainterPath& Outline(FaceData& data, uint32_t glyph);

    std::map<QString, std::unique_ptr<FaceData>> m_faces;
    int m_dpiX = 96, m_dpiY = 96;
};

// Paints a set of frames as the preview view shows them: white ground, each frame's
// characters, its dotted blue outline, and the selection band and handles. area is
// what is seen of the painter: characters outside it are not drawn.
void DrawPreviewFrames(QPainter& painter, const QRect& area, KvPreviewFrames& frames, KvPreviewFaces& faces);
