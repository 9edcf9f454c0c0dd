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

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};
