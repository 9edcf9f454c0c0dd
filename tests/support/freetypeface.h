#pragma once
// FreeType's view of one font file (a member of a collection) for the length of a
// test: the independent reader the tests compare the program's results with.
// face() is null when the file cannot be opened.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H
#include FT_OUTLINE_H

#include <QFile>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

// One glyph's embedded bitmap as FreeType draws it: its size, its bearings (left of
// the origin, and top above the baseline) and its pixels, one byte each, row after row.
struct FreeTypeSbit {
    int width = 0, height = 0, left = 0, top = 0;
    std::vector<uint8_t> bits;
    bool operator==(const FreeTypeSbit&) const = default;
};

class FreeTypeFace {
public:
    FreeTypeFace(const QString& path, int member)
    {
        if (FT_Init_FreeType(&m_library) == 0
            && FT_New_Face(m_library, QFile::encodeName(path).constData(), member, &m_face) != 0)
            m_face = nullptr;
    }
    ~FreeTypeFace()
    {
        if (m_face)
            FT_Done_Face(m_face);
        if (m_library)
            FT_Done_FreeType(m_library);
    }
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    FT_Library library() const { return m_library; }
    FT_Face face() const { return m_face; }

    // Loads the glyph's outline in font units, unhinted; null when it cannot.
    FT_Outline* LoadOutline(uint16_t glyph)
    {
        if (!m_face || FT_Load_Glyph(m_face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP))
            return nullptr;
        return &m_face->glyph->outline;
    }

    // FreeType's 8-bit coverage of an outline in 26.6 pixels (y up from the bottom
    // edge) drawn into pixels, size.width() bytes a row from the top; false when
    // FreeType cannot render it.
    bool Render(FT_Outline* outline, QSize size, std::vector<uint8_t>& pixels) const
    {
        if (pixels.size() < size_t(size.width()) * size_t(size.height()))
            return false;
        FT_Bitmap bitmap;
        FT_Bitmap_Init(&bitmap);
        bitmap.rows = unsigned(size.height());
        bitmap.width = unsigned(size.width());
        bitmap.pitch = size.width();
        bitmap.buffer = pixels.data();
        bitmap.num_grays = 256;
        bitmap.pixel_mode = FT_PIXEL_MODE_GRAY;
        return FT_Outline_Get_Bitmap(m_library, outline, &bitmap) == 0;
    }

    // Selects FreeType's embedded-bitmap strike of this ppem; false when it has none.
    bool SelectStrike(int ppem)
    {
        for (int i = 0; m_face && i < m_face->num_fixed_sizes; ++i) {
            if (m_face->available_sizes[i].y_ppem >> 6 == ppem)
                return FT_Select_Size(m_face, i) == 0;
        }
        return false;
    }

    // The glyph's bitmap from the selected strike (embedded bitmaps only, monochrome);
    // false when the strike has none.
    bool LoadSbit(uint16_t glyph, FreeTypeSbit& out) const
    {
        if (!m_face
            || FT_Load_Glyph(m_face, glyph, FT_LOAD_MONOCHROME | FT_LOAD_TARGET_MONO | FT_LOAD_SBITS_ONLY | FT_LOAD_RENDER))
            return false;
        const FT_Bitmap& b = m_face->glyph->bitmap;
        out = FreeTypeSbit{int(b.width), int(b.rows), m_face->glyph->bitmap_left, m_face->glyph->bitmap_top, {}};
        for (int r = 0; r < out.height; ++r)
            for (int c = 0; c < out.width; ++c)
                out.bits.push_back((b.buffer[ptrdiff_t(r) * b.pitch + c / 8] >> (7 - c % 8)) & 1);
        return true;
    }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};
