#pragma once
// FreeType's view of one font file (a member of a collection) for the length of a
// test: the independent reader the tests compare the program's results with.
// face() is null when the file cannot be opened.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QFile>
#include <QString>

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

    FT_Face face() const { return m_face; }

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
