/*
 * Builds the batch copy dialog, keeps its dependent controls in step, and converts between
 * controls, KvFileCopyFields and the engine's settings. SetFields writes the controls and then
 * runs the state handlers itself; Fields takes a snapshot back, including whether the metric edits
 * are enabled. On OK that snapshot passes through ValidateFileCopyInput and then the caller's
 * accept check, and the dialog closes only if both agree. Validation and conversion are free
 * functions that touch no control. A second, smaller dialog returns the row of one filter picked
 * from a list.
 */
#include "shell/filecopydlg.h"
#include "shell/selectinstalleddlg.h"

#include "framework/dialogbuttons.h"
#include "framework/editcontrols.h"
#include "framework/filedialog.h"
#include "platform/host.h"
#include "shell/glyphfilterrun.h"
#include "shell/pluginlist.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

const QString kMsgNoSource = QStringLiteral("コピー元ファイルを指定してください");
const QString kMsgNoDest = QStringLiteral("コピー先ファイルを指定してください");
const QString kMsgBadCode = QStringLiteral("コードの指定が間違っています");
const QString kMsgNoList = QStringLiteral("コピーする文字が指定されているファイルを選択してください");
// The two places are filled with the bounds for the chosen em, so the text follows the em choice.
const QString kFormatAscent = QStringLiteral("アセントには%1～%2の値を設定してください");
const QString kFormatDescent = QStringLiteral("ディセントには%1～%2の値を設定してください");

// The position here is emChoice: the combo box is filled in this order, and kEmPresets must keep
// the same order and length.
constexpr std::array<int, 5> kEmSizes = {256, 512, 1024, 2048, 4096};
// Ascent and descent for each em size, each pair adding up to its em: 220 + 36 = 256, 880 + 144 =
// 1024, 3520 + 576 = 4096.
constexpr std::array<std::pair<int, int>, 5> kEmPresets = {{{220, 36}, {440, 72}, {880, 144}, {1760, 288},
                                                            {3520, 576}}};

// Gives the widget its decimal id as object name, which is what Control() searches for, and
// returns the same pointer so that the call can wrap a construction.
template <typename W>
W* Named(W* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

} // namespace

bool IsValidCodeText(const QString& text, bool unicode)
{
    // Both patterns need at least one digit, so an empty text fails. "1F600" passes for Unicode
    // and fails for the other two kinds.
    static const QRegularExpression four(QStringLiteral("^[0-9A-Fa-f]{1,4}$"));
    static const QRegularExpression five(QStringLiteral("^[0-9A-Fa-f]{1,5}$"));
    return (unicode ? five : four).match(text).hasMatch();
}

std::pair<int, int> EmPresetMetrics(int emChoice)
{
    // The sign is tested before the cast to size_t, since -1 (nothing selected in the combo box)
    // would otherwise become a huge index. Any choice outside the table gives {0, 0}.
    return emChoice >= 0 && size_t(emChoice) < kEmPresets.size() ? kEmPresets[size_t(emChoice)]
                                                                  : std::pair<int, int>{0, 0};
}

// The checks run in a fixed order and the first failure is returned, so the user sees one message
// at a time. A missing file sends the focus to its browse button, a bad value to its own edit.
KvFileCopyRefusal ValidateFileCopyInput(const KvFileCopyFields& f)
{
    if (f.sourcePath.isEmpty())
        return {kMsgNoSource, CFileCopyDlg::kIdBrowseSource};
    if (f.destinationPath.isEmpty())
        return {kMsgNoDest, CFileCopyDlg::kIdBrowseDest};
    const bool unicode = f.codeKind == 2;
    // With a list file the three code edits are not looked at, so leftover text in them cannot
    // block OK.
    if (!f.useListFile) {
        if (!f.allCodes) {
            if (!IsValidCodeText(f.rangeStart, unicode))
                return {kMsgBadCode, CFileCopyDlg::kIdRangeStart};
            if (!IsValidCodeText(f.rangeEnd, unicode))
                return {kMsgBadCode, CFileCopyDlg::kIdRangeEnd};
        }
        // Checked even when all codes are copied: a shifted destination needs its first code
        // whatever the source range is.
        if (!f.sameCodes && !IsValidCodeText(f.destinationStart, unicode))
            return {kMsgBadCode, CFileCopyDlg::kIdDestStart};
    } else if (f.listPath.isEmpty()) {
        return {kMsgNoList, CFileCopyDlg::kIdBrowseList};
    }
    // A choice outside the table gives em 0, which leaves 0 as the only value the enabled metric
    // edits may hold.
    const int em = f.emChoice >= 0 && size_t(f.emChoice) < kEmSizes.size() ? kEmSizes[size_t(f.emChoice)] : 0;
    // Both bounds are inclusive. For em 1024 the ascent must lie in 512..1024 and the descent in
    // 0..512. A disabled edit is skipped, so its text does not matter for an existing destination
    // or when the source's metrics are used.
    if (f.ascentEnabled && (f.ascent < em / 2 || f.ascent > em))
        return {kFormatAscent.arg(em / 2).arg(em), CFileCopyDlg::kIdAscent};
    if (f.descentEnabled && (f.descent < 0 || f.descent > em / 2))
        return {kFormatDescent.arg(0).arg(em / 2), CFileCopyDlg::kIdDescent};
    return {};
}

KvBatchCopySettings BatchSettingsFromFields(const KvFileCopyFields& f, const QStringList& filterPaths)
{
    KvBatchCopySettings s;
    s.sourcePath = f.sourcePath;
    s.destinationPath = f.destinationPath;
    // Any value other than 0 and 1, the -1 of an empty choice included, ends up as Unicode.
    s.codeType = f.codeKind == 0 ? kCodeTypeShiftJIS : f.codeKind == 1 ? kCodeTypeJIS : kCodeTypeUnicode;
    s.allCodes = f.allCodes;
    s.sameCodes = f.sameCodes;
    // The codes are converted whether or not they are in use. toUInt gives 0 for text it cannot
    // read, so an empty edit becomes 0, while "3042" becomes 0x3042. Refusing bad text is the job
    // of ValidateFileCopyInput, which has to run first.
    s.rangeStart = f.rangeStart.toUInt(nullptr, 16);
    s.rangeEnd = f.rangeEnd.toUInt(nullptr, 16);
    s.destinationStart = f.destinationStart.toUInt(nullptr, 16);
    s.useList = f.useListFile;
    // An em choice outside the table falls back to 1024 here, whereas validation uses 0 for it.
    // The largest entry, 4096, fits the 16-bit field.
    s.unitsPerEm = uint16_t(f.emChoice >= 0 && size_t(f.emChoice) < kEmSizes.size() ? kEmSizes[size_t(f.emChoice)]
                                                                                    : 1024);
    s.widthKind = f.widthKind == 0   ? KvCopyWidthKind::Proportional
                  : f.widthKind == 1 ? KvCopyWidthKind::Monospaced
                                     : KvCopyWidthKind::AsSource;
    s.sameMetrics = f.sameMetrics;
    s.ascent = f.ascent;
    s.descent = f.descent;
    s.eudcFile = f.eudcFile;
    s.copyBitmaps = f.copyBitmaps;
    // Choice 0 is "no filter", so choice k takes entry k - 1: choice 1 reads filterPaths[0]. This
    // holds only while filterPaths is in the same order as the filters given to the dialog. A
    // choice past the end leaves filterPath as it was constructed.
    const int filter = f.filterChoice - 1;
    if (filter >= 0 && filter < filterPaths.size())
        s.filterPath = filterPaths[filter];
    return s;
}

// ---------------------------------------------------------------------------

CFileCopyDlg::CFileCopyDlg(const std::vector<DynamicMenuDef>& filters, QWidget* parent)
    : QDialog(parent), m_filters(filters)
{
    setWindowTitle(QStringLiteral("一括コピー"));
    setObjectName(QString::number(kTemplateId));
    auto* layout = new QVBoxLayout(this);

    // Source and destination.
    auto* sourceBox = new QGroupBox(QStringLiteral("コピー元ファイル"), this);
    auto* sourceRow = new QHBoxLayout(sourceBox);
    m_source = Named(new CDropFileEdit(sourceBox), kIdSource);
    // The limit applies to setText as well as to typing: a longer path put in by the program is
    // cut to 256 characters.
    m_source->setMaxLength(256);
    auto* browseSource = Named(new QPushButton(QStringLiteral("..."), sourceBox), kIdBrowseSource);
    auto* installed = Named(new QPushButton(QStringLiteral("ｲﾝｽﾄｰﾙ済みを参照(&I)..."), sourceBox), kIdInstalled);
    // The chooser starts from the path now in the edit, which is replaced only on OK with a path
    // that is not empty.
    connect(installed, &QPushButton::clicked, this, [this] {
        CSelectInstalledDlg chooser(this);
        chooser.SetPathToSelect(m_source->text());
        if (chooser.exec() == QDialog::Accepted && !chooser.ChosenPath().isEmpty())
            m_source->setText(chooser.ChosenPath());
    });
    sourceRow->addWidget(m_source, 1);
    sourceRow->addWidget(browseSource);
    sourceRow->addWidget(installed);
    layout->addWidget(sourceBox);

    auto* destBox = new QGroupBox(QStringLiteral("コピー先ファイル"), this);
    auto* destRow = new QHBoxLayout(destBox);
    m_dest = Named(new CDropFileEdit(destBox), kIdDest);
    m_dest->setMaxLength(256);
    auto* browseDest = Named(new QPushButton(QStringLiteral("..."), destBox), kIdBrowseDest);
    m_eudc = Named(new QCheckBox(QStringLiteral("外字ﾌｧｲﾙ(&U)"), destBox), kIdEudc);
    destRow->addWidget(m_dest, 1);
    destRow->addWidget(browseDest);
    destRow->addWidget(m_eudc);
    layout->addWidget(destBox);

    // The new destination's width and metrics.
    auto* middle = new QHBoxLayout;
    auto* widthBox = new QGroupBox(QStringLiteral("コピー先文字幅(&P)"), this);
    auto* widthCol = new QVBoxLayout(widthBox);
    m_widthKind = new QButtonGroup(this);
    // The array order matters: the loop's index becomes the button's id in the group and so the
    // value of widthKind. The control ids serve only as object names.
    const std::array<std::pair<int, const char*>, 3> widths = {
        {{kIdProportional, "ﾌﾟﾛﾎﾟｰｼｮﾅﾙ"}, {kIdMonospaced, "等幅"}, {kIdAsSource, "ｺﾋﾟｰ元と同じ種別"}}};
    for (int i = 0; i < 3; ++i) {
        auto* radio = Named(new QRadioButton(QString::fromUtf8(widths[size_t(i)].second), widthBox),
                            widths[size_t(i)].first);
        m_widthKind->addButton(radio, i);
        widthCol->addWidget(radio);
    }
    middle->addWidget(widthBox);

    auto* metricsBox = new QGroupBox(QStringLiteral("コピー先フォントメトリクス"), this);
    auto* metrics = new QGridLayout(metricsBox);
    m_sameMetrics = Named(new QCheckBox(QStringLiteral("ｺﾋﾟｰ元と同じｱｾﾝﾄ・ﾃﾞｨｾﾝﾄ(&E)"), metricsBox), kIdSameMetrics);
    m_em = Named(new QComboBox(metricsBox), kIdEm);
    // Adding the sizes in table order makes the combo index equal to emChoice.
    for (int em : kEmSizes)
        m_em->addItem(QString::number(em));
    m_ascent = Named(new QLineEdit(metricsBox), kIdAscent);
    m_descent = Named(new QLineEdit(metricsBox), kIdDescent);
    auto* emLabel = new QLabel(QStringLiteral("仮想ボディ(&B)："), metricsBox);
    emLabel->setBuddy(m_em);
    metrics->addWidget(emLabel, 0, 0);
    metrics->addWidget(m_em, 0, 1);
    metrics->addWidget(m_sameMetrics, 1, 0, 1, 2);
    auto* ascentLabel = new QLabel(QStringLiteral("ｱｾﾝﾄ(&A)："), metricsBox);
    ascentLabel->setBuddy(m_ascent);
    metrics->addWidget(ascentLabel, 2, 0);
    metrics->addWidget(m_ascent, 2, 1);
    auto* descentLabel = new QLabel(QStringLiteral("ﾃﾞｨｾﾝﾄ(&D)："), metricsBox);
    descentLabel->setBuddy(m_descent);
    metrics->addWidget(descentLabel, 3, 0);
    metrics->addWidget(m_descent, 3, 1);
    middle->addWidget(metricsBox);
    layout->addLayout(middle);

    // Options and filter.
    auto* optionsBox = new QGroupBox(QStringLiteral("オプション"), this);
    auto* optionsRow = new QHBoxLayout(optionsBox);
    m_bitmaps = Named(new QCheckBox(QStringLiteral("フォント内のビットマップをコピーする(&F)"), optionsBox), kIdBitmaps);
    optionsRow->addWidget(m_bitmaps);
    layout->addWidget(optionsBox);

    auto* filterBox = new QGroupBox(QStringLiteral("フィルタ(&R)"), this);
    auto* filterRow = new QHBoxLayout(filterBox);
    m_filter = Named(new QComboBox(filterBox), kIdFilter);
    m_filter->addItem(QStringLiteral("なし"));
    // m_filters refers to the caller's vector, which must outlive the dialog and keep its order.
    // The leading "none" entry shifts everything by one: combo row k stands for m_filters[k - 1].
    for (const DynamicMenuDef& f : m_filters)
        m_filter->addItem(f.name);
    m_filterSettings = Named(new QPushButton(QStringLiteral("環境設定(&V)..."), filterBox), kIdFilterSettings);
    filterRow->addWidget(m_filter, 1);
    filterRow->addWidget(m_filterSettings);
    layout->addWidget(filterBox);

    // The codes.
    auto* codesBox = new QGroupBox(QStringLiteral("コピー文字コード"), this);
    auto* codes = new QGridLayout(codesBox);
    m_useList = Named(new QCheckBox(QStringLiteral("ファイルで指定(&S)"), codesBox), kIdUseList);
    m_listPath = Named(new CDropFileEdit(codesBox), kIdListPath);
    m_browseList = Named(new QPushButton(QStringLiteral("..."), codesBox), kIdBrowseList);
    codes->addWidget(m_useList, 0, 0);
    codes->addWidget(new QLabel(QStringLiteral("ファイル："), codesBox), 0, 1);
    codes->addWidget(m_listPath, 0, 2);
    codes->addWidget(m_browseList, 0, 3);
    auto* fromBox = new QGroupBox(QStringLiteral("コピー元"), codesBox);
    auto* from = new QHBoxLayout(fromBox);
    m_allCodes = Named(new QCheckBox(QStringLiteral("すべての文字コード(&L)"), fromBox), kIdAllCodes);
    m_rangeStart = Named(new QLineEdit(fromBox), kIdRangeStart);
    m_rangeEnd = Named(new QLineEdit(fromBox), kIdRangeEnd);
    // Five digits is the longest Unicode code accepted. The code kind can still change after
    // typing, so the four-digit limit of the other kinds is enforced only on OK.
    for (QLineEdit* e : {m_rangeStart, m_rangeEnd})
        e->setMaxLength(5);
    from->addWidget(m_allCodes);
    auto* rangeLabel = new QLabel(QStringLiteral("ｺｰﾄﾞ(&O)："), fromBox);
    rangeLabel->setBuddy(m_rangeStart);
    from->addWidget(rangeLabel);
    from->addWidget(m_rangeStart);
    from->addWidget(new QLabel(QStringLiteral("～"), fromBox));
    from->addWidget(m_rangeEnd);
    codes->addWidget(fromBox, 1, 0, 1, 4);
    auto* toBox = new QGroupBox(QStringLiteral("コピー先"), codesBox);
    auto* to = new QHBoxLayout(toBox);
    m_sameCodes = Named(new QCheckBox(QStringLiteral("ｺﾋﾟｰ元と同じｺｰﾄﾞにｺﾋﾟｰする(&M)"), toBox), kIdSameCodes);
    m_destStart = Named(new QLineEdit(toBox), kIdDestStart);
    m_destStart->setMaxLength(5);
    to->addWidget(m_sameCodes);
    auto* destLabel = new QLabel(QStringLiteral("先頭ｺｰﾄﾞ(&T)："), toBox);
    destLabel->setBuddy(m_destStart);
    to->addWidget(destLabel);
    to->addWidget(m_destStart);
    codes->addWidget(toBox, 2, 0, 1, 4);
    auto* kindBox = new QGroupBox(QStringLiteral("コード種別(&C)"), codesBox);
    auto* kind = new QHBoxLayout(kindBox);
    m_codeKind = new QButtonGroup(this);
    // As with the widths, the index is the group id and must match codeKind: 0 Shift-JIS, 1 JIS, 2
    // Unicode.
    const std::array<std::pair<int, const char*>, 3> kinds = {
        {{kIdSjis, "シフトJISコード"}, {kIdJis, "JISコード"}, {kIdUnicode, "Unicode"}}};
    for (int i = 0; i < 3; ++i) {
        auto* radio =
            Named(new QRadioButton(QString::fromUtf8(kinds[size_t(i)].second), kindBox), kinds[size_t(i)].first);
        m_codeKind->addButton(radio, i);
        kind->addWidget(radio);
    }
    codes->addWidget(kindBox, 3, 0, 1, 4);
    layout->addWidget(codesBox);

    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("2"));
    auto* help = Named(buttons->addButton(QStringLiteral("ヘルプ(&H)"), QDialogButtonBox::HelpRole), kIdHelp);
    ConnectHelpButton(help, DialogHelpContext(kTemplateId));
    layout->addWidget(buttons);
    // Goes to this class's accept(), which may refuse; the base version alone would close the
    // dialog without any check.
    connect(buttons, &QDialogButtonBox::accepted, this, &CFileCopyDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CFileCopyDlg::reject);

    connect(m_filter, &QComboBox::currentIndexChanged, this, [this] { OnFilterChanged(); });
    // clicked fires for the user's action but not for setChecked, so code that sets these boxes
    // must call the handlers itself, as SetFields does.
    connect(m_useList, &QCheckBox::clicked, this, [this] { OnUseListFileClicked(); });
    connect(m_allCodes, &QCheckBox::clicked, this, [this] { OnAllCodesClicked(); });
    connect(m_sameCodes, &QCheckBox::clicked, this, [this] { OnSameCodeClicked(); });
    connect(m_sameMetrics, &QCheckBox::clicked, this, [this] { OnSameMetricsClicked(); });
    // activated fires only on the user's choice. With currentIndexChanged, setting the em from
    // SetFields would also trigger the preset handler.
    connect(m_em, &QComboBox::activated, this, [this] { OnEmSizeChanged(); });
    connect(browseSource, &QPushButton::clicked, this, [this] { OnBrowseSource(); });
    connect(browseDest, &QPushButton::clicked, this, [this] { OnBrowseDestination(); });
    connect(m_browseList, &QPushButton::clicked, this, [this] { OnBrowseCodeList(); });
    connect(m_filterSettings, &QPushButton::clicked, this, [this] { OnFilterSettings(); });
    // textChanged also fires for setText, so a path from typing, dropping or browsing updates the
    // dependent controls alike.
    connect(m_dest, &QLineEdit::textChanged, this, [this] { EnableNewFontControls(); });

    // Comes last because it touches nearly every control and runs the handlers that settle the
    // first enabled and read-only states.
    SetFields(KvFileCopyFields{});
}

// Searches the whole tree of children by object name; null when no widget carries the id, so
// callers must test the result.
QWidget* CFileCopyDlg::Control(int id) const
{
    return findChild<QWidget*>(QString::number(id));
}

void CFileCopyDlg::SetFields(const KvFileCopyFields& f)
{
    m_em->setCurrentIndex(f.emChoice);
    m_source->setText(f.sourcePath);
    m_dest->setText(f.destinationPath);
    m_rangeStart->setText(f.rangeStart);
    m_rangeEnd->setText(f.rangeEnd);
    m_destStart->setText(f.destinationStart);
    m_allCodes->setChecked(f.allCodes);
    m_sameCodes->setChecked(f.sameCodes);
    // An id without a button, such as -1, gives null and the present choice stays.
    if (QAbstractButton* b = m_codeKind->button(f.codeKind))
        b->setChecked(true);
    if (QAbstractButton* b = m_widthKind->button(f.widthKind))
        b->setChecked(true);
    m_useList->setChecked(f.useListFile);
    m_listPath->setText(f.listPath);
    m_ascent->setText(QString::number(f.ascent));
    m_descent->setText(QString::number(f.descent));
    m_sameMetrics->setChecked(f.sameMetrics);
    m_eudc->setChecked(f.eudcFile);
    m_bitmaps->setChecked(f.copyBitmaps);
    // A choice beyond the list lands on its last entry: 9 with three filters gives row 3. The
    // "none" entry keeps the upper bound at 0 or more.
    m_filter->setCurrentIndex(std::clamp(f.filterChoice, 0, m_filter->count() - 1));
    // The setChecked calls above trigger none of the click handlers, and setCurrentIndex is silent
    // when the index does not change, so the dependent states are brought up to date by hand. The
    // first call also covers the all-codes and same-codes handlers when no list is used.
    OnUseListFileClicked();
    OnFilterChanged();
    OnSameMetricsClicked();
    // Runs after the check boxes are set, so a new destination ending in ".tte" ends with the
    // user-defined character box ticked even if the fields said otherwise.
    EnableNewFontControls();
}

KvFileCopyFields CFileCopyDlg::Fields() const
{
    KvFileCopyFields f;
    f.emChoice = m_em->currentIndex();
    f.sourcePath = m_source->text();
    f.destinationPath = m_dest->text();
    f.rangeStart = m_rangeStart->text();
    f.rangeEnd = m_rangeEnd->text();
    f.destinationStart = m_destStart->text();
    f.allCodes = m_allCodes->isChecked();
    f.sameCodes = m_sameCodes->isChecked();
    // checkedId gives -1 when no button of the group is checked.
    f.codeKind = m_codeKind->checkedId();
    f.widthKind = m_widthKind->checkedId();
    f.useListFile = m_useList->isChecked();
    f.listPath = m_listPath->text();
    // Text that is not a number reads as 0, which is below the lowest ascent of every em size in
    // the table, so an enabled ascent edit is then refused.
    f.ascent = m_ascent->text().toInt();
    f.descent = m_descent->text().toInt();
    f.sameMetrics = m_sameMetrics->isChecked();
    f.eudcFile = m_eudc->isChecked();
    f.copyBitmaps = m_bitmaps->isChecked();
    f.filterChoice = std::max(0, m_filter->currentIndex());
    // The enabled states travel with the values, so that validation can tell which metrics apply
    // without access to the controls.
    f.ascentEnabled = m_ascent->isEnabled();
    f.descentEnabled = m_descent->isEnabled();
    return f;
}

// Each refusal returns without calling QDialog::accept, which is what keeps the dialog open with
// its contents. The field checks come first, so the caller's check sees only fields that passed
// them.
void CFileCopyDlg::accept()
{
    const KvFileCopyRefusal refusal = ValidateFileCopyInput(Fields());
    if (!refusal.message.isEmpty()) {
        CurrentHost().MessageBox(refusal.message, KvHost::Buttons::Ok, KvHost::Icon::Warning);
        if (QWidget* w = Control(refusal.focusId))
            w->setFocus();
        return;
    }
    // The check shows its own message, so nothing more is shown here. An unset check counts as
    // passed.
    if (m_acceptCheck && !m_acceptCheck(Fields())) {
        m_listPath->setFocus();
        return;
    }
    QDialog::accept();
}

void CFileCopyDlg::OnFilterChanged()
{
    const int choice = std::max(0, m_filter->currentIndex());
    // Row 0 is "none" and has no settings; for the others the entry at choice - 1 decides. The
    // range test comes before the element is read.
    m_filterSettings->setEnabled(choice > 0 && size_t(choice - 1) < m_filters.size()
                                 && m_filters[size_t(choice - 1)].hasSettings);
}

// A list file replaces the range and the shift, so their boxes are disabled and their edits made
// read-only. The code kind stays available, since it is also used when the list is read. Leaving
// list mode recomputes the read-only states from the two boxes instead of simply clearing them.
void CFileCopyDlg::OnUseListFileClicked()
{
    const bool list = m_useList->isChecked();
    m_browseList->setEnabled(list);
    m_allCodes->setEnabled(!list);
    m_sameCodes->setEnabled(!list);
    if (list) {
        for (QLineEdit* e : {m_rangeStart, m_rangeEnd, m_destStart})
            e->setReadOnly(true);
    } else {
        OnAllCodesClicked();
        OnSameCodeClicked();
    }
}

// The edits become read-only and keep their text, so a typed range is still there when the box is
// unticked.
void CFileCopyDlg::OnAllCodesClicked()
{
    m_rangeStart->setReadOnly(m_allCodes->isChecked());
    m_rangeEnd->setReadOnly(m_allCodes->isChecked());
}

void CFileCopyDlg::OnSameCodeClicked()
{
    m_destStart->setReadOnly(m_sameCodes->isChecked());
}

void CFileCopyDlg::OnSameMetricsClicked()
{
    // The box's enabled state doubles as the sign of a new destination. EnableNewFontControls must
    // therefore set it before calling this. For an existing font both edits end up disabled, and
    // validation then skips them.
    const bool newFont = m_sameMetrics->isEnabled();
    m_ascent->setEnabled(newFont && !m_sameMetrics->isChecked());
    m_descent->setEnabled(newFont && !m_sameMetrics->isChecked());
}

// Overwrites whatever was typed with the presets: row 3 (em 2048) writes 1760 and 288. Picking the
// same em again also restores them, because activated fires even when the row stays the same.
void CFileCopyDlg::OnEmSizeChanged()
{
    const auto [ascent, descent] = EmPresetMetrics(m_em->currentIndex());
    m_ascent->setText(QString::number(ascent));
    m_descent->setText(QString::number(descent));
}

void CFileCopyDlg::OnBrowseSource()
{
    const QString path = KvFileDialog::OpenFileName(
        this, QStringLiteral("コピー元ファイル"), m_source->text(),
        QStringLiteral("TrueTypeﾌｫﾝﾄﾌｧｲﾙ (*.ttf *.ttc);;外字ﾌｧｲﾙ (*.tte);;すべてのﾌｧｲﾙ (*)"));
    // An empty result leaves the path that was there.
    if (!path.isEmpty())
        m_source->setText(path);
}

void CFileCopyDlg::OnBrowseDestination()
{
    // An existing font is a valid destination, with its own em kept, so the save dialog does not
    // ask about overwriting.
    const QString path = KvFileDialog::SaveFileName(
        this, QStringLiteral("コピー先ファイル"), m_dest->text(),
        QStringLiteral("TrueTypeﾌｫﾝﾄﾌｧｲﾙ (*.ttf);;外字ﾌｧｲﾙ (*.tte);;すべてのﾌｧｲﾙ (*)"),
        QFileDialog::DontConfirmOverwrite);
    if (!path.isEmpty())
        m_dest->setText(path);
    // setText raises no textChanged when the same path is picked again, so the file's existence is
    // checked afresh here.
    EnableNewFontControls();
}

void CFileCopyDlg::OnBrowseCodeList()
{
    const QString path = KvFileDialog::OpenFileName(
        this, QStringLiteral("コピーコードファイル"), m_listPath->text(),
        QStringLiteral("コピーコードファイル (*.csv *.txt);;CSVファイル (*.csv);;テキストファイル (*.txt);;"
                       "すべてのファイル (*)"));
    if (!path.isEmpty())
        m_listPath->setText(path);
}

void CFileCopyDlg::OnFilterSettings()
{
    // "None" gives -1 and an empty selection -2; both are turned away before the index is used.
    const int choice = m_filter->currentIndex() - 1;
    if (choice < 0 || size_t(choice) >= m_filters.size())
        return;
    // The filter's amounts are kept per em: an existing destination keeps its own em,
    // whatever the em choice (disabled for it) shows.
    uint16_t em = ReadDestinationUnitsPerEm(m_dest->text());
    // 0 means that no em was obtained from the destination, so the em choice is used. The filter
    // paths can stay empty, because only unitsPerEm is taken from the result.
    if (em == 0)
        em = uint16_t(BatchSettingsFromFields(Fields(), {}).unitsPerEm);
    OpenFilterSettings(m_filters[size_t(choice)], em, this);
}

void CFileCopyDlg::EnableNewFontControls()
{
    const QString path = m_dest->text();
    // An empty path, a name that does not exist yet and a directory all count as a new
    // destination. Width, em, metrics and the user-defined character option can be set only then.
    const bool fresh = path.isEmpty() || !QFileInfo(path).isFile();
    m_eudc->setEnabled(fresh);
    for (QAbstractButton* b : m_widthKind->buttons())
        b->setEnabled(fresh);
    m_sameMetrics->setEnabled(fresh);
    m_em->setEnabled(fresh);
    // Must follow the setEnabled call on m_sameMetrics, whose state it reads to decide on the
    // ascent and descent edits.
    OnSameMetricsClicked();
    // Case does not matter, so "GAIJI.TTE" ticks the box too. It is only ever ticked here:
    // changing the path to ".ttf" afterwards leaves the tick in place.
    if (fresh && path.endsWith(QStringLiteral(".tte"), Qt::CaseInsensitive))
        m_eudc->setChecked(true);
}

// ---------------------------------------------------------------------------

CSelectFilterDlg::CSelectFilterDlg(const QStringList& names, int selected, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("フィルタの選択"));
    setObjectName(QString::number(kTemplateId));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("環境設定するフィルタを選んでください。"), this));
    m_list = Named(new QListWidget(this), kIdList);
    m_list->addItems(names);
    // A position outside the list, such as -1, sets no current row.
    if (selected >= 0 && selected < m_list->count())
        m_list->setCurrentRow(selected);
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("1"));
    buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("2"));
    auto* help = Named(buttons->addButton(QStringLiteral("ヘルプ(&H)"), QDialogButtonBox::HelpRole),
                       CFileCopyDlg::kIdHelp);
    ConnectHelpButton(help, DialogHelpContext(kTemplateId));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSelectFilterDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSelectFilterDlg::reject);
    // A double click on a filter counts as OK and goes through the same accept() below.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CSelectFilterDlg::accept);
}

void CSelectFilterDlg::accept()
{
    // An item can be current without being selected, so both are tested. The row is stored before
    // the base call ends the dialog, ready for Chosen() afterwards. OK with nothing selected still
    // closes the dialog, with -1, the same value a cancelled dialog keeps.
    m_chosen = m_list->currentItem() && m_list->currentItem()->isSelected() ? m_list->currentRow() : -1;
    QDialog::accept();
}
