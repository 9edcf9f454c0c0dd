#pragma once
// IPA Gothic opened in FreeType for the length of a test: the tracing tests render
// its glyphs as the pictures they trace. face() is null when the font cannot be
// opened (the test checks it, after requiring the font to be installed).

#include "ipafonts.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <QFile>

class IpaGothicFace {
public:
    IpaGothicFace()
    {
        if (FT_Init_FreeType(&m_library) == 0
            && FT_New_Face(m_library, QFile::encodeName(ipafonts::kIpaGothic).constData(), 0, &m_face) != 0)
            m_face = nullptr;
    }
    ~IpaGothicFace()
    {
        if (m_face)
            FT_Done_Face(m_face);
        if (m_library)
            FT_Done_FreeType(m_library);
    }
    IpaGothicFace(const IpaGothicFace&) = delete;
    IpaGothicFace& operator=(const IpaGothicFace&) = delete;

    FT_Face face() const { return m_face; }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
};
