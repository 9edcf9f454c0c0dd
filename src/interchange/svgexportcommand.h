#pragma once
// File > Export > SVG file: asks for the path with a save dialog (".svg" added to a
// name without it, asking before an existing file is replaced) and writes the
// character being edited as an SVG glyph file, reporting failures.

class CKanvelDoc;
class CCharData;
class QWidget;

// True when the file was written; Cancel writes nothing.
bool RunSvgExportCommand(const CKanvelDoc& doc, const CCharData& character, QWidget* parent = nullptr);
