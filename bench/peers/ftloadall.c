/* The FreeType peer of the whole-process open benchmark (bench/fontopen_reference.py):
 * opens a font (a member of a collection with INDEX) and loads every glyph's outline
 * unscaled, as a program that reads every glyph without drawing it would.
 *
 * Usage: bench_peer_ftloadall FONT [INDEX] */
#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdio.h>
#include <stdlib.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: bench_peer_ftloadall FONT [INDEX]\n");
        return 2;
    }
    FT_Library library;
    FT_Face face;
    if (FT_Init_FreeType(&library) != 0)
        return 1;
    if (FT_New_Face(library, argv[1], argc > 2 ? atol(argv[2]) : 0, &face) != 0) {
        fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    long points = 0;
    for (FT_Long g = 0; g < face->num_glyphs; ++g) {
        if (FT_Load_Glyph(face, (FT_UInt)g, FT_LOAD_NO_SCALE) == 0)
            points += face->glyph->outline.n_points;
    }
    printf("%ld glyphs, %ld points\n", (long)face->num_glyphs, points);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
