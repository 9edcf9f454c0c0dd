#pragma once
// The font dialogs of the glyph imports: an installed font chosen by family, style
// and script (what fontconfig knows of the installed fonts), with the program's own
// controls. KvInstalledFontDialog holds the common part; CFontImportDlg adds the one
// character whose glyph is imported, CImportNameGlyphDlg (importnameglyphdlg.h) the
// explanatory text.

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <variant>

class QBoxLayout;
class QComboBox;
class QGroupBox;
class QLineEdit;

// The installed scalable families the font dialogs offer (vertical "@" families left
// out).
QStringList ImportableFamilies();

class KvInstalledFontDialog : public QDialog {
    Q_OBJECT
public:
    // The importable families, the initial family chosen when installed.
    KvInstalledFontDialog(const QString& initialFamily, QWidget* parent);

    QString CurrentFamily() const;
    QString CurrentStyle() const;

signals:
    // The family, style or script changed.
    void fontChanged();

protected:
    // The font rows, the sample group and, below them, the caller's rows.
    QBoxLayout* MainLayout() const { return m_layout; }

private:
    void FillStyles();
    void FillScripts();

    QBoxLayout* m_layout;
    QComboBox* m_pFamily;
    QComboBox* m_pStyle;
    QComboBox* m_pScript;
};

// What the character text of the glyph import names: a code point with its variation
// selector (0: none), or the refusal to show.
struct KvImportChar {
    uint32_t codePoint = 0;
    uint32_t selector = 0;
};
// Reads the text by its length in UTF-16 units: one character, optionally followed by
// a standard (U+FE00..U+FE0F) or supplementary (U+E0100..U+E0110) variation selector.
// The refusal's message otherwise.
std::variant<KvImportChar, QString> ParseImportCharText(const QString& text);

// What the first glyph import of a document starts on, before the user has chosen.
struct KvImportFamilyCandidates {
    QStringList documentFamilies;   // every family name of the installed fonts of the document's typeface
    QStringList japaneseFaces;      // the faces the program draws its Japanese with, best first
    QStringList japaneseNamed;      // the families of the installed fonts with a Japanese family name
};
// The candidates as the installed fonts give them for a document's names (its face,
// family and full names).
KvImportFamilyCandidates ImportFamilyCandidates(const QStringList& documentNames);
// The first of the listed families (what the dialog offers) that is the document's
// typeface, else one the program draws its Japanese with, else one with a Japanese
// name; empty when none is listed, and the dialog starts on its first family.
QString ChooseImportFamily(const QStringList& listed, const KvImportFamilyCandidates& candidates);
// The family an import dialog of a document starts on: ChooseImportFamily over the
// families the dialogs list, for the document's names (DocumentTypefaceNames).
QString InitialImportFamily(const QStringList& documentNames);

class CFontImportDlg final : public KvInstalledFontDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 242;
    // Whether the font has a glyph for the code point with the selector (0: none).
    using GlyphTest = std::function<bool(const QString& family, uint32_t codePoint, uint32_t selector)>;

    explicit CFontImportDlg(const QString& initialFamily, QWidget* owner = nullptr);

    // The glyph test in use; by default the font's cmap through FreeType.
    void SetGlyphTest(GlyphTest test) { m_glyphTest = std::move(test); }

    QString m_strText;                 // the character text, as entered
    uint32_t m_nCodePoint = 0;         // after OK
    uint32_t m_nVariationSelector = 0; // after OK; 0 = none

public slots:
    // Reads and tests the character; refuses with a message (focus back in the edit)
    // or closes the dialog.
    void accept() override;

private:
    void UpdatePreviewFont();

    QLineEdit* m_pText;
    GlyphTest m_glyphTest;
};
