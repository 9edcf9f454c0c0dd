#pragma once
// The document's other commands of the guide-line menu's neighbourhood: the import of
// glyphs for the characters of the font's own family name from an installed font,
// the choice of the typeface a new end-user-defined-character font is linked to, and
// the list of the characters the document's edit windows show.
//
// The rules are plain functions; the command itself runs its steps through a small
// interface so that it can be driven without windows.

#include "document/chardata.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

class CKanvelDoc;
class KvActiveEdit;
class QWidget;

// --- Glyph import for the typeface-name characters ---------------------------------------

// The text of the font dialog for a family name.
QString NameGlyphImportMessage(const QString& familyName);
// The characters to fill, in the order they are filled: the UTF-16 units of the name
// (at most 255), each kept at its first occurrence, from the last to the first, with
// U+0020 and U+3000 left out.
std::vector<uint32_t> NameGlyphImportOrder(const QString& familyName);
// The advance an imported ASCII glyph gets: its largest x (at least 0) plus its
// smallest x when that is positive, so the right side bearing equals a non-negative
// left one.
int32_t NameGlyphImportAdvance(const std::vector<CGlyphPoint>& points);

// What the import needs of the program.
class KvNameGlyphImportSteps {
public:
    virtual ~KvNameGlyphImportSteps() = default;
    // Shows the character (Unicode, horizontal, no selector) in the current window;
    // false when it cannot be shown (the character is skipped).
    virtual bool OpenChar(uint32_t code) = 0;
    // The edit window now showing it.
    virtual KvActiveEdit* Edit() = 0;
    // The character's outline from the chosen font, in the document's units;
    // nothing when the font cannot give it.
    virtual std::optional<std::vector<CGlyphPoint>> ImportOutline(uint32_t code) = 0;
};

// Fills every character of the name in turn. A character whose import fails keeps
// its glyph as it was; the others get the imported outline (replacing theirs) as
// one undoable step each. Returns the number of characters filled.
int RunNameGlyphImport(const QString& familyName, KvNameGlyphImportSteps& steps);

// The font dialog of the import: the message and the installed scalable families,
// starting on the document's own typeface or a Japanese one (documentNames: the
// document's face, family and full names). The family chosen; empty when cancelled.
QString ChooseNameGlyphImportFamily(const QString& message, const QStringList& documentNames, QWidget* parent);

// --- The typeface a gaiji font is linked to --------------------------------------------------

// From the faces that already have a link and the installed families (in their
// enumeration order; names compared exactly): the first free preferred Japanese
// face, else the first free "HG" family with a non-ASCII name, else the first free
// family with a non-ASCII name, else the first free family not beginning with
// "Adobe"; empty when none is free.
QString ChooseTypefaceForEudcLink(const QStringList& linkedFaces, const QStringList& installedFamilies);
// The same with the program's links and the installed families.
QString ChooseTypefaceForEudcLink();

// --- The characters the edit windows show ------------------------------------------------------

// For each editing state index (the document's edit windows in their order): the code
// of its character converted by codeType (0 and 1 Shift-JIS, 2 JIS, 3 Unicode, 4 the
// glyph index) and its vertical flag.
void GetOpenViewCodes(const CKanvelDoc& doc, const std::vector<int32_t>& viewIndexes, std::vector<uint32_t>& codes,
                      std::vector<uint8_t>& verticalFlags, int32_t codeType);
