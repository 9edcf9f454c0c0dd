#pragma once
// Outlines brought into the glyph of the active outline window from files: glyph-point
// lists, metafiles and SVG drawings, whether the file was chosen with File > Import
// or dropped on a window. Every way in ends the same: the new contours selected in
// one undoable step, the edit window repainted, the character table redrawn and,
// when the document's option asks for it, the rotate and skew tool taken for them.

#include "framework/commandtarget.h"

#include <QString>

#include <cstdint>
#include <memory>

class CKanvelDoc;
class QWidget;

enum class KvImportKind {
    PointCsv,   // the program's own glyph-point list
    Metafile,
    Svg,
};

// The conversion tolerance of the metafile and SVG imports as the import dialog's
// slider keeps it, in tenths of a font unit ("ImportEmfFileDlgSliderPos", 8 when
// it was never stored).
uint32_t ImportSliderPosition();
void StoreImportSliderPosition(uint32_t position);

// Reads the file into the glyph of doc's active outline window (see above). False,
// with the glyph unchanged, when no outline window of doc is active or the file
// cannot be read (reported when showMessages). tolerance: font units, for the
// metafile and SVG curve conversions.
bool ImportFileIntoActiveGlyph(CKanvelDoc& doc, KvImportKind kind, const QString& path, double tolerance,
                               bool showMessages);

// File > Import > CSV, metafile and SVG: the open dialog, then the import above. They
// are enabled while the active outline window's glyph is not in the middle of a
// contour being drawn.
void OnFileImport(CKanvelDoc& doc, KvImportKind kind, QWidget* parent);
std::unique_ptr<KvCommandTarget> MakeFileImportCommands(CKanvelDoc& doc);
