/*
 * Runs the print settings dialog over a settings record that the caller owns. The constructor only
 * builds and wires the controls; DoModal copies the record into them before the dialog is shown,
 * and OnPrint copies them back when the user prints or previews. OnPrint then runs the range,
 * margin and job checks in turn and accepts only if none of them refuses. Widgets carry their
 * control ID as object name, which is how a refusal finds the field to focus. Closing with either
 * result passes through done, which saves the record.
 */
#include "editview/printdlg.h"

#include "editview/printpainter.h"
#include "framework/commandids.h"
#include "framework/dialogbuttons.h"
#include "platform/host.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Stores the ID in decimal as the object name. OnPrint searches for the same text with findChild,
// so an ID used for a second widget could send the focus to the wrong one.
template <class W>
W* Named(W* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

// Margins are whole millimetres. The spin box itself keeps typed and set values within 0 and the
// maximum, so FromControls cannot read anything outside that range.
QSpinBox* MarginSpin(QWidget* parent, int id)
{
    auto* spin = Named(new QSpinBox(parent), id);
    spin->setRange(0, kPrintMarginMaxMm);
    return spin;
}

// Limits only the length. What the text means is decided later, when OnPrint passes the record to
// ValidatePrintRanges.
QLineEdit* RangeEdit(QWidget* parent, int id)
{
    auto* edit = Named(new QLineEdit(parent), id);
    edit->setMaxLength(16);
    return edit;
}

} // namespace

// The record is held by reference and the printer by pointer, so both must outlive the dialog. No
// value from the record is shown yet; that waits for ToControls.
CPrintDlg::CPrintDlg(KvPrintSettings& settings, bool eudcMode, QPrinter* printer, QWidget* parent)
    : QDialog(parent), m_settings(settings), m_bEudcMode(eudcMode), m_pPrinter(printer)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(QStringLiteral("印刷"));
    auto* top = new QVBoxLayout(this);

    auto* form = new QGridLayout;
    top->addLayout(form);
    m_pLayout = Named(new QComboBox(this), kIdcPrintType);
    // The item index is stored as nPrintType and compared with kPrintTypeList, so the items must
    // stay in the order of the kPrintType values.
    m_pLayout->addItems({QStringLiteral("文字一覧"), QStringLiteral("アウトライン（複数文字/ページ）"),
                         QStringLiteral("アウトライン（1文字/ページ）")});
    auto* layoutLabel = new QLabel(QStringLiteral("印刷形式(&P):"), this);
    layoutLabel->setBuddy(m_pLayout);
    form->addWidget(layoutLabel, 0, 0);
    form->addWidget(m_pLayout, 0, 1, 1, 3);

    m_pSizeLabel = Named(new QLabel(QStringLiteral("文字サイズ(&S):"), this), kIdcPrintSizeLabel);
    m_pSizeSmall = Named(new QRadioButton(QStringLiteral("小"), this), kIdcPrintSizeSmall);
    m_pSizeLarge = Named(new QRadioButton(QStringLiteral("大"), this), kIdcPrintSizeLarge);
    m_pSizeLabel->setBuddy(m_pSizeSmall);
    auto* sizeGroup = new QButtonGroup(this);
    sizeGroup->addButton(m_pSizeSmall);
    sizeGroup->addButton(m_pSizeLarge);
    form->addWidget(m_pSizeLabel, 1, 0);
    form->addWidget(m_pSizeSmall, 1, 1);
    form->addWidget(m_pSizeLarge, 1, 2);
    m_pFill = Named(new QCheckBox(QStringLiteral("未作成文字は詰めて印刷(&F)"), this), kIdcPrintFill);
    form->addWidget(m_pFill, 2, 0, 1, 4);

    m_pOrder = Named(new QComboBox(this), kIdcPrintCodeKind);
    // Here too the index is the stored value, nCodeKind. Reordering the items would change the
    // meaning of saved settings.
    m_pOrder->addItems({QStringLiteral("シフトJISコード順"), QStringLiteral("JISコード順"), QStringLiteral("Unicode順")});
    auto* orderLabel = new QLabel(QStringLiteral("印刷順番(&D):"), this);
    orderLabel->setBuddy(m_pOrder);
    form->addWidget(orderLabel, 3, 0);
    form->addWidget(m_pOrder, 3, 1, 1, 3);

    auto* range = new QGroupBox(QStringLiteral("印刷範囲"), this);
    auto* rangeGrid = new QGridLayout(range);
    m_pCharAll = Named(new QRadioButton(QStringLiteral("全文字(&I)"), range), kIdcPrintCharAll);
    m_pCharRange = Named(new QRadioButton(QStringLiteral("範囲指定(&C)"), range), kIdcPrintCharRange);
    m_pCharVertical = Named(new QRadioButton(QStringLiteral("縦書き専用文字(&V)"), range), kIdcPrintCharVertical);
    m_pStaCode = RangeEdit(range, kIdcPrintStaCode);
    m_pEndCode = RangeEdit(range, kIdcPrintEndCode);
    // The character and page buttons share one parent, and Qt makes sibling radio buttons
    // exclusive by default. Without the two groups, choosing a page option would clear the
    // character option.
    auto* charGroup = new QButtonGroup(this);
    for (QRadioButton* b : {m_pCharAll, m_pCharRange, m_pCharVertical})
        charGroup->addButton(b);
    rangeGrid->addWidget(m_pCharAll, 0, 0);
    rangeGrid->addWidget(m_pCharRange, 1, 0);
    rangeGrid->addWidget(m_pStaCode, 1, 1);
    rangeGrid->addWidget(new QLabel(QStringLiteral("～"), range), 1, 2);
    rangeGrid->addWidget(m_pEndCode, 1, 3);
    rangeGrid->addWidget(m_pCharVertical, 2, 0);
    m_pPageAll = Named(new QRadioButton(QStringLiteral("全ページ(&A)"), range), kIdcPrintPageAll);
    m_pPageRange = Named(new QRadioButton(QStringLiteral("ページ指定(&E)"), range), kIdcPrintPageRange);
    m_pStaPage = RangeEdit(range, kIdcPrintStaPage);
    m_pEndPage = RangeEdit(range, kIdcPrintEndPage);
    auto* pageGroup = new QButtonGroup(this);
    pageGroup->addButton(m_pPageAll);
    pageGroup->addButton(m_pPageRange);
    rangeGrid->addWidget(m_pPageAll, 3, 0);
    rangeGrid->addWidget(m_pPageRange, 4, 0);
    rangeGrid->addWidget(m_pStaPage, 4, 1);
    rangeGrid->addWidget(new QLabel(QStringLiteral("～"), range), 4, 2);
    rangeGrid->addWidget(m_pEndPage, 4, 3);
    top->addWidget(range);

    auto* margins = new QGroupBox(QStringLiteral("余白 (mm)"), this);
    auto* marginGrid = new QGridLayout(margins);
    m_pMarginLeft = MarginSpin(margins, kIdcPrintMarginLeft);
    m_pMarginRight = MarginSpin(margins, kIdcPrintMarginRight);
    m_pMarginTop = MarginSpin(margins, kIdcPrintMarginTop);
    m_pMarginBottom = MarginSpin(margins, kIdcPrintMarginBottom);
    const std::pair<const char*, QSpinBox*> marginRows[] = {
        {"左(&L):", m_pMarginLeft}, {"右(&R):", m_pMarginRight}, {"上(&T):", m_pMarginTop}, {"下(&B):", m_pMarginBottom}};
    int cell = 0;
    for (const auto& [text, spin] : marginRows) {
        auto* label = new QLabel(QString::fromUtf8(text), margins);
        label->setBuddy(spin);
        // Two label and spin box pairs go on each row: cell 1 (right) lands in row 0, columns 2
        // and 3, and cell 2 (top) in row 1, columns 0 and 1.
        marginGrid->addWidget(label, cell / 2, (cell % 2) * 2);
        marginGrid->addWidget(spin, cell / 2, (cell % 2) * 2 + 1);
        ++cell;
    }
    top->addWidget(margins);

    m_pFontName = Named(new QCheckBox(QStringLiteral("フォント名を印刷(&N)"), this), kIdcPrintFontName);
    m_pPageNumber = Named(new QCheckBox(QStringLiteral("ページ番号を印刷(&G)"), this), kIdcPrintPageNumber);
    top->addWidget(m_pFontName);
    top->addWidget(m_pPageNumber);

    auto* buttons = new QHBoxLayout;
    top->addLayout(buttons);
    auto* print = Named(new QPushButton(QStringLiteral("印刷"), this), kIdcPrintButton);
    print->setDefault(true);
    auto* cancel = Named(new QPushButton(QStringLiteral("キャンセル"), this), 2);
    auto* preview = Named(new QPushButton(QStringLiteral("印刷ﾌﾟﾚﾋﾞｭｰ(&W)..."), this), kIdcPrintPreviewButton);
    auto* setup = Named(new QPushButton(QStringLiteral("ﾌﾟﾘﾝﾀの設定(&U)..."), this), kIdcPrinterSetupButton);
    auto* help = Named(new QPushButton(QStringLiteral("ヘルプ(&H)"), this), kvcmd::kHelp);
    ConnectHelpButton(help, DialogHelpContext(kTemplateId));
    setup->setEnabled(m_pPrinter != nullptr);
    for (QPushButton* b : {print, cancel, preview, setup, help})
        buttons->addWidget(b);

    connect(print, &QPushButton::clicked, this, [this] { OnPrint(false); });
    connect(preview, &QPushButton::clicked, this, [this] { OnPrint(true); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(setup, &QPushButton::clicked, this, &CPrintDlg::OnPrinterSetup);
    // An exclusive change toggles two buttons, the one losing the check and the one gaining it.
    // The slot therefore takes no argument from the signal and reads the state of the buttons
    // afresh each time.
    for (QRadioButton* b : {m_pCharAll, m_pCharRange, m_pCharVertical, m_pPageAll, m_pPageRange})
        connect(b, &QRadioButton::toggled, this, &CPrintDlg::UpdateRangeEdits);
    connect(m_pLayout, &QComboBox::currentIndexChanged, this, &CPrintDlg::OnSelchangeLayout);
}

// The controls must be filled before exec, since the constructor leaves them at their defaults.
int CPrintDlg::DoModal()
{
    ToControls();
    return exec();
}

// Besides filling the controls, this changes the record: it clamps it, may replace the character
// choice and resets the preview flag. Those changes remain even if the user cancels.
void CPrintDlg::ToControls()
{
    // Must come before the character kind is used as an array index below, where only 0 to 2 is
    // valid.
    m_settings.Clamp();
    // The vertical button is disabled below for such a font, so keeping the choice would check a
    // button the user could not pick.
    if (m_settings.bNotJapanese && m_settings.nPrintCharKind == kPrintCharsVertical)
        m_settings.nPrintCharKind = kPrintCharsAll;
    m_pLayout->setCurrentIndex(m_settings.nPrintType);
    m_pOrder->setCurrentIndex(m_settings.nCodeKind);
    (m_settings.nPrintSize == 1 ? m_pSizeLarge : m_pSizeSmall)->setChecked(true);
    m_pFill->setChecked(m_settings.bPrintFill != 0);
    // Indexed by nPrintCharKind, so the order must match the kPrintChars values.
    QRadioButton* chars[] = {m_pCharAll, m_pCharRange, m_pCharVertical};
    chars[m_settings.nPrintCharKind]->setChecked(true);
    (m_settings.nPrintPageKind == 1 ? m_pPageRange : m_pPageAll)->setChecked(true);
    m_pStaCode->setText(m_settings.strStaCode);
    m_pEndCode->setText(m_settings.strEndCode);
    m_pStaPage->setText(m_settings.strStaPage);
    m_pEndPage->setText(m_settings.strEndPage);
    m_pMarginLeft->setValue(m_settings.nMarginLeft);
    m_pMarginRight->setValue(m_settings.nMarginRight);
    m_pMarginTop->setValue(m_settings.nMarginTop);
    m_pMarginBottom->setValue(m_settings.nMarginBottom);
    m_pFontName->setChecked(m_settings.bPrintFontName != 0);
    m_pPageNumber->setChecked(m_settings.bPrintPageNumber != 0);
    m_pCharVertical->setEnabled(!m_settings.bNotJapanese);
    // Both updates are called directly because a control that already has the stored value sends
    // no change signal. A stored layout of index 0, for example, equals the combo box's initial
    // index.
    UpdateRangeEdits();
    OnSelchangeLayout();
    // The record can come from an earlier run of the dialog, whose preview flag must not carry
    // over.
    m_settings.bPreview = false;
}

// Disabled fields are read as well. A code range typed before switching back to all characters
// thus stays in the record and is there the next time.
void CPrintDlg::FromControls()
{
    m_settings.nPrintType = m_pLayout->currentIndex();
    m_settings.nCodeKind = m_pOrder->currentIndex();
    m_settings.nPrintSize = m_pSizeLarge->isChecked() ? 1 : 0;
    m_settings.bPrintFill = m_pFill->isChecked() ? 1 : 0;
    m_settings.nPrintCharKind = m_pCharRange->isChecked()      ? kPrintCharsRange
                                : m_pCharVertical->isChecked() ? kPrintCharsVertical
                                                               : kPrintCharsAll;
    m_settings.nPrintPageKind = m_pPageRange->isChecked() ? 1 : 0;
    m_settings.strStaCode = m_pStaCode->text();
    m_settings.strEndCode = m_pEndCode->text();
    m_settings.strStaPage = m_pStaPage->text();
    m_settings.strEndPage = m_pEndPage->text();
    m_settings.nMarginLeft = m_pMarginLeft->value();
    m_settings.nMarginRight = m_pMarginRight->value();
    m_settings.nMarginTop = m_pMarginTop->value();
    m_settings.nMarginBottom = m_pMarginBottom->value();
    m_settings.bPrintFontName = m_pFontName->isChecked() ? 1 : 0;
    m_settings.bPrintPageNumber = m_pPageNumber->isChecked() ? 1 : 0;
    m_settings.Clamp();
}

void CPrintDlg::UpdateRangeEdits()
{
    m_pStaCode->setEnabled(m_pCharRange->isChecked());
    m_pEndCode->setEnabled(m_pCharRange->isChecked());
    m_pStaPage->setEnabled(m_pPageRange->isChecked());
    m_pEndPage->setEnabled(m_pPageRange->isChecked());
}

// Size and packing are used by the character list alone; the two outline layouts have fixed or
// page-derived cells and skip missing characters anyway. Disabling the controls keeps their
// values.
void CPrintDlg::OnSelchangeLayout()
{
    const bool list = m_pLayout->currentIndex() == kPrintTypeList;
    for (QWidget* w : std::initializer_list<QWidget*>{m_pSizeLabel, m_pSizeSmall, m_pSizeLarge, m_pFill})
        w->setEnabled(list);
}

// Checks run from cheap to costly and stop at the first refusal, so the user sees one message at a
// time. With no printer, the margins are checked against A4 portrait. Acceptance happens only at
// the end.
void CPrintDlg::OnPrint(bool preview)
{
    // The buttons call this from a clicked signal, and Qt does not support exceptions leaving a
    // slot, so they end here.
    try {
        FromControls();
        std::optional<KvPrintRangeRefusal> refusal = ValidatePrintRanges(m_settings, m_bEudcMode);
        // The filled-in edits show what was checked.
        m_pStaCode->setText(m_settings.strStaCode);
        m_pEndCode->setText(m_settings.strEndCode);
        m_pStaPage->setText(m_settings.strStaPage);
        m_pEndPage->setText(m_settings.strEndPage);
        if (!refusal) {
            // Against the paper the printer has now (the printer setup may have changed it).
            const QPageLayout paper = m_pPrinter ? m_pPrinter->pageLayout()
                                                 : QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, {});
            refusal = ValidatePrintMargins(m_settings, PrinterMetricsOf(paper));
        }
        // Set before the job check, because the page span depends on it: PrintPageSpan pulls a
        // start page beyond the end back to the last page for a preview, but gives an empty span
        // for printing.
        m_settings.bPreview = preview;
        if (!refusal && m_jobCheck)
            refusal = m_jobCheck();
        if (refusal) {
            if (!refusal->message.isEmpty())
                CurrentHost().MessageBox(refusal->message, KvHost::Buttons::Ok, KvHost::Icon::Warning);
            // findChild also searches inside the group boxes. An ID of 0 or one without a widget
            // leaves the focus alone; text in an edit or spin box is selected so that typing
            // replaces it.
            if (auto* w = refusal->focusId ? findChild<QWidget*>(QString::number(refusal->focusId)) : nullptr) {
                w->setFocus();
                if (auto* edit = qobject_cast<QLineEdit*>(w))
                    edit->selectAll();
                else if (auto* spin = qobject_cast<QAbstractSpinBox*>(w))
                    spin->selectAll();
            }
            return;   // the dialog stays open
        }
        accept();
    } catch (...) {
        // Nothing left the dialog; it stays open.
    }
}

// The setup dialog works directly on the shared printer, so its result is not examined here.
// OnPrint reads the page layout again when it checks the margins.
void CPrintDlg::OnPrinterSetup()
{
    if (!m_pPrinter)
        return;
    QPrintDialog dialog(m_pPrinter, this);
    // setOptions replaces the whole set, which turns off the page range and selection choices of
    // the system dialog. Those are made in this dialog instead.
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    dialog.setPrintRange(QAbstractPrintDialog::AllPages);
    dialog.exec();
}

// QDialog sends accept, reject and the window's close button through done, so a single override
// covers them all.
void CPrintDlg::done(int result)
{
    // The record goes to the store whenever the dialog closes, with OK or Cancel.
    m_settings.Save();
    QDialog::done(result);
}
