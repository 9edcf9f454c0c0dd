/*
 * Runs the wizard that collects the kind, width, metrics and names of a new font.
 * RunNewFontWizardDialog turns the settings into answers, opens the sheet and writes the answers
 * back when it is finished. The sheet holds a single set of answers shared by its four pages: a
 * page fills its controls from them in initializePage and stores its input in LeavePage, which
 * returns false when the input is refused. Later pages depend on earlier ones, as the name page
 * reads the kind stored by the first.
 */
#include "commands/newfontwizard.h"

#include "platform/host.h"
#include "platform/textfunctions.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

using namespace kvnewfont;

namespace {

// Object names are the control ids in decimal. Refuse looks a field up by this name, so an input
// that a refusal can point to must have it set.
QString IdName(int id)
{
    return QString::number(id);
}

// The picture on the left of every page: the program's green with the page's sign.
QPixmap PagePicture(int index)
{
    static const char* const kSigns[] = {"字", "幅", "Em", "名"};
    QPixmap pixmap(120, 300);
    pixmap.fill(QColor(0x92, 0x9E, 0x1E));
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 200), 2));
    painter.drawRect(QRectF(14.5, 90.5, 90, 90));
    painter.drawLine(QPointF(14.5, 160.5), QPointF(104.5, 160.5));   // a base line across the em
    QFont font = painter.font();
    font.setPixelSize(48);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The mask keeps the index within the four signs.
    painter.drawText(QRectF(14, 90, 90, 90), Qt::AlignCenter, QString::fromUtf8(kSigns[index & 3]));
    return pixmap;
}

// Reports the exception of a widget handler instead of letting it reach the event loop.
template <typename F>
void Guarded(F&& f)
{
    try {
        // A thrown std::exception is shown with its own text, read as UTF-8; anything else thrown
        // gets the fixed message below.
        f();
    } catch (const std::exception& e) {
        CurrentHost().MessageBox(QString::fromUtf8(e.what()), KvHost::Buttons::Ok, KvHost::Icon::Error);
    } catch (...) {
        CurrentHost().MessageBox(QStringLiteral("コマンドを実行できませんでした。"), KvHost::Buttons::Ok,
                                 KvHost::Icon::Error);
    }
}

} // namespace

// ---------------------------------------------------------------------------

CNewFontPageBase::CNewFontPageBase(CNewFontSheet& sheet, const QString& caption, int pictureIndex) : m_sheet(sheet)
{
    setTitle(caption);
    auto* outer = new QHBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setObjectName(IdName(kIdcPicture));
    picture->setPixmap(PagePicture(pictureIndex));
    picture->setAlignment(Qt::AlignTop);
    outer->addWidget(picture);

    auto* right = new QVBoxLayout;
    // Derived pages put their controls into this widget, which exists by the time their own
    // constructor bodies run; the description box stays below it.
    m_pBody = new QWidget(this);
    right->addWidget(m_pBody, 1);
    auto* group = new QGroupBox(QStringLiteral("説明"), this);
    auto* groupLayout = new QVBoxLayout(group);
    m_pDescription = new QLabel(group);
    m_pDescription->setObjectName(IdName(kIdcDescription));
    m_pDescription->setWordWrap(true);
    // Three text lines are reserved, so switching between descriptions of up to that length does
    // not move the rest of the page.
    m_pDescription->setMinimumHeight(m_pDescription->fontMetrics().lineSpacing() * 3);
    m_pDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    groupLayout->addWidget(m_pDescription);
    right->addWidget(group);
    outer->addLayout(right, 1);
}

QString CNewFontPageBase::Description() const
{
    return m_pDescription->text();
}

void CNewFontPageBase::SetDescription(int stringId)
{
    m_pDescription->setText(NewFontWizardText(stringId));
}

// Records the text for the widget and routes the widget's events through eventFilter, which shows
// that text when the widget receives the focus.
void CNewFontPageBase::DescribeOnFocus(QWidget* widget, int stringId)
{
    m_focusTexts.insert(widget, stringId);
    widget->installEventFilter(this);
}

bool CNewFontPageBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        const auto it = m_focusTexts.constFind(watched);
        if (it != m_focusTexts.constEnd())
            SetDescription(*it);
    }
    // The event is passed on and not swallowed, so the widget still reacts to its focus change.
    return QWizardPage::eventFilter(watched, event);
}

void CNewFontPageBase::Refuse(const KvWizardRefusal& refusal)
{
    // The message comes first and the focus moves after it is closed. In a line edit the whole
    // text is selected, so that typing replaces the refused value; if no child has the field's id,
    // the focus stays where it is.
    CurrentHost().MessageBox(refusal.message, KvHost::Buttons::Ok, KvHost::Icon::Warning);
    if (auto* field = findChild<QWidget*>(IdName(refusal.field))) {
        field->setFocus(Qt::OtherFocusReason);
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            edit->selectAll();
    }
}

// ---------------------------------------------------------------------------

CNewFontKindPage::CNewFontKindPage(CNewFontSheet& sheet)
    : CNewFontPageBase(sheet, QStringLiteral("フォント種類の選択"), 0)
{
    auto* layout = new QVBoxLayout(m_pBody);
    auto* group = new QButtonGroup(this);
    // The row number is the kind itself: it is the index in m_pKinds, the button's id in the group
    // and the value stored in fontKind. Reordering the rows would change the meaning of stored
    // answers.
    const struct {
        int id;
        const char* text;
    } kKinds[] = {{kIdcKindJapanese, "和文フォント(&J)"},
                  {kIdcKindWestern, "欧文フォント(&E)"},
                  {kIdcKindSymbol, "欧文シンボルフォント(&S)"}};
    for (int kind = 0; kind < 3; ++kind) {
        m_pKinds[kind] = new QRadioButton(QString::fromUtf8(kKinds[kind].text), m_pBody);
        m_pKinds[kind]->setObjectName(IdName(kKinds[kind].id));
        group->addButton(m_pKinds[kind], kind);
        layout->addWidget(m_pKinds[kind]);
        // The clicked signal comes from the user and not from setChecked, so filling the page does
        // not run this handler. The kind is captured by value because the loop variable is gone
        // when the click arrives.
        connect(m_pKinds[kind], &QRadioButton::clicked, this, [this, kind] { Guarded([&] { OnKindClicked(kind); }); });
    }
    layout->addSpacing(12);
    m_pAddIvs = new QCheckBox(QStringLiteral("Unicode IVSの文字を追加する(&I)"), m_pBody);
    m_pAddIvs->setObjectName(IdName(kIdcAddIvs));
    layout->addWidget(m_pAddIvs);
    layout->addStretch(1);
}

void CNewFontKindPage::initializePage()
{
    const KvNewFontAnswers& a = m_sheet.m_answers;
    for (int kind = 0; kind < 3; ++kind)
        m_pKinds[kind]->setChecked(a.fontKind == kind);
    if (a.fontKind < 0 || a.fontKind > 2) {
        // No kind chosen: the group shows none.
        for (QRadioButton* button : m_pKinds) {
            button->setAutoExclusive(false);
            button->setChecked(false);
            button->setAutoExclusive(true);
        }
    }
    m_pAddIvs->setChecked(a.addIvs);
    // The box is available for kind 0, the Japanese font, alone.
    m_pAddIvs->setEnabled(a.fontKind == 0);
    SetDescription(10029);
}

void CNewFontKindPage::OnKindClicked(int kind)
{
    // The check box keeps its value while it is disabled.
    m_pAddIvs->setEnabled(kind == 0);
    // The three descriptions need consecutive ids: kind 0 shows 10029, kind 1 shows 10030 and kind
    // 2 shows 10031.
    SetDescription(10029 + kind);
}

bool CNewFontKindPage::LeavePage()
{
    KvNewFontAnswers& a = m_sheet.m_answers;
    // Stays -1 when no button is checked; the page can be left without a choice.
    a.fontKind = -1;
    for (int kind = 0; kind < 3; ++kind) {
        if (m_pKinds[kind]->isChecked())
            a.fontKind = kind;
    }
    // Stored even while the box is disabled, so addIvs can be true together with a kind other than
    // 0; code using it has to look at the kind as well.
    a.addIvs = m_pAddIvs->isChecked();
    return true;
}

// ---------------------------------------------------------------------------

CNewFontWidthPage::CNewFontWidthPage(CNewFontSheet& sheet)
    : CNewFontPageBase(sheet, QStringLiteral("文字幅の選択"), 1)
{
    auto* layout = new QVBoxLayout(m_pBody);
    auto* group = new QButtonGroup(this);
    m_pProportional = new QRadioButton(QStringLiteral("プロポーショナル(&P)"), m_pBody);
    m_pProportional->setObjectName(IdName(kIdcProportional));
    m_pFixed = new QRadioButton(QStringLiteral("等幅(&F)"), m_pBody);
    m_pFixed->setObjectName(IdName(kIdcFixedWidth));
    // The ids match the stored widthKind: 0 for proportional, 1 for fixed width.
    group->addButton(m_pProportional, 0);
    group->addButton(m_pFixed, 1);
    layout->addWidget(m_pProportional);
    layout->addWidget(m_pFixed);
    layout->addStretch(1);
    connect(m_pProportional, &QRadioButton::clicked, this, [this] { SetDescription(10032); });
    connect(m_pFixed, &QRadioButton::clicked, this, [this] { SetDescription(10033); });
}

void CNewFontWidthPage::initializePage()
{
    const int width = m_sheet.m_answers.widthKind;
    if (width == 0 || width == 1) {
        (width == 1 ? m_pFixed : m_pProportional)->setChecked(true);
    } else {
        for (QRadioButton* button : {m_pProportional, m_pFixed}) {
            button->setAutoExclusive(false);
            button->setChecked(false);
            button->setAutoExclusive(true);
        }
    }
    SetDescription(10032);
}

bool CNewFontWidthPage::LeavePage()
{
    // With neither button checked the answer becomes -1, which initializePage treats as no choice.
    m_sheet.m_answers.widthKind = m_pFixed->isChecked() ? 1 : m_pProportional->isChecked() ? 0 : -1;
    return true;
}

// ---------------------------------------------------------------------------

CNewFontBaseLinePage::CNewFontBaseLinePage(CNewFontSheet& sheet)
    : CNewFontPageBase(sheet, QStringLiteral("フォントメトリクスの設定"), 2)
{
    auto* grid = new QGridLayout(m_pBody);
    auto* emLabel = new QLabel(QStringLiteral("仮想ボディ(&E)："), m_pBody);
    m_pEm = new QComboBox(m_pBody);
    m_pEm->setObjectName(IdName(kIdcEmSize));
    // The position in the list is the emChoice that gets stored, so the count of 5 has to agree
    // with the range test in initializePage.
    for (int choice = 0; choice < 5; ++choice)
        m_pEm->addItem(QString::number(NewFontUnitsPerEm(choice)));
    emLabel->setBuddy(m_pEm);
    grid->addWidget(emLabel, 0, 0);
    grid->addWidget(m_pEm, 0, 1, 1, 2);
    m_pAscent = AddNumber(grid, 1, QStringLiteral("アセント(&A)："), kIdcAscent, kIdcAscentSpin, kAscentSpinMin,
                          kAscentSpinMax, m_pAscentSpin);
    m_pDescent = AddNumber(grid, 2, QStringLiteral("ディセント(&D)："), kIdcDescent, kIdcDescentSpin,
                           kDescentSpinMin, kDescentSpinMax, m_pDescentSpin);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(3, 1);

    // The activated signal is sent for a choice by the user and not for setCurrentIndex, so
    // restoring a stored answer does not replace the ascent and descent with the preset. A choice
    // without a preset leaves both numbers alone.
    connect(m_pEm, &QComboBox::activated, this, [this](int choice) {
        if (const std::optional<KvEmPreset> preset = NewFontEmPreset(choice)) {
            m_pAscent->setText(QString::number(preset->ascent));
            m_pDescent->setText(QString::number(preset->descent));
        }
    });
    DescribeOnFocus(m_pEm, 10160);
    DescribeOnFocus(m_pAscent, 10039);
    DescribeOnFocus(m_pDescent, 10040);
}

// Builds one row with a label, an edit and a spin box, and links the two number controls in both
// directions. The edit is returned and the spin box is handed back through the reference
// parameter.
QLineEdit* CNewFontBaseLinePage::AddNumber(QGridLayout* grid, int row, const QString& label, int editId, int spinId,
                                           int low, int high, QSpinBox*& spin)
{
    auto* text = new QLabel(label, m_pBody);
    auto* edit = new QLineEdit(m_pBody);
    edit->setObjectName(IdName(editId));
    edit->setMaximumWidth(80);
    text->setBuddy(edit);
    // The spin only steps the number in the edit, whose text is what counts.
    spin = new QSpinBox(m_pBody);
    spin->setObjectName(IdName(spinId));
    spin->setRange(low, high);
    // The box is narrowed to about its own height and its number is drawn transparent, so that in
    // effect it serves as a pair of arrows next to the edit.
    spin->setFixedWidth(spin->sizeHint().height());
    // Clicking the arrows leaves the focus where it is, for instance in the edit.
    spin->setFocusPolicy(Qt::NoFocus);
    spin->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; selection-color: transparent; "
                                       "selection-background-color: transparent; }"));
    QSpinBox* s = spin;
    connect(spin, &QSpinBox::valueChanged, edit, [edit](int value) {
        // A text that already shows this number is left alone, which spares the edit a needless
        // change and a moved cursor.
        if (edit->text() != QString::number(value))
            edit->setText(QString::number(value));
    });
    connect(edit, &QLineEdit::textChanged, spin, [s](const QString& t) {
        // Digits typed through an input method come full-width: the arrows step from
        // the number the field shows, whichever width its digits have.
        bool ok = false;
        const int value = FullWidthToHalfWidthDigits(t).trimmed().toInt(&ok);
        // An empty or unreadable text leaves the spin box at its last number, and the arrows go on
        // from there.
        if (ok) {
            // With signals on, the new value would be written back into the edit during typing:
            // full-width ８８０ would turn into 880, and a number beyond the range would be replaced
            // by the limit the spin box stops at. Blocked, the text stays as typed until LeavePage
            // checks it.
            const QSignalBlocker block(s);
            s->setValue(value);
        }
    });
    grid->addWidget(text, row, 0);
    grid->addWidget(edit, row, 1);
    grid->addWidget(spin, row, 2);
    return edit;
}

void CNewFontBaseLinePage::initializePage()
{
    const KvNewFontAnswers& a = m_sheet.m_answers;
    // An emChoice outside 0 to 4 selects no entry, and currentIndex then reports -1 in LeavePage.
    m_pEm->setCurrentIndex(a.emChoice >= 0 && a.emChoice < 5 ? a.emChoice : -1);
    m_pAscent->setText(QString::number(a.ascent));
    m_pDescent->setText(QString::number(a.descent));
    // The same text that the ascent field shows on focus, as the page starts there.
    SetDescription(10039);
    // The ascent is the field to start with; the wizard focuses its first control
    // after this, so the focus moves once the page is shown.
    QTimer::singleShot(0, m_pAscent, [edit = m_pAscent] { edit->setFocus(Qt::OtherFocusReason); });
}

bool CNewFontBaseLinePage::LeavePage()
{
    KvNewFontAnswers& a = m_sheet.m_answers;
    // The texts are taken from the edits and not from the spin boxes, whose values are held within
    // their range and would hide what was typed.
    const KvNewFontMetricsInput input{m_pEm->currentIndex(), m_pAscent->text(), m_pDescent->text()};
    int ascent = 0;
    int descent = 0;
    // The numbers are parsed into locals, so a refusal leaves the stored answers as they were.
    if (const std::optional<KvWizardRefusal> refusal = CheckNewFontMetrics(input, ascent, descent)) {
        Refuse(*refusal);
        return false;
    }
    a.emChoice = input.emChoice;
    a.ascent = ascent;
    a.descent = descent;
    return true;
}

// ---------------------------------------------------------------------------

CNewFontNamePage::CNewFontNamePage(CNewFontSheet& sheet)
    : CNewFontPageBase(sheet, QStringLiteral("書体名の設定"), 3)
{
    auto* grid = new QGridLayout(m_pBody);
    const auto add = [&](int row, const QString& label, int id, int maxLength, int help) {
        auto* text = new QLabel(label, m_pBody);
        auto* edit = new QLineEdit(m_pBody);
        edit->setObjectName(IdName(id));
        // The limit also cuts a text set by the program, so a longer stored name appears shortened
        // in the field.
        edit->setMaxLength(maxLength);
        text->setBuddy(edit);
        grid->addWidget(text, row, 0);
        grid->addWidget(edit, row, 1);
        DescribeOnFocus(edit, help);
        return edit;
    };
    m_pFaceJa = add(0, QStringLiteral("書体名[日本語用](&J)："), kIdcFaceNameJa, kMaxFaceNameJa, 10034);
    m_pFaceEn = add(1, QStringLiteral("書体名[英語用](&E)："), kIdcFaceNameEn, kMaxFaceNameEn, 10035);
    m_pCopyJa = add(2, QStringLiteral("著作権[日本語用](&C)："), kIdcCopyrightJa, kMaxCopyright, 10036);
    m_pCopyEn = add(3, QStringLiteral("著作権[英語用](&P)："), kIdcCopyrightEn, kMaxCopyright, 10037);
    m_pVersion = add(4, QStringLiteral("バージョン(&V)："), kIdcVersion, kMaxVersion, 10038);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(1, 1);
}

void CNewFontNamePage::initializePage()
{
    const KvNewFontAnswers& a = m_sheet.m_answers;
    m_pFaceJa->setText(a.names.faceNameJa);
    m_pFaceEn->setText(a.names.faceNameEn);
    m_pCopyJa->setText(a.names.copyrightJa);
    m_pCopyEn->setText(a.names.copyrightEn);
    m_pVersion->setText(a.names.version);
    // The Japanese fields keep their text for the other kinds but cannot be edited; LeavePage
    // passes their enabled state on to the check.
    const bool japanese = a.fontKind == 0;
    m_pFaceJa->setEnabled(japanese);
    m_pCopyJa->setEnabled(japanese);
    // The first field that gets the focus sets the description.
    (japanese ? m_pFaceJa : m_pFaceEn)->setFocus(Qt::OtherFocusReason);
}

bool CNewFontNamePage::LeavePage()
{
    KvNewFontNames names{m_pFaceJa->text(), m_pFaceEn->text(), m_pCopyJa->text(), m_pCopyEn->text(),
                         m_pVersion->text()};
    // The check can alter names, and the fields are rewritten from it before the result is looked
    // at, so a refused page shows the trimmed texts too. Refuse has to come after that, because
    // setText would undo the selection it makes.
    const std::optional<KvWizardRefusal> refusal = CheckNewFontNames(names, m_pFaceJa->isEnabled());
    // The trimmed texts are what the fields hold from now on.
    m_pFaceJa->setText(names.faceNameJa);
    m_pFaceEn->setText(names.faceNameEn);
    m_pCopyJa->setText(names.copyrightJa);
    m_pCopyEn->setText(names.copyrightEn);
    m_pVersion->setText(names.version);
    if (refusal) {
        Refuse(*refusal);
        return false;
    }
    // Reached when the check has passed; until then the sheet keeps its earlier names.
    m_sheet.m_answers.names = names;
    return true;
}

// ---------------------------------------------------------------------------

CNewFontSheet::CNewFontSheet(const QString& caption, QWidget* parent, int firstPage)
    : QWizard(parent), m_nFirstPage(firstPage)
{
    setWindowTitle(caption.isEmpty() ? QStringLiteral("新規作成") : caption);
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::NoBackButtonOnStartPage, false);
    setOption(QWizard::HaveCustomButton1, true);
    // Back is the sheet's own button: a page is checked before it is left that way too.
    setButtonLayout({QWizard::Stretch, QWizard::CustomButton1, QWizard::NextButton, QWizard::FinishButton,
                     QWizard::CancelButton});
    setButtonText(QWizard::CustomButton1, QStringLiteral("< 戻る(&B)"));
    setButtonText(QWizard::NextButton, QStringLiteral("次へ(&N) >"));
    setButtonText(QWizard::FinishButton, QStringLiteral("完了"));
    setButtonText(QWizard::CancelButton, QStringLiteral("キャンセル"));
    button(QWizard::CustomButton1)->setObjectName(QStringLiteral("back"));

    m_pKindPage = new CNewFontKindPage(*this);
    m_pWidthPage = new CNewFontWidthPage(*this);
    m_pBaseLinePage = new CNewFontBaseLinePage(*this);
    m_pNamePage = new CNewFontNamePage(*this);
    // The ids give the order of the pages, since a QWizard goes on to the next higher id by
    // default. UpdateButtons and OnBack rely on the first page being 0.
    setPage(0, m_pKindPage);
    setPage(1, m_pWidthPage);
    setPage(2, m_pBaseLinePage);
    setPage(3, m_pNamePage);
    // A page number outside 0 to 3 starts the wizard at the first page.
    setStartId(firstPage >= 0 && firstPage <= 3 ? firstPage : 0);

    connect(this, &QWizard::customButtonClicked, this, [this](int which) {
        if (which == QWizard::CustomButton1)
            Guarded([this] { OnBack(); });
    });
    // The signal is also sent when the first page appears, which gives the back button its initial
    // state.
    connect(this, &QWizard::currentIdChanged, this, [this](int id) { UpdateButtons(id); });
    setMinimumSize(560, 400);
}

// Pages hold a reference to the sheet, so they are deleted here while its members still exist;
// left to QWizard's own child cleanup they would go after those members. Deleting a child also
// detaches it from its parent, so it is not deleted twice.
CNewFontSheet::~CNewFontSheet()
{
    // The pages go in reverse order.
    for (QWizardPage* page : std::initializer_list<QWizardPage*>{m_pNamePage, m_pBaseLinePage, m_pWidthPage,
                                                                 m_pKindPage})
        delete page;
}

void CNewFontSheet::UpdateButtons(int pageId)
{
    // Page 0 has nothing before it and -1 means that no page is current; both disable the button.
    button(QWizard::CustomButton1)->setEnabled(pageId > 0);
}

void CNewFontSheet::OnBack()
{
    // The page has to store its input before it is left: coming back with Next runs initializePage
    // again, which would fill the controls with the older answers. A refusal by LeavePage keeps
    // the page open.
    auto* page = qobject_cast<CNewFontPageBase*>(currentPage());
    if (currentId() <= 0 || !page || !page->LeavePage())
        return;
    back();
}

int CNewFontSheet::DoModal()
{
    // Any result other than Accepted, such as closing the window, counts as a cancel.
    return exec() == QDialog::Accepted ? kIdWizFinish : KvHost::IdCancel;
}

bool RunNewFontWizardDialog(KvNewFontSettings& settings, QWidget* parent)
{
    CNewFontSheet sheet(QString(), parent, 0);
    // The answers must be in place before DoModal, because the first page reads them when the
    // sheet opens.
    sheet.m_answers = KvNewFontAnswers::FromSettings(settings);
    if (sheet.DoModal() != kIdWizFinish)
        return false;
    // Reached when the wizard was finished; after a cancel the caller's settings are unchanged.
    sheet.m_answers.ApplyTo(settings);
    return true;
}
