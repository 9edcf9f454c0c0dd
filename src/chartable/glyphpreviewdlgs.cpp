/*
 * Builds the setup dialogs of the preview, with the font list and the text parsing behind them.
 * Each dialog keeps its values in members: InitControls copies them into the widgets, and the OK
 * path copies the widgets back before the dialog is accepted, so InitControls has to run after the
 * members are set and before the dialog is shown. Input that is refused gives a message and leaves
 * the dialog open. Typed text becomes pairs of code and variation selector, and the text shown at
 * the start is remembered so that unedited text is not parsed again.
 */
#include "chartable/glyphpreviewdlgs.h"

#include "framework/commandids.h"
#include "framework/dialogbuttons.h"
#include "platform/host.h"
#include "platform/installedfonts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace {

// These selectors take one UTF-16 unit, so the parsers can test a unit of the text directly.
bool IsPreviewBmpSelector(uint32_t u)
{
    return u >= 0xFE00 && u <= 0xFE0F;
}

// These selectors lie beyond the BMP and take a surrogate pair in a QString: U+E0100 is DB40 DD00.
// The pair has to be joined before this test.
bool IsPreviewPlaneSelector(uint32_t c)
{
    return c >= 0xE0100 && c <= 0xE01EF;
}

// Plain order of UTF-16 units, independent of the locale: "B" comes before "a". Two names are
// equivalent here only when they are identical, which puts duplicates side by side after a sort.
bool FaceNameLessByUnits(const QString& a, const QString& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](QChar x, QChar y) { return x.unicode() < y.unicode(); });
}

// One character of a text from index i: a valid surrogate pair or one unit. A lone
// high surrogate at the end gives 0 units read.
uint32_t NextPreviewChar(const QString& text, qsizetype& i, bool& pairValid)
{
    const char16_t u = text[i].unicode();
    pairValid = true;
    if (QChar::isHighSurrogate(u)) {
        if (i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            // For example D842 DFB7 gives U+20BB7, and i moves on by two.
            const uint32_t c = QChar::surrogateToUcs4(u, text[i + 1].unicode());
            i += 2;
            return c;
        }
        pairValid = false;
    }
    // An unpaired surrogate is also consumed as one unit, so i moves on in every case and the
    // callers' loops come to an end.
    ++i;
    return u;
}

void ShowPreviewDialogMessage(const QString& text)
{
    CurrentHost().MessageBox(text, KvHost::Buttons::Ok, KvHost::Icon::Warning);
}

} // namespace

// The caller's function gets the OK button in place of QDialog::accept: the dialog closes only if
// that function calls accept() itself, which lets it refuse the input.
void KvPreviewDialog::AddButtons(QLayout* layout, uint32_t helpContext, const std::function<void()>& ok)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help,
                                         this);
    QPushButton* helpButton = buttons->button(QDialogButtonBox::Help);
    helpButton->setText(HelpButtonText(*this));
    helpButton->setObjectName(QString::number(kvcmd::kHelp));
    ConnectHelpButton(helpButton, helpContext);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("IDOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("IDCANCEL"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, ok);
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Puts the faces with charset 128 first and the others after them, each group sorted by name and
// each name listed once. A name that has a charset 128 record keeps that one: B/0, A/128, B/128,
// C/0 gives A/128, B/128, C/0.
std::vector<INSTALLEDFONTINFO> SortInstalledFonts(const std::vector<INSTALLEDFONTINFO>& enumerated)
{
    std::vector<INSTALLEDFONTINFO> japanese, other;
    for (const auto& f : enumerated)
        if (f.charset == 128)
            japanese.push_back(f);
    const auto byName = [](const INSTALLEDFONTINFO& a, const INSTALLEDFONTINFO& b) {
        return FaceNameLessByUnits(a.faceName, b.faceName);
    };
    std::sort(japanese.begin(), japanese.end(), byName);
    // std::unique removes only neighbours, so this has to follow the sort.
    japanese.erase(std::unique(japanese.begin(), japanese.end(),
                               [](const auto& a, const auto& b) { return a.faceName == b.faceName; }),
                   japanese.end());
    std::set<QString> seen;
    for (const auto& f : japanese)
        seen.insert(f.faceName);
    // The insert fails for a name already listed, either in the first group or earlier in this
    // loop, so the first record of a name in the enumeration wins.
    for (const auto& f : enumerated)
        if (seen.insert(f.faceName).second)
            other.push_back(f);
    std::sort(other.begin(), other.end(), byName);
    japanese.insert(japanese.end(), other.begin(), other.end());
    return japanese;
}

std::vector<INSTALLEDFONTINFO> BuildInstalledFontList()
{
    // The families the preview draws with come from the font configuration, which
    // also holds the fonts installed for this process alone (the document's own
    // temporary installation among them): the list is taken from the same place, so
    // every face offered can be drawn and the font being edited is offered.
    std::vector<KvFontFamilyRecord> families;
    EnumFontFamilyNames(families, true, true, false);
    std::vector<INSTALLEDFONTINFO> enumerated;
    for (const KvFontFamilyRecord& family : families) {
        // On Windows a leading "@" marks the vertical variant of a face. The dialogs offer the
        // direction as a separate choice, so these names stay out of the list.
        if (family.faceName.startsWith(QLatin1Char('@')))
            continue;
        enumerated.push_back({family.faceName, family.charSet, 4});
    }
    return SortInstalledFonts(enumerated);
}

// Accepts exactly one character, optionally followed by variation selectors; a second character
// makes it fail. U+845B followed by DB40 DD00 gives code 0x845B and selector 0xE0100, while "AB"
// is refused. The outputs are written only on success, so a caller's values survive a failure.
bool ParseFixedChar(const QString& text, uint32_t& code, uint32_t& selector)
{
    if (text.isEmpty())
        return false;
    qsizetype i = 0;
    bool valid = true;
    // The first character is not tested for being a selector: a selector standing alone becomes
    // the code.
    const uint32_t c = NextPreviewChar(text, i, valid);
    uint32_t sel = 0;
    while (i < text.size()) {
        const char16_t u = text[i].unicode();
        if (IsPreviewBmpSelector(u)) {
            // A later selector of this range replaces an earlier one, whereas one of the
            // supplementary range is accepted only while none has been found.
            sel = u;
            ++i;
            continue;
        }
        if (QChar::isHighSurrogate(u) && i + 1 == text.size()) {
            ++i;   // a high surrogate at the end is ignored
            continue;
        }
        bool pairValid = true;
        const uint32_t next = NextPreviewChar(text, i, pairValid);
        if (next > 0xFFFF && IsPreviewPlaneSelector(next) && sel == 0) {
            sel = next;
            continue;
        }
        return false;
    }
    // An unpaired high surrogate in first place still counts as a character, with code 0.
    code = valid ? c : 0;
    selector = sel;
    return true;
}

// Splits a text into characters, each with at most the one selector that directly follows it.
// Unlike ParseFixedChar it refuses nothing: "A", FE00, FE01, "B" gives A with FE00 and B with
// none, the second selector being skipped at the top of the loop. A supplementary selector with no
// character to attach to becomes an entry of its own.
std::vector<tagGLYPHPREVIEWCHAR> ParseCharList(const QString& text)
{
    std::vector<tagGLYPHPREVIEWCHAR> chars;
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t u = text[i].unicode();
        if (IsPreviewBmpSelector(u)) {
            ++i;   // a selector with no character before it
            continue;
        }
        // Only a high surrogate in the very last place is dropped; an unpaired one further forward
        // is kept as an entry with its unit as the code.
        if (QChar::isHighSurrogate(u) && i + 1 == text.size())
            break;
        bool valid = true;
        const uint32_t c = NextPreviewChar(text, i, valid);
        tagGLYPHPREVIEWCHAR e{c, 0, 0};
        if (i < text.size()) {
            const char16_t n = text[i].unicode();
            if (IsPreviewBmpSelector(n)) {
                e.selector = n;
                ++i;
            } else if (QChar::isHighSurrogate(n) && i + 1 < text.size()
                       && QChar::isLowSurrogate(text[i + 1].unicode())) {
                // The pair is decoded without moving i, because it may be an ordinary character
                // that the next pass has to read.
                const uint32_t s = QChar::surrogateToUcs4(n, text[i + 1].unicode());
                if (IsPreviewPlaneSelector(s)) {
                    e.selector = s;
                    i += 2;
                }
            }
        }
        chars.push_back(e);
    }
    return chars;
}

// Joins the entries back into one text. The dialog keeps the result as m_shownText and compares
// the edit with it on OK.
QString CharListText(const std::vector<tagGLYPHPREVIEWCHAR>& chars)
{
    QString text;
    for (const auto& c : chars)
        text += PreviewCharText(c.code, c.selector);
    return text;
}

// ---------------------------------------------------------------------------

void KvPreviewFaceDialog::BuildFaceControls(QGridLayout* grid, int row)
{
    // Fills grid rows row and row + 1; the dialogs place their own controls from row 2 on. The
    // group box is the parent of both radio buttons, which makes them exclude each other and no
    // other buttons of the dialog.
    auto* direction = new QGroupBox(this);
    auto* dirLayout = new QHBoxLayout(direction);
    m_horizontal = new QRadioButton(QStringLiteral("横書き"), direction);
    m_horizontal->setObjectName(QStringLiteral("1369"));
    m_vertical = new QRadioButton(QStringLiteral("縦書き"), direction);
    m_vertical->setObjectName(QStringLiteral("1370"));
    dirLayout->addWidget(m_horizontal);
    dirLayout->addWidget(m_vertical);
    grid->addWidget(direction, row, 0, 1, 2);
    m_otherFontCheck = new QCheckBox(QStringLiteral("他のフォントで表示する(&O)"), this);
    m_otherFontCheck->setObjectName(QStringLiteral("1366"));
    m_faceCombo = new QComboBox(this);
    m_faceCombo->setObjectName(QStringLiteral("1367"));
    grid->addWidget(m_otherFontCheck, row + 1, 0);
    grid->addWidget(m_faceCombo, row + 1, 1);
    // The charset travels with the item as its data, and TakeFace reads it back from there.
    for (const INSTALLEDFONTINFO& f : BuildInstalledFontList())
        m_faceCombo->addItem(f.faceName, int(f.charset));
    connect(m_otherFontCheck, &QCheckBox::toggled, m_faceCombo, &QWidget::setEnabled);
}

// Copies the direction and face choice into the members. On false the message has already been
// shown, and the caller has to return without accepting. With the other font switched off, the
// stored face name and charset stay as they were.
bool KvPreviewFaceDialog::TakeFace()
{
    m_bOtherFont = m_otherFontCheck->isChecked();
    m_nDirection = m_vertical->isChecked() ? 1 : 0;
    if (!m_bOtherFont)
        return true;
    // Nothing is selected when InitControls found no face matching the stored name and the user
    // picked none.
    if (m_faceCombo->currentIndex() < 0) {
        ShowPreviewDialogMessage(kPreviewNoFaceText);
        m_faceCombo->setFocus();
        return false;
    }
    m_faceName = m_faceCombo->currentText();
    m_charset = m_faceCombo->currentData().toInt();
    return true;
}


// ---------------------------------------------------------------------------

CGlyphPreview1CodeMultiSizeWakuPropertyDlg::CGlyphPreview1CodeMultiSizeWakuPropertyDlg(QWidget* parent)
    : KvPreviewFaceDialog(parent)
{
    setWindowTitle(QStringLiteral("書式設定"));
    setObjectName(QStringLiteral("406"));
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    BuildFaceControls(grid, 0);
    m_sizeEdit = new QLineEdit(this);
    m_sizeEdit->setObjectName(QStringLiteral("1074"));
    // The validator does not enforce the point range; AddSize checks that and shows the message.
    m_sizeEdit->setValidator(new QIntValidator(0, 999999, m_sizeEdit));
    auto* add = new QPushButton(QStringLiteral(">>  追加(&A)"), this);
    add->setObjectName(QStringLiteral("1364"));
    m_sizeList = new QListWidget(this);
    m_sizeList->setObjectName(QStringLiteral("1363"));
    // The list sorts its items as text, so the sizes are padded to three places: "  9" comes
    // before " 12", while an unpadded "9" would come after "12".
    m_sizeList->setSortingEnabled(true);
    auto* remove = new QPushButton(QStringLiteral("<<  削除(&D)"), this);
    remove->setObjectName(QStringLiteral("1365"));
    grid->addWidget(m_sizeEdit, 2, 0);
    grid->addWidget(add, 3, 0);
    grid->addWidget(remove, 4, 0);
    grid->addWidget(m_sizeList, 2, 1, 3, 1);
    m_fixedCheck = new QCheckBox(QStringLiteral("固定の文字で表示する(&X)"), this);
    m_fixedCheck->setObjectName(QStringLiteral("1368"));
    m_charEdit = new QLineEdit(this);
    m_charEdit->setObjectName(QStringLiteral("1000"));
    grid->addWidget(m_fixedCheck, 5, 0);
    grid->addWidget(m_charEdit, 5, 1);
    connect(add, &QPushButton::clicked, this, &CGlyphPreview1CodeMultiSizeWakuPropertyDlg::AddSize);
    connect(remove, &QPushButton::clicked, this, &CGlyphPreview1CodeMultiSizeWakuPropertyDlg::DeleteSize);
    connect(m_fixedCheck, &QCheckBox::toggled, m_charEdit, &QWidget::setEnabled);
    AddButtons(outer, kHelpContext, [this] { OnClickedOK(); });
}

void CGlyphPreview1CodeMultiSizeWakuPropertyDlg::InitControls()
{
    (m_nDirection == 1 ? m_vertical : m_horizontal)->setChecked(true);
    m_sizeList->clear();
    for (uint16_t s : m_sizes)
        m_sizeList->addItem(QString::asprintf("%3d", int(s)));
    if (m_sizeList->count() > 0)
        m_sizeList->setCurrentRow(0);
    m_otherFontCheck->setChecked(m_bOtherFont);
    // Set directly as well, because setChecked emits no toggled signal when the state does not
    // change.
    m_faceCombo->setEnabled(m_bOtherFont);
    m_faceCombo->setCurrentIndex(-1);
    // Takes the first face that begins with the stored name, so a longer name can match too.
    // Without a stored name or a match the index stays -1.
    for (int i = 0; i < m_faceCombo->count(); ++i)
        if (!m_faceName.isEmpty() && m_faceCombo->itemText(i).startsWith(m_faceName)) {
            m_faceCombo->setCurrentIndex(i);
            break;
        }
    // Remembered for OnClickedOK, which parses the field only if it differs from this text. Code 0
    // stands for no character and shows an empty field.
    m_shownText = m_code != 0 ? PreviewCharText(m_code, m_selector) : QString();
    m_charEdit->setText(m_shownText);
    m_fixedCheck->setChecked(m_bFixed);
    m_charEdit->setEnabled(m_bFixed);
}

void CGlyphPreview1CodeMultiSizeWakuPropertyDlg::AddSize()
{
    bool ok = false;
    const int v = m_sizeEdit->text().toInt(&ok);
    if (!ok || v < kPreviewMinPoints || v > kPreviewMaxPoints) {
        ShowPreviewDialogMessage(kPreviewSizeRangeText);
        return;
    }
    // The same padding as in InitControls; the exact text match below finds a duplicate only if
    // both agree.
    const QString text = QString::asprintf("%3d", v);
    if (!m_sizeList->findItems(text, Qt::MatchExactly).isEmpty())
        return;
    m_sizeList->addItem(text);
    // Sorting may have put the new item in any row, so it is looked up by its text to select it.
    m_sizeList->setCurrentItem(m_sizeList->findItems(text, Qt::MatchExactly).front());
}

void CGlyphPreview1CodeMultiSizeWakuPropertyDlg::DeleteSize()
{
    const int row = m_sizeList->currentRow();
    if (row < 0)
        return;
    // takeItem hands the item over to the caller, who has to delete it.
    delete m_sizeList->takeItem(row);
    // Selects the item that moved into the gap, or the new last one: after removing row 2 of
    // three, min(2, 1) selects row 1.
    if (m_sizeList->count() > 0)
        m_sizeList->setCurrentRow(std::min(row, m_sizeList->count() - 1));
}

// Checks the input in steps, each of which may keep the dialog open, and closes it only at the
// end. The sizes are gathered in a local list and stored last, so a refused face or character
// leaves m_sizes unchanged.
void CGlyphPreview1CodeMultiSizeWakuPropertyDlg::OnClickedOK()
{
    if (m_sizeList->count() == 0) {
        ShowPreviewDialogMessage(kPreviewNoSizeText);
        m_sizeEdit->setFocus();
        return;
    }
    std::vector<uint16_t> sizes;
    for (int i = 0; i < m_sizeList->count(); ++i)
        sizes.push_back(uint16_t(m_sizeList->item(i)->text().trimmed().toInt()));
    if (!TakeFace())
        return;
    // With the fixed character switched off the field is not looked at, and the stored character
    // stays for later use.
    m_bFixed = m_fixedCheck->isChecked();
    if (m_bFixed) {
        const QString text = m_charEdit->text();
        if (text.isEmpty()) {
            ShowPreviewDialogMessage(kPreviewNoCharText);
            m_charEdit->setFocus();
            return;
        }
        // Unedited text keeps the stored code, selector and m_reserved; a newly parsed character
        // resets m_reserved to 0.
        if (text != m_shownText) {
            uint32_t code = 0, selector = 0;
            if (!ParseFixedChar(text, code, selector)) {
                ShowPreviewDialogMessage(kPreviewOneCharText);
                m_charEdit->setFocus();
                return;
            }
            m_code = code;
            m_selector = selector;
            m_reserved = 0;
        }
    }
    m_sizes = std::move(sizes);
    accept();
}

// ---------------------------------------------------------------------------

CGlyphPreview1SizeMultiCodeWakuPropertyDlg::CGlyphPreview1SizeMultiCodeWakuPropertyDlg(QWidget* parent)
    : KvPreviewFaceDialog(parent)
{
    setWindowTitle(QStringLiteral("書式設定"));
    setObjectName(QStringLiteral("407"));
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    BuildFaceControls(grid, 0);
    m_sizeSpin = new QSpinBox(this);
    m_sizeSpin->setObjectName(QStringLiteral("1074"));
    // The spin box holds its value within this range, including the one InitControls sets, so
    // OnClickedOK needs no range check.
    m_sizeSpin->setRange(kPreviewMinPoints, kPreviewMaxPoints);
    grid->addWidget(new QLabel(QStringLiteral("文字サイズ"), this), 2, 0);
    grid->addWidget(m_sizeSpin, 2, 1);
    // A group box of its own keeps this pair of radio buttons independent of the direction pair.
    auto* position = new QGroupBox(this);
    auto* posLayout = new QHBoxLayout(position);
    m_last = new QRadioButton(QStringLiteral("最後"), position);
    m_last->setObjectName(QStringLiteral("1371"));
    m_head = new QRadioButton(QStringLiteral("先頭"), position);
    m_head->setObjectName(QStringLiteral("1372"));
    posLayout->addWidget(m_last);
    posLayout->addWidget(m_head);
    grid->addWidget(position, 3, 0, 1, 2);
    m_fixedCheck = new QCheckBox(QStringLiteral("固定の文字で表示する(&X)"), this);
    m_fixedCheck->setObjectName(QStringLiteral("1368"));
    grid->addWidget(m_fixedCheck, 4, 0, 1, 2);
    m_charEdit = new QPlainTextEdit(this);
    m_charEdit->setObjectName(QStringLiteral("1000"));
    grid->addWidget(m_charEdit, 5, 0, 1, 2);
    // The insert position can be chosen only while the characters are not fixed. The text edit
    // stays enabled in both states.
    connect(m_fixedCheck, &QCheckBox::toggled, this, [this](bool fixed) {
        m_last->setEnabled(!fixed);
        m_head->setEnabled(!fixed);
    });
    AddButtons(outer, kHelpContext, [this] { OnClickedOK(); });
}

void CGlyphPreview1SizeMultiCodeWakuPropertyDlg::InitControls()
{
    (m_nDirection == 1 ? m_vertical : m_horizontal)->setChecked(true);
    (m_nInsertPos == 1 ? m_head : m_last)->setChecked(true);
    m_sizeSpin->setValue(m_nPointSize);
    m_otherFontCheck->setChecked(m_bOtherFont);
    m_faceCombo->setEnabled(m_bOtherFont);
    m_faceCombo->setCurrentIndex(-1);
    for (int i = 0; i < m_faceCombo->count(); ++i)
        if (!m_faceName.isEmpty() && m_faceCombo->itemText(i).startsWith(m_faceName)) {
            m_faceCombo->setCurrentIndex(i);
            break;
        }
    m_fixedCheck->setChecked(m_bFixed);
    // The toggled handler does not run if the check box already had this state, so both buttons
    // are set here too.
    m_last->setEnabled(!m_bFixed);
    m_head->setEnabled(!m_bFixed);
    // The edit shows line breaks as typed: CR LF pairs become one line break.
    m_shownText = CharListText(m_chars);
    QString shown = m_shownText;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_charEdit->setPlainText(shown);
}

void CGlyphPreview1SizeMultiCodeWakuPropertyDlg::OnClickedOK()
{
    if (!TakeFace())
        return;
    QString text = m_charEdit->toPlainText();
    // A line break typed in the edit is the pair CR LF, as the list keeps it.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The line above first reduces existing pairs to LF; without it a CR LF would become CR CR LF
    // here.
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    // Unedited text leaves m_chars as it is, including the third field of each entry, which
    // ParseCharList would set to 0.
    if (text != m_shownText) {
        // CR and LF become separate entries, so a line break counts as two characters towards the
        // limit: "A", a line break and "B" make four.
        std::vector<tagGLYPHPREVIEWCHAR> chars = ParseCharList(text);
        // The file keeps at most 65535 characters of a frame.
        if (chars.size() > CPreview1SizeMultiCodeWaku::kMaxChars) {
            ShowPreviewDialogMessage(kPreviewTooManyCharsText);
            m_charEdit->setFocus();
            return;
        }
        // Replaced only after the count has passed, so a refused text leaves the earlier
        // characters in place.
        m_chars = std::move(chars);
    }
    m_nPointSize = m_sizeSpin->value();
    m_bFixed = m_fixedCheck->isChecked();
    m_nInsertPos = m_head->isChecked() ? 1 : 0;
    accept();
}

// ---------------------------------------------------------------------------

CPreviewSetupDlg::CPreviewSetupDlg(QWidget* parent) : KvPreviewDialog(parent)
{
    setWindowTitle(QStringLiteral("プレビューウィンドウ 設定"));
    setObjectName(QStringLiteral("544"));
    auto* layout = new QVBoxLayout(this);
    m_topMost = new QCheckBox(QStringLiteral("常に手前に表示(&M)"), this);
    m_topMost->setObjectName(QStringLiteral("1212"));
    m_hides = new QCheckBox(QStringLiteral("プログラムがアクティブでない時は表示しない(&H)"), this);
    m_hides->setObjectName(QStringLiteral("1259"));
    layout->addWidget(m_topMost);
    layout->addWidget(m_hides);
    // The call reaches the accept() override below, which reads the check boxes.
    AddButtons(layout, kHelpContext, [this] { accept(); });
}

void CPreviewSetupDlg::InitControls()
{
    m_topMost->setChecked(m_bTopMost);
    m_hides->setChecked(m_bHidesOnDeactivate);
}

// Takes the values over before the base class closes the dialog. Cancel goes to reject() and
// leaves both members as they were.
void CPreviewSetupDlg::accept()
{
    m_bTopMost = m_topMost->isChecked();
    m_bHidesOnDeactivate = m_hides->isChecked();
    QDialog::accept();
}
