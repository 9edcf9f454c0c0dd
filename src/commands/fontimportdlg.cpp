/*
 * Lets the user pick an installed scalable font and type one character, and accepts the pair only
 * when that font has a glyph for it. The base dialog lists the families once, refills styles and
 * scripts from the chosen family, and reports a change through fontChanged, on which the derived
 * dialog sets its edit in the new font. On OK the text passes through ParseImportCharText and then
 * the glyph test before the code point and selector are stored. The free functions choose the
 * starting family from the document's names and the installed fonts, and need no dialog.
 */
#include "commands/fontimportdlg.h"

#include "framework/dialogbuttons.h"
#include "framework/screendpi.h"
#include "framework/windowsfaces.h"
#include "platform/host.h"
#include "platform/installedfonts.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr uint32_t kFirstSupplementarySelector = 0xE0100;
// The supplementary selectors the import accepts: the first seventeen.
constexpr uint32_t kLastImportSelector = 0xE0110;
// The preview's character height at 96 dots per inch.
constexpr int kPreviewPixelHeight = 24;

bool IsHigh(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLow(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
// Valid only for a high unit followed by a low one, which the callers test first. D842 DFB7 gives
// 0x10000 + (0x42 << 10) + 0x3B7 = 0x20BB7.
uint32_t Combine(char16_t high, char16_t low) { return 0x10000 + ((uint32_t(high) - 0xD800) << 10) + (low - 0xDC00); }
bool IsImportSupplementarySelector(uint32_t v) { return v >= kFirstSupplementarySelector && v <= kLastImportSelector; }

QComboBox* AddFontRow(QGridLayout* grid, int row, const char* id, const QString& label, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(id));
    auto* text = new QLabel(label, parent);
    text->setBuddy(combo);
    grid->addWidget(text, row, 0);
    grid->addWidget(combo, row, 1);
    return combo;
}

} // namespace

std::variant<KvImportChar, QString> ParseImportCharText(const QString& text)
{
    const QString onlyOne = QStringLiteral("1文字しか指定できません。");
    const auto u = [&text](qsizetype i) { return char16_t(text[i].unicode()); };
    switch (text.size()) {
    case 0:
        return QStringLiteral("文字を入力してください。");
    case 1:
        return KvImportChar{u(0), 0};
    case 2:
        // The selector range FE00..FE0F lies outside the low surrogates, so this test and the
        // surrogate test below can't both hold.
        if (u(1) >= 0xFE00 && u(1) <= 0xFE0F)
            return KvImportChar{u(0), u(1)};
        if (IsHigh(u(0)) && IsLow(u(1)))
            return KvImportChar{Combine(u(0), u(1)), 0};
        return onlyOne;
    case 3:
        // One unit followed by a selector pair: 845B DB40 DD00 gives code point 0x845B and
        // selector 0xE0100.
        if (IsHigh(u(1)) && IsLow(u(2)) && IsImportSupplementarySelector(Combine(u(1), u(2))))
            return KvImportChar{u(0), Combine(u(1), u(2))};
        return onlyOne;
    case 4:
        // Two ordinary supplementary characters also take four units, so the second pair must be
        // an accepted selector or the text is refused.
        if (IsHigh(u(0)) && IsLow(u(1)) && IsHigh(u(2)) && IsLow(u(3))
            && IsImportSupplementarySelector(Combine(u(2), u(3))))
            return KvImportChar{Combine(u(0), u(1)), Combine(u(2), u(3))};
        return onlyOne;
    default:
        return onlyOne;
    }
}

QStringList ImportableFamilies()
{
    QStringList families;
    for (const QString& family : QFontDatabase::families()) {
        if (!family.startsWith(u'@') && QFontDatabase::isScalable(family))
            families << family;
    }
    return families;
}

// A file that carries one of the document's names adds all its family names, so a document known
// by its English name can still match a list that shows the Japanese one.
KvImportFamilyCandidates ImportFamilyCandidates(const QStringList& documentNames)
{
    KvImportFamilyCandidates c;
    c.japaneseFaces = WindowsFaceFont(QStringLiteral("ＭＳ ゴシック")).families();
    for (const KvInstalledFontFile& f : ListInstalledFontFiles()) {
        const auto names = [&f](const QString& name) {
            return !name.isEmpty() && (f.familyNames.contains(name) || f.fullNames.contains(name));
        };
        if (std::any_of(documentNames.begin(), documentNames.end(), names))
            c.documentFamilies += f.familyNames;
        // The hyphen is part of the prefix so that ja-JP counts but a longer code that merely
        // begins with the same two letters does not.
        const bool japaneseName = std::any_of(f.familyLanguages.begin(), f.familyLanguages.end(), [](const QString& lang) {
            return lang == QLatin1String("ja") || lang.startsWith(QLatin1String("ja-"));
        });
        if (japaneseName)
            c.japaneseNamed += f.familyNames;
    }
    return c;
}

// The candidate lists are tried one after another, so a match in an earlier list wins wherever it
// stands in the dialog's list. With listed {A, B}, documentFamilies {b} and japaneseFaces {A}, the
// result is B.
QString ChooseImportFamily(const QStringList& listed, const KvImportFamilyCandidates& candidates)
{
    // Family names compare without case, as the font matching compares them; the
    // list's own spelling is the one chosen.
    for (const QStringList* names : {&candidates.documentFamilies, &candidates.japaneseFaces, &candidates.japaneseNamed}) {
        for (const QString& name : *names) {
            for (const QString& family : listed) {
                if (!name.isEmpty() && family.compare(name, Qt::CaseInsensitive) == 0)
                    return family;
            }
        }
    }
    return {};
}

QString InitialImportFamily(const QStringList& documentNames)
{
    return ChooseImportFamily(ImportableFamilies(), ImportFamilyCandidates(documentNames));
}

KvInstalledFontDialog::KvInstalledFontDialog(const QString& initialFamily, QWidget* parent)
    : QDialog(parent), m_layout(new QVBoxLayout(this))
{
    auto* grid = new QGridLayout;
    m_pFamily = AddFontRow(grid, 0, "1136", QStringLiteral("ﾌｫﾝﾄ名(&F)"), this);
    m_pStyle = AddFontRow(grid, 1, "1137", QStringLiteral("ｽﾀｲﾙ(&Y)"), this);
    m_pScript = AddFontRow(grid, 2, "1140", QStringLiteral("書体の種類(&R)"), this);
    m_pFamily->addItems(ImportableFamilies());
    // findText compares exactly and gives -1 for a family that isn't listed; the combo then stays
    // on its first entry. This is why ChooseImportFamily returns the list's own spelling.
    const int initial = m_pFamily->findText(initialFamily);
    if (initial >= 0)
        m_pFamily->setCurrentIndex(initial);
    m_layout->addLayout(grid);
    // The sample box of the font dialog; what the import shows lives in the caller's rows.
    auto* sample = new QGroupBox(QStringLiteral("ｻﾝﾌﾟﾙ"), this);
    sample->setObjectName(QStringLiteral("1073"));
    auto* sampleText = new QLabel(sample);
    sampleText->setObjectName(QStringLiteral("1092"));
    sampleText->hide();
    m_layout->addWidget(sample);
    sample->hide();
    // Filled directly, since the family's change handler is connected only below.
    FillStyles();
    FillScripts();
    // Both lists are refilled before the signal goes out, so a listener that asks for CurrentStyle
    // gets a style of the new family.
    connect(m_pFamily, &QComboBox::currentIndexChanged, this, [this] {
        FillStyles();
        FillScripts();
        emit fontChanged();
    });
    connect(m_pStyle, &QComboBox::currentIndexChanged, this, &KvInstalledFontDialog::fontChanged);
    connect(m_pScript, &QComboBox::currentIndexChanged, this, &KvInstalledFontDialog::fontChanged);
}

QString KvInstalledFontDialog::CurrentFamily() const
{
    return m_pFamily->currentText();
}

QString KvInstalledFontDialog::CurrentStyle() const
{
    return m_pStyle->currentText();
}

void KvInstalledFontDialog::FillStyles()
{
    // Clearing and filling the combo moves its current index; without the blocker, a family change
    // would also emit fontChanged from here, at moments when the list is empty or incomplete.
    const QSignalBlocker quiet(m_pStyle);
    m_pStyle->clear();
    m_pStyle->addItems(QFontDatabase::styles(CurrentFamily()));
}

void KvInstalledFontDialog::FillScripts()
{
    const QSignalBlocker quiet(m_pScript);
    m_pScript->clear();
    // The enum value is stored as item data, so Japanese can be found below without comparing
    // display names.
    for (const QFontDatabase::WritingSystem system : QFontDatabase::writingSystems(CurrentFamily())) {
        if (system != QFontDatabase::Any)
            m_pScript->addItem(QFontDatabase::writingSystemName(system), int(system));
    }
    // Japanese first, as the program's users mostly choose it.
    const int japanese = m_pScript->findData(int(QFontDatabase::Japanese));
    if (japanese >= 0)
        m_pScript->setCurrentIndex(japanese);
}

CFontImportDlg::CFontImportDlg(const QString& initialFamily, QWidget* owner)
    : KvInstalledFontDialog(initialFamily, owner), m_pText(new QLineEdit(this))
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(QStringLiteral("グリフ取り込み"));
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("文字(&C)："), this);
    m_pText->setObjectName(QStringLiteral("1143"));
    label->setBuddy(m_pText);
    row->addWidget(label);
    row->addWidget(m_pText, 1);
    MainLayout()->addLayout(row);
    AddOkCancelHelpButtons(*this, MainLayout(), DialogHelpContext(kTemplateId));
    // A family that can't be opened counts as having no glyph, and glyph 0 is the font's
    // missing-glyph shape. The style chosen in the dialog plays no part in the test.
    m_glyphTest = [](const QString& family, uint32_t codePoint, uint32_t selector) {
        const std::unique_ptr<KvFontFace> face = KvFontFace::OpenFamily(family);
        return face && face->GlyphOfChar(codePoint, selector) != 0;
    };
    connect(this, &KvInstalledFontDialog::fontChanged, this, &CFontImportDlg::UpdatePreviewFont);
    // Once the dialog is up, as the font dialog's first refresh comes after its start.
    QTimer::singleShot(0, this, &CFontImportDlg::UpdatePreviewFont);
}

void CFontImportDlg::UpdatePreviewFont()
{
    // The 12 points only fill the parameter; the pixel size below replaces them. Qt returns the
    // application's default font when nothing matches, so the family is set once more by name.
    QFont font = QFontDatabase::font(CurrentFamily(), CurrentStyle(), 12);
    font.setFamily(CurrentFamily());
    font.setPixelSize(CScreenDpi::ScaleY(kPreviewPixelHeight));
    m_pText->setFont(font);
}

void CFontImportDlg::accept()
{
    m_strText = m_pText->text();
    // Both results are cleared before any check, so a refused OK can't leave the values of an
    // earlier attempt behind.
    m_nCodePoint = 0;
    m_nVariationSelector = 0;
    // An empty message only puts the focus back, for the case where the user has just answered a
    // question and needs no second box.
    const auto refuse = [this](const QString& message) {
        if (!message.isEmpty())
            CurrentHost().MessageBox(message);
        m_pText->setFocus();
    };
    const std::variant<KvImportChar, QString> parsed = ParseImportCharText(m_strText);
    if (const QString* message = std::get_if<QString>(&parsed)) {
        refuse(*message);
        return;
    }
    const KvImportChar c = std::get<KvImportChar>(parsed);
    const QString family = CurrentFamily();
    // The character is tested with its selector first. If that fails and a selector was given, the
    // bare character is tested, and the user is asked only when that glyph exists: 845B with E0100
    // can be imported as plain 845B.
    if (!m_glyphTest(family, c.codePoint, c.selector)) {
        if (c.selector == 0 || !m_glyphTest(family, c.codePoint, 0)) {
            refuse(QStringLiteral("選択されているフォントには存在しない文字です。"));
            return;
        }
        if (CurrentHost().MessageBox(
                QStringLiteral("異体字セレクタ付きの文字は存在しません。\n異体字セレクタなしで実行しますか？"),
                KvHost::Buttons::YesNo, KvHost::Icon::Question)
            != KvHost::IdYes) {
            refuse(QString());
            return;
        }
        // The selector stays 0 from the reset above, while m_strText still holds the text with the
        // selector as typed.
        m_nCodePoint = c.codePoint;
        QDialog::accept();
        return;
    }
    m_nCodePoint = c.codePoint;
    m_nVariationSelector = c.selector;
    QDialog::accept();
}
