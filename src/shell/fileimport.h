#pragma once
// Outlines brought into the glyph of the active outline window from files: glyph-point
// lists, metafiles, SVG drawings and images, whether the file was chosen with File >
// Import, found by the folder import or dropped on a window. Every way in ends the same: the new contours selected in
// one undoable step, the edit window repainted, the character table redrawn and,
// when the document's option asks for it, the rotate and skew tool taken for them.

#include "framework/commandtarget.h"

#include <QString>

#include <cstdint>
#include <memory>

class CKanvelDoc;
class KvFontDocument;
class QWidget;

enum class KvImportKind {
    PointCsv,   // the program's own glyph-point list
    Metafile,
    Svg,
    Image,      // BMP, JPEG or PNG, traced at once with the stored trace options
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

// What became of a picture traced into the active glyph.
struct KvImageImportResult {
    enum Outcome {
        Added,          // its outline joined the glyph
        NothingTraced,  // read, but nothing black enough to trace: the glyph is unchanged
        NoGlyph,        // no outline window of the font is active
        Unreadable,     // the file cannot be read as a picture, or the trace could not run
    };
    Outcome outcome = NoGlyph;
    QString message;    // Unreadable: the reader's message (empty when the trace failed)
};
// The image import without its window, for every caller (dropped pictures, the
// import dialog's at-once box, the folder import, macros): the picture traced at once
// with the stored trace options into the glyph of doc's active outline window, and
// shown there as every import is (see above). A refused picture is reported when
// showMessages.
KvImageImportResult TraceImageIntoActiveGlyph(CKanvelDoc& doc, const QString& path, bool showMessages);

// File > Import > CSV, metafile and SVG: the open dialog, then the import above.
void OnFileImport(CKanvelDoc& doc, KvImportKind kind, QWidget* parent);
// File > Import > image: the open dialog with its "run at once" box (kept as
// "ImportBMPAuto"); ticked, the picture is traced into the glyph at once, else it
// opens for tracing by hand (a picture that cannot be read is reported once, by the
// tracing window's reader).
void OnFileImportImage(QWidget* parent);

// What a file name (without folder and extension) of the folder import stands for: a
// single character, "U" and a hexadecimal Unicode code point, or "S" and a
// hexadecimal Shift-JIS code. Other names are not the import's files.
enum class KvFolderImportName {
    Skip,
    Char,      // code holds the Unicode value (0 for a Shift-JIS code that has none)
    BadName,   // "U" or "S" followed by something other than hexadecimal digits
};
KvFolderImportName FolderImportCharOf(const QString& name, uint32_t& code);

struct KvFolderImportResult {
    int imported = 0;       // files whose character could be opened
    int errors = 0;
    QString report;         // the error lines, at most 99
};
// Every glyph-point list, then every image, metafile and SVG drawing of the folder
// (and its sub-folders when asked; links are not followed) into the glyph of the
// character its name gives, each opened in the active outline window in turn.
KvFolderImportResult ImportFolderFiles(KvFontDocument& document, const QString& folder, bool subfolders,
                                       double tolerance);
// The message the folder import ends with.
QString FolderImportSummary(const KvFolderImportResult& result);

// The import commands are enabled while the active outline window's glyph is not in
// the middle of a contour being drawn.
std::unique_ptr<KvCommandTarget> MakeFileImportCommands(KvFontDocument& document);
