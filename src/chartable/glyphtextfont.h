#pragma once
// Characters shown through installed fonts: the installed face of a document opened
// from an installed (or temporarily installed) font, in which the table shows the
// characters as text, and the glyphs of installed faces drawn by glyph index (a
// character with a variation selector, the vertical form of a character, the samples
// of the vertical-forms mode).

#include "chartable/glyphraster.h"
#include "geometry/glyphpoint.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class CKanvelDoc;
class KvFontFace;

// The names to look for, in order: the installed font's name (an installed font that
// is not a collection) or else the document's face name, with the names of one
// desktop's Yu fonts turned into the Japanese family names; then the face name, the
// family names of the document.
QStringList GlyphTextFaceCandidates(const CKanvelDoc& doc);

// The family under which the document's font is installed: the first TrueType
// family whose face, full or other name is a candidate. False when none is found.
bool FindInstalledLogFont(const CKanvelDoc& doc, QString& faceName);

// A glyph of an installed face as outline points in font units (a cubic piece is
// approximated by one quadratic); empty for a glyph without contours or that cannot
// be read.
std::vector<CGlyphPoint> InstalledGlyphPoints(const KvFontFace& face, uint32_t glyph);

// The face's ascent and descent (both positive) in pixels at a pixel height of the
// em; without metrics the em and 144/1024 of it.
struct KvFaceExtent {
    int ascent = 0;
    int descent = 0;
};
KvFaceExtent FacePixelExtent(const KvFontFace* face, int pixelHeight);

// The face whose vertical form draws a character in the vertical-forms samples: the
// first of faces (the sample face, then the fall-back Mincho faces; null entries are
// skipped) that has a vertical form of its own for the character, else the first
// face. The index into faces, -1 when none is given.
int ChooseVerticalSampleFace(const std::vector<const KvFontFace*>& faces, uint32_t codePoint);

// The installed face for a sample font name: the font configuration's match when it
// has Japanese characters, else the first installed Japanese Mincho face (the table
// shows Japanese samples in a Mincho face when the named one is missing). Null when
// nothing can be opened.
std::unique_ptr<KvFontFace> OpenSampleFace(const QString& name);

// The glyph's coverage with its origin (left end of the baseline) at (x, baseline),
// em pixelHeight pixels high, filled without a pen.
void RenderInstalledGlyph(KvGlyphRasterizer& rasterizer, const KvFontFace& face, uint32_t glyph, int x, int baseline,
                          int pixelHeight, const KvPixelRect& bounds, KvGlyphMask& mask);
