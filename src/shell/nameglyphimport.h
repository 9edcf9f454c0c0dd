#pragma once
// The typeface-name glyph import run on the document's windows: the font is asked
// for, each character of the family name is shown in the active outline window and
// filled, and the character shown before comes back at the end.

class KvFontDocument;
class QWidget;

void OnImportNameGlyphs(KvFontDocument& document, QWidget* parent);
