/*
 * Builds and runs the dialog for the character table's display settings, working on its own copy
 * of the values. Controls carry their numeric ids as object names, and those ids tie together
 * colour buttons, swatches, enable rules and the field that gets the focus after a refusal. Colour
 * choices go into the copy at once; the check boxes, widths and file name follow on OK, and the
 * sizes and sample font only after validation has passed. The validation, colour defaults and
 * sample font are free functions that work without the dialog.
 */
#include "chartable/chartablesettingsdlg.h"

#include "framework/dialogbuttons.h"
#include "framework/filedialog.h"
#include "platform/host.h"
#include "platform/installedfonts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCollator>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// When set, this list replaces the system's font families. It is borrowed, so it must outlive the
// building of each dialog that uses it.
const QStringList* g_testFamilies = nullptr;

QString Id(int id)
{
    return QString::number(id);
}

// Ties a swatch to its button. The button id is also the key by which ColourOf finds the colour,
// so a new slot needs a case there as well.
struct ColourSlot {
    int swatchId;
    int buttonId;
    const char* text;
};
// Swatch and button ids of the seven colours, in the dialog's order.
constexpr ColourSlot kColourSlots[] = {
    {1315, 1316, "文字："},           {1313, 1314, "背景："},
    {1325, 1326, "オープン中の背景："}, {1327, 1328, "IVS異体字マーク："},
    {1323, 1324, "サンプル："},        {1317, 1318, "サンプル："},
    {1319, 1320, "オープン中のサンプル："},
};

// Reads an edit's text as the framework's data exchange does: digits with an optional
// sign and blanks around them.
std::optional<int> ParseInt(const QString& text)
{
    // toInt returns 0 on failure, so only ok tells a typed 0 from bad text. " 24 " gives 24;
    // "24pt", an empty text and a number too large for int give nullopt.
    bool ok = false;
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

} // namespace

QString CharTableSizeRangeMessage()
{
    return QStringLiteral("%1 から %2 までの整数を入力してください。").arg(kCharTableMinSize).arg(kCharTableMaxSize);
}

// Returns the first refusal found, with its message and the id of the field to focus, or nullopt
// when all is well. The sizes come as typed text, because the copies in values are still the old
// ones at this point. The file test is passed in, so the rules can be checked without a file
// system.
std::optional<KvDlgRefusal> ValidateCharTableDlg(const QString& fontSizeText, const QString& sampleSizeText,
                                                 const KvCharTableDlgValues& values,
                                                 const std::function<bool(const QString&)>& fileExists)
{
    const auto inRange = [](const std::optional<int>& v) {
        // An unreadable number counts as out of range, so both sizes can be dereferenced once
        // these tests have passed.
        return v && *v >= kCharTableMinSize && *v <= kCharTableMaxSize;
    };
    const std::optional<int> fontSize = ParseInt(fontSizeText);
    if (!inRange(fontSize))
        return KvDlgRefusal{CharTableSizeRangeMessage(), 1074};
    const std::optional<int> sampleSize = ParseInt(sampleSizeText);
    // The sample size is read and kept even while samples share the glyph frame (its
    // field is disabled then, but a value typed before ticking that box is the user's);
    // only the comparison with the character size needs the samples' own band.
    if (!inRange(sampleSize))
        return KvDlgRefusal{CharTableSizeRangeMessage(), 1075};
    // Equal sizes are accepted. With a character size of 24 a sample size of 30 is refused, unless
    // samples share the frame.
    if (!values.sameFrame && *fontSize < *sampleSize)
        return KvDlgRefusal{QStringLiteral("サンプルサイズは文字サイズ以下にしてください。"), 1075};
    // A file name is checked only while the text file box is ticked; otherwise even the name of a
    // vanished file is kept.
    if (values.textFile) {
        if (values.textFileName.trimmed().isEmpty())
            return KvDlgRefusal{QStringLiteral("表示するテキストファイルを指定してください。"), 1401};
        if (!fileExists(values.textFileName))
            return KvDlgRefusal{QStringLiteral("テキストファイル %1 は存在しません。").arg(values.textFileName), 1401};
    }
    return std::nullopt;
}

// Apart from the background, which the caller supplies, these are the defaults that
// KvCharTableSettings::Load uses, and the two places must agree. With red in the lowest byte,
// KvRgb(0, 128, 128) is the 0x808000 given there.
void ResetCharTableColours(KvCharTableDlgValues& v, KvColorRef buttonFace)
{
    v.colorChar = KvRgb(0, 0, 0);
    v.colorBack = buttonFace;
    v.colorOpenBack = KvRgb(255, 255, 255);
    v.colorSampleOther = KvRgb(0, 0, 0);
    v.colorSample = KvRgb(255, 255, 255);
    v.colorOpenSample = KvRgb(255, 192, 255);
    v.colorIVSMark = KvRgb(0, 128, 128);
}

QFont CharTableSampleFont(const QString& face, int pixelHeight)
{
    QFont f;
    // The further families are fallbacks that Qt tries in order when the wanted face is not
    // installed.
    f.setFamilies({face, QStringLiteral("IPAexMincho"), QStringLiteral("IPAMincho"), QStringLiteral("Noto Serif CJK JP")});
    // Qt does not accept a pixel size of 0 or less, so at least 1 is set.
    f.setPixelSize(std::max(1, pixelHeight));
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

// ---------------------------------------------------------------------------

CSetCharTblSizeDlg::CSetCharTblSizeDlg(const KvCharTableDlgValues& values, QWidget* parent)
    : QDialog(parent), m_values(values)
{
    setObjectName(Id(kTemplateId));
    setWindowTitle(QStringLiteral("文字一覧 表示設定"));
    // The controls have to exist before the enable rules run, because ApplyEnableRules uses their
    // pointers untested. It is called explicitly since the initial check states are set before the
    // toggled signals are connected.
    BuildControls();
    ApplyEnableRules();
}

void CSetCharTblSizeDlg::SetFamilyListForTesting(const QStringList* families)
{
    // Only the pointer is kept. Null goes back to the system's fonts.
    g_testFamilies = families;
}

// Creates the controls from m_values and connects them. Each object name set here is looked up
// again later through findChild, so an id must be changed in all its places together.
void CSetCharTblSizeDlg::BuildControls()
{
    auto* top = new QVBoxLayout(this);
    auto* sizes = new QGridLayout;
    top->addLayout(sizes);

    const auto spin = [this](int editId, int value) {
        auto* s = new QSpinBox(this);
        s->setObjectName(Id(editId));
        // The range is checked on OK with the dialog's own message; the box takes any
        // number typed so that the message can name the mistake.
        s->setRange(-99999, 99999);
        s->setValue(value);
        return s;
    };
    m_fontSize = spin(1074, m_values.fontSize);
    m_sampleSize = spin(1075, m_values.sampleSize);
    auto* fontSizeLabel = new QLabel(QStringLiteral("文字ｻｲｽﾞ(&Z)："), this);
    fontSizeLabel->setBuddy(m_fontSize);
    sizes->addWidget(fontSizeLabel, 0, 0);
    sizes->addWidget(m_fontSize, 0, 1);
    auto* sampleSizeLabel = new QLabel(QStringLiteral("ｻﾝﾌﾟﾙｻｲｽﾞ(&A)："), this);
    sampleSizeLabel->setBuddy(m_sampleSize);
    sizes->addWidget(sampleSizeLabel, 1, 0);
    sizes->addWidget(m_sampleSize, 1, 1);

    auto* widthBox = new QGroupBox(QStringLiteral("文字幅(&W)"), this);
    auto* widthRow = new QHBoxLayout(widthBox);
    m_widthGroup = new QButtonGroup(this);
    const char* widthTexts[] = {"1倍", "1.5倍", "2倍"};
    for (int i = 0; i < 3; ++i) {
        auto* r = new QRadioButton(QString::fromUtf8(widthTexts[i]), widthBox);
        r->setObjectName(Id(1076 + i));
        // The group id is the width type itself, 0 to 2, which lets ReadControls take checkedId as
        // the value. The object names run from 1076 to 1078.
        m_widthGroup->addButton(r, i);
        widthRow->addWidget(r);
    }
    // Clamping makes sure that one of the three buttons is checked even if the given width type is
    // out of range.
    if (QAbstractButton* b = m_widthGroup->button(std::clamp(m_values.widthType, 0, 2)))
        b->setChecked(true);
    sizes->addWidget(widthBox, 0, 2, 2, 1);

    m_sampleFont = new QComboBox(this);
    m_sampleFont->setObjectName(Id(1411));
    auto* sampleFontLabel = new QLabel(QStringLiteral("サンプルフォント(&F)："), this);
    sampleFontLabel->setBuddy(m_sampleFont);
    sizes->addWidget(sampleFontLabel, 2, 0);
    sizes->addWidget(m_sampleFont, 2, 1, 1, 2);
    // For a symbol font the box stays empty and disabled, and accept leaves the stored name alone.
    if (m_values.symbolFont) {
        m_sampleFont->setEnabled(false);
    } else {
        QStringList families;
        if (g_testFamilies) {
            families = *g_testFamilies;
        } else {
            // Fonts with outlines the table can draw: TrueType and OpenType of either flavour.
            std::vector<KvFontFamilyRecord> records;
            EnumFontFamilyNames(records, true, true, false);
            for (const KvFontFamilyRecord& r : records)
                families << r.faceName;
        }
        families.erase(std::remove_if(families.begin(), families.end(),
                                      [](const QString& f) { return f.startsWith(QLatin1Char('@')); }),   // vertical
                       families.end());
        // Names sort by Japanese rules, with digits compared as numbers: "Font 2" comes before
        // "Font 10".
        QCollator order{QLocale(QLocale::Japanese, QLocale::Japan)};
        order.setNumericMode(true);
        std::sort(families.begin(), families.end(), order);
        families.removeDuplicates();
        m_sampleFont->addItems(families);
        int select = -1;
        // Each string starts with the empty one, so without this test an empty name would select
        // the first family.
        if (!m_values.sampleFontName.isEmpty()) {
            for (int i = 0; i < families.size() && select < 0; ++i) {
                // A prefix is enough, and the first match in sorted order wins: a stored "Arial"
                // can select "Arial Black" if "Arial" itself is not in the list.
                if (families[i].startsWith(m_values.sampleFontName))
                    select = i;
            }
        }
        // A stored name that is not installed (the default on most desktops here): the
        // face the table really draws with is shown, not an empty box.
        if (select < 0)
            select = int(families.indexOf(QFontInfo(CharTableSampleFont(m_values.sampleFontName, 16)).family()));
        m_sampleFont->setCurrentIndex(select);
    }

    auto* colours = new QGroupBox(QStringLiteral("色"), this);
    auto* colourGrid = new QGridLayout(colours);
    int row = 0;
    for (const ColourSlot& slot : kColourSlots) {
        // The two headings are placed when the first slot of their group comes up, so the order of
        // kColourSlots matters. The first four colours take rows 0 to 3, this heading row 4 and
        // its button row 5, the next heading row 6 and its buttons rows 7 and 8, which leaves row
        // 9 for the reset button.
        if (slot.buttonId == 1324)
            colourGrid->addWidget(new QLabel(QStringLiteral("ｻﾝﾌﾟﾙと文字を別の枠に表示する時"), colours), row++, 0, 1, 2);
        if (slot.buttonId == 1318)
            colourGrid->addWidget(new QLabel(QStringLiteral("ｻﾝﾌﾟﾙと文字を同じ枠に表示する時"), colours), row++, 0, 1, 2);
        auto* swatch = new QLabel(colours);
        swatch->setObjectName(Id(slot.swatchId));
        swatch->setFixedSize(32, 16);
        // Without this the label would not paint its Window colour, which is what UpdateSwatches
        // sets.
        swatch->setAutoFillBackground(true);
        swatch->setFrameShape(QFrame::Box);
        auto* button = new QPushButton(QString::fromUtf8(slot.text), colours);
        button->setObjectName(Id(slot.buttonId));
        // The id is copied into the handler, which runs long after this loop has ended.
        connect(button, &QPushButton::clicked, this, [this, id = slot.buttonId] { ChooseColour(id); });
        colourGrid->addWidget(button, row, 0);
        colourGrid->addWidget(swatch, row, 1);
        ++row;
    }
    auto* reset = new QPushButton(QStringLiteral("初期値に戻す(&I)"), colours);
    reset->setObjectName(Id(1321));
    // Only the dialog's copy changes here, so Cancel still discards a reset. The background
    // default is the button colour of the current palette.
    connect(reset, &QPushButton::clicked, this, [this] {
        ResetCharTableColours(m_values, KvRgb(palette().color(QPalette::Button).red(),
                                              palette().color(QPalette::Button).green(),
                                              palette().color(QPalette::Button).blue()));
        UpdateSwatches();
    });
    colourGrid->addWidget(reset, row, 0, 1, 2);
    top->addWidget(colours);

    // Makes one check box and sets its state before any signal is connected, so building the
    // dialog triggers no handler.
    const auto check = [this, top](int id, const char* text, bool on) {
        auto* c = new QCheckBox(QString::fromUtf8(text), this);
        c->setObjectName(Id(id));
        c->setChecked(on);
        top->addWidget(c);
        return c;
    };
    m_onlyCreated = check(1329, "作成済み文字のみ表示(&D)", m_values.onlyCreated);
    m_textFile = check(1400, "テキストファイルの文字を表示(&T)", m_values.textFile);
    auto* fileRow = new QHBoxLayout;
    auto* fileLabel = new QLabel(QStringLiteral("ファイル(&L)："), this);
    fileRow->addWidget(fileLabel);
    m_fileName = new QLineEdit(m_values.textFileName, this);
    fileLabel->setBuddy(m_fileName);
    m_fileName->setObjectName(Id(1401));
    m_browse = new QPushButton(QStringLiteral("..."), this);
    m_browse->setObjectName(Id(1402));
    fileRow->addWidget(m_fileName, 1);
    fileRow->addWidget(m_browse);
    top->addLayout(fileRow);
    m_dispCode = check(1330, "文字コードを表示(&O)", m_values.dispCode);
    m_sameFrame = check(1322, "サンプルと文字を同じ枠に表示(&S)", m_values.sameFrame);
    m_singleClick = check(1080, "シングルクリックで開く(&C)", m_values.singleClick);
    m_topMost = check(1212, "常に手前に表示(&M)", m_values.topMost);
    m_liveScroll = check(1258, "スライド中も画面をスクロールする(&R)", m_values.viewWhenScroll);
    m_hide = check(1259, "プログラムがアクティブでない時は表示しない(&H)", m_values.hidesOnDeactivate);
    // These three boxes decide which other controls can be used; the rest need no reaction when
    // toggled.
    for (QCheckBox* c : {m_onlyCreated, m_textFile, m_sameFrame})
        connect(c, &QCheckBox::toggled, this, [this] { ApplyEnableRules(); });
    connect(m_browse, &QPushButton::clicked, this, [this] { ChooseTextFile(); });

    AddOkCancelHelpButtons(*this, top, DialogHelpContext(kTemplateId));
    // The swatches are found by object name, so this has to wait until all of them have been
    // created.
    UpdateSwatches();
}

// Samples in their own frame use the sample size and button 1324; samples in the shared frame use
// buttons 1318 and 1320. Disabling keeps a control's value, so switching back and forth loses
// nothing.
void CSetCharTblSizeDlg::ApplyEnableRules()
{
    const bool same = m_sameFrame->isChecked();
    m_sampleSize->setEnabled(!same);
    for (const char* name : {"1081", "1324"}) {
        // A name that no child carries gives null and is passed over.
        if (QWidget* w = findChild<QWidget*>(QLatin1String(name)))
            w->setEnabled(!same);
    }
    for (const char* name : {"1318", "1320"}) {
        if (QWidget* w = findChild<QWidget*>(QLatin1String(name)))
            w->setEnabled(same);
    }
    // The code box can be used when only created characters, a text file's characters or vertical
    // forms are shown. Its state is read on OK even while it is disabled.
    m_dispCode->setEnabled(m_onlyCreated->isChecked() || m_textFile->isChecked() || m_values.verticalForms);
    m_fileName->setEnabled(m_textFile->isChecked());
    m_browse->setEnabled(m_textFile->isChecked());
}

// Gives a pointer into m_values, so writing through it changes the dialog's copy directly. An
// unknown id gives null, which callers must test.
KvColorRef* CSetCharTblSizeDlg::ColourOf(int buttonId)
{
    switch (buttonId) {
    case 1316: return &m_values.colorChar;
    case 1314: return &m_values.colorBack;
    case 1326: return &m_values.colorOpenBack;
    case 1328: return &m_values.colorIVSMark;
    case 1324: return &m_values.colorSampleOther;
    case 1318: return &m_values.colorSample;
    case 1320: return &m_values.colorOpenSample;
    default: return nullptr;
    }
}

void CSetCharTblSizeDlg::SetColour(int buttonId, KvColorRef colour)
{
    if (KvColorRef* slot = ColourOf(buttonId)) {
        *slot = colour & 0xFFFFFF;
        UpdateSwatches();
    }
}

void CSetCharTblSizeDlg::UpdateSwatches()
{
    for (const ColourSlot& slot : kColourSlots) {
        auto* swatch = findChild<QLabel*>(Id(slot.swatchId));
        const KvColorRef* c = ColourOf(slot.buttonId);
        if (!swatch || !c)
            continue;
        // A copy of the swatch's palette is changed and set again, so its other colours, such as
        // the frame's, stay as they are.
        QPalette p = swatch->palette();
        p.setColor(QPalette::Window, KvColorFromRef(*c));
        swatch->setPalette(p);
        swatch->update();
    }
}

void CSetCharTblSizeDlg::ChooseColour(int buttonId)
{
    // The slot supplies the colour the picker starts with; the new one goes through SetColour,
    // which also refreshes the swatches.
    KvColorRef* slot = ColourOf(buttonId);
    if (!slot)
        return;
    const QColor chosen = QColorDialog::getColor(KvColorFromRef(*slot), this);
    // A cancelled picker returns an invalid colour, and the present one stays.
    if (chosen.isValid())
        SetColour(buttonId, KvRgb(chosen.red(), chosen.green(), chosen.blue()));
}

void CSetCharTblSizeDlg::ChooseTextFile()
{
    KvFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setNameFilters({QStringLiteral("テキストファイル (*.txt)"), QStringLiteral("すべてのファイル (*)")});
    // An empty path means the file dialog was cancelled, so the typed name is kept. Whether the
    // file exists is tested again on OK, since the field can also be edited by hand.
    if (const QString path = dialog.Choose(); !path.isEmpty())
        m_fileName->setText(path);
}

// Copies everything except the sizes and the sample font, which accept takes over only after
// validation. The colours are already in m_values.
void CSetCharTblSizeDlg::ReadControls()
{
    // checkedId is -1 when no button is checked; that becomes 0, the square width.
    m_values.widthType = std::max(0, m_widthGroup->checkedId());
    m_values.onlyCreated = m_onlyCreated->isChecked();
    m_values.textFile = m_textFile->isChecked();
    m_values.textFileName = m_fileName->text();
    m_values.dispCode = m_dispCode->isChecked();
    m_values.sameFrame = m_sameFrame->isChecked();
    m_values.singleClick = m_singleClick->isChecked();
    m_values.topMost = m_topMost->isChecked();
    m_values.viewWhenScroll = m_liveScroll->isChecked();
    m_values.hidesOnDeactivate = m_hide->isChecked();
}

void CSetCharTblSizeDlg::accept()
{
    try {
        // This must come before the validation, which reads the shared-frame flag, the text file
        // flag and the file name from m_values.
        ReadControls();
        const QString fontText = m_fontSize->cleanText();
        const QString sampleText = m_sampleSize->cleanText();
        // isFile is false for a folder, so only a path to a file passes.
        if (const auto refusal = ValidateCharTableDlg(fontText, sampleText, m_values,
                                                      [](const QString& p) { return QFileInfo(p).isFile(); })) {
            CurrentHost().MessageBox(refusal->message, KvHost::Buttons::Ok, KvHost::Icon::Warning);
            if (QWidget* w = findChild<QWidget*>(Id(refusal->focusId)))
                w->setFocus();
            // Returning without QDialog::accept keeps the dialog open, with the focus on the
            // refused field.
            return;
        }
        m_values.fontSize = m_fontSize->value();
        m_values.sampleSize = m_sampleSize->value();
        // With nothing selected the stored name survives, so a font that is merely absent on this
        // machine is not overwritten.
        if (!m_values.symbolFont && m_sampleFont->currentIndex() >= 0)
            m_values.sampleFontName = m_sampleFont->currentText();
        QDialog::accept();
    } catch (const std::exception&) {
        // The dialog stays open; nothing has been applied.
    }
}
