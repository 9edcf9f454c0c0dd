#pragma once
// The glyph clipboard: copy, cut and paste of outlines, the glyph import from an
// installed font (グリフ取り込み), and the paste of what other programs put on the
// clipboard (rich text naming a character, metafiles, pictures).
//
// Copy puts the fully selected contours (or the floating piece) on the clipboard as
// the outline block "KanvelFormat", with the whole outline as an enhanced metafile
// ("image/x-emf") and as SVG ("image/svg+xml") for other programs. Paste takes the
// first of: "KanvelFormat", "PellaneFormat" (a cubic editor's block), rich text
// ("text/rtf" or "Rich Text Format"), a metafile ("image/x-emf", "image/x-wmf") and a
// picture ("image/png", "image/bmp", or any image the clipboard holds), each turned
// into contours appended to the glyph as the new selection, as one undo step.
//
// Everything from the clipboard comes from another program: the readers underneath
// check every count and size, and data they refuse passes the paste on to the next
// format (rich text of the wrong shape shows "クリップボード内のデータを認識できません。").
//
// Whether paste is enabled follows the clipboard's change signal: the formats
// offered are read once per change, never on every refresh of the menus.

#include "editview/activeedit.h"
#include "framework/commandtarget.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CKanvelDoc;
class QMimeData;

// The clipboard formats read and written besides "KanvelFormat".
inline const QString kPellaneMimeFormat = QStringLiteral("PellaneFormat");
inline const QString kRtfMimeFormat = QStringLiteral("text/rtf");
inline const QString kRtfWindowsMimeFormat = QStringLiteral("Rich Text Format");
inline const QString kEmfMimeFormat = QStringLiteral("image/x-emf");
inline const QString kWmfMimeFormat = QStringLiteral("image/x-wmf");
inline const QString kSvgMimeFormat = QStringLiteral("image/svg+xml");
inline const QString kPngMimeFormat = QStringLiteral("image/png");
inline const QString kBmpMimeFormat = QStringLiteral("image/bmp");

// Points above which a traced picture draws a warning.
inline constexpr size_t kPasteWarnPoints = 10000;

// --- Copy --------------------------------------------------------------------------

// The clipboard data of an outline: the block of its fully selected contours and, when
// the outline has width and height, its metafile and SVG. Nothing for an empty outline.
QMimeData* CreateOutlineMimeData(const CKanvelDoc& doc, const std::vector<CGlyphPoint>& points);

// Copy: the floating piece when there is one, else the glyph, onto the clipboard.
void OnEditCopy(KvActiveEdit& edit);
// Copy, then delete.
void OnEditCut(KvActiveEdit& edit);
bool CanCopy(KvActiveEdit& edit);

// --- Paste -------------------------------------------------------------------------

// Whether the data holds any format the paste takes.
bool OffersPasteFormat(const QMimeData& data);

// The outline block ("KanvelFormat", else "PellaneFormat") of the data appended to
// the glyph: moved aside while it duplicates what is there, selected. A private block
// with no points ends the search for outline blocks. Nothing is marked and no undo
// step taken. True when it appended.
bool PasteOutlineData(const QMimeData& data, KvActiveEdit& edit);

// The paste command on the data: the first format that gives contours, appended as
// one undoable edit; nothing while a contour is being drawn.
void OnEditPaste(KvActiveEdit& edit, const QMimeData& data);

// The character the rich text names, imported from its font; the messages of the
// paste when the text or the font gives nothing.
void PasteRichTextChar(KvActiveEdit& edit, QByteArrayView rtf);
// The metafile played into contours fitted to the font's height; false (nothing
// changed) when it gives none.
bool PasteEnhMetafile(KvActiveEdit& edit, const QByteArray& metafile);
// The picture traced into contours by the trace settings; false (nothing changed)
// when it is no picture or gives none.
bool PastePictureAsOutline(KvActiveEdit& edit, const QByteArray& picture);

// The 10,000-point warning: shown unless its box was ticked since the program
// started (ResetPasteWarning forgets that, for tests).
void ResetPasteWarning();

// --- Glyph import ------------------------------------------------------------------

// The installed font's outline of the character in this font's units (cubic curves
// converted within tolerance), contours of PostScript-flavoured fonts reversed;
// false when the font or the glyph cannot be read. An empty outline is true.
bool LoadEmOutlineFromFont(const QString& family, uint32_t codePoint, uint32_t selector, uint16_t unitsPerEm,
                           double tolerance, std::vector<CGlyphPoint>& out);
// Whether an installed family is PostScript-flavoured (OpenType CFF or Type 1), by
// its names; the list of such families is read once.
bool IsPostScriptFamily(const QString& family);

// Appends the character of the family's font to the glyph as the selection, one undo
// step; unicode false: code is a Shift-JIS code (converted first). False when the font
// or the outline cannot be read (glyph unchanged); true without change for a
// character without contours.
bool ImportGlyphFromFont(KvActiveEdit& edit, const QString& family, uint32_t code, bool unicode, uint32_t selector);
// The same, and when the outline cannot be read the user is told so
// ("文字情報の取得に失敗しました。"), as the import command and the paste tell it.
bool ImportGlyphFromFontOrSay(KvActiveEdit& edit, const QString& family, uint32_t code, bool unicode,
                              uint32_t selector);

// --- The commands ------------------------------------------------------------------

// What the clipboard offers, refreshed when it changes.
class KvClipboardWatch final : public QObject {
    Q_OBJECT
public:
    static KvClipboardWatch& Instance();
    bool OffersPaste() const { return m_offersPaste; }
    // Reads the clipboard's formats again.
    void Refresh();

private:
    KvClipboardWatch();
    bool m_offersPaste = false;
};

// Copy, cut, paste and グリフ取り込み on the edit window the provider names.
class KvClipboardCommands final : public KvCommandMap {
public:
    using EditProvider = std::function<std::unique_ptr<KvActiveEdit>()>;
    // Asks for the font and the character of the glyph import; false: cancelled.
    using ImportChooser = std::function<bool(QString& family, uint32_t& codePoint, uint32_t& selector,
                                             const QString& initialText)>;
    explicit KvClipboardCommands(EditProvider provider);

    void OnEditImportGlyph(KvActiveEdit& edit);
    // Tests choose without the dialog.
    void SetImportChooser(ImportChooser chooser) { m_chooser = std::move(chooser); }
    // The family the glyph import last used in this document.
    const QString& ImportFamily() const { return m_importFamily; }

private:
    EditProvider m_provider;
    ImportChooser m_chooser;
    QString m_importFamily;
};
