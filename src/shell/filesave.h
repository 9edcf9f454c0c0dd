#pragma once
// File > Save and File > Save As of a font document, and File > Export > CSV.

#include "framework/commandtarget.h"

#include <QString>

#include <memory>

class CKanvelDoc;
class QWidget;

// Save is enabled while the document holds unsaved edits it may write over its own
// file; Save As while it can be saved at all (never in end-user-defined-character
// mode). After either, an open glyph preview shows the active character again.
std::unique_ptr<KvCommandTarget> MakeFileSaveCommands(CKanvelDoc& doc);

// The question before a file is replaced: the path, then whether to overwrite it.
QString OverwriteQuestion(const QString& path);

// File > Export > CSV: the glyph-point list of the active glyph, with the widths when
// the dialog's box is ticked; an existing file is replaced only when the user agrees.
void OnFileExportCsv(CKanvelDoc& doc, QWidget* parent);
