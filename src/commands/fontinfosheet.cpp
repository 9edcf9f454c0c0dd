/*
 * Shows and edits a font document's names and vertical metrics in a tabbed sheet, with a detail
 * dialog behind each page. The sheet works on a copy of the values: checking a page writes its
 * fields into the copy, and the document is touched only after OK, through ApplyFontInfo. The
 * check runs before a page is left, before a detail dialog opens and on OK; when it fails, the
 * user gets a message and stays on the page. A detail dialog starts from proposed values and its
 * result is taken over only when it is accepted. The flags decide which fields can be edited and
 * whether numeric ranges are enforced.
 */
#include "commands/fontinfosheet.h"

#include "commands/metricsillustration.h"
#include "document/kanveldoc.h"
#include "editview/kanvelview.h"
#include "framework/dialogbuttons.h"
#include "framework/floatspinbutton.h"
#include "framework/numericedit.h"
#include "platform/host.h"
#include "platform/stringtable.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

constexpr int kDetailButton = 1260;
constexpr int kHelpLabel = 1129;

QString ControlName(int id)
{
    return QString::number(id);
}

// The focus moves after the message box has closed, and the whole text is selected so that typing
// replaces it. A null field gives the message alone.
void ShowFailure(const KvNameCheckFailure& failure, QLineEdit* field)
{
    CurrentHost().MessageBox(failure.message, KvHost::Buttons::Ok, KvHost::Icon::Warning);
    if (field) {
        field->setFocus();
        field->selectAll();
    }
}

// A number read from an edit within a range; the framework's message and the focus
// on the field otherwise.
bool ReadRanged(QLineEdit* edit, KvIntRange range, bool ranged, int& value)
{
    // Without ranged, the limits open to the whole int range, so a font that can't be edited may
    // hold values outside the normal range without blocking the user. The message names the normal
    // range in both cases, and value is written only on success.
    const std::optional<int> v =
        ParseIntInRange(edit->text(), ranged ? range.lower : INT32_MIN, ranged ? range.upper : INT32_MAX);
    if (!v) {
        CurrentHost().MessageBox(IntegerRangeMessage(range.lower, range.upper), KvHost::Buttons::Ok,
                                 KvHost::Icon::Warning);
        edit->setFocus();
        edit->selectAll();
        return false;
    }
    value = *v;
    return true;
}

} // namespace

void ApplyFieldState(QLineEdit* edit, KvFieldState state)
{
    edit->setEnabled(state != KvFieldState::Disabled);
    edit->setReadOnly(state == KvFieldState::ReadOnly);
    // Qt draws a read-only line edit like an editable one, so the grey look is set by hand.
    // Nothing here puts the palette back, so the function suits a single call on a newly made
    // edit.
    if (state == KvFieldState::ReadOnly) {
        QPalette p = edit->palette();
        p.setColor(QPalette::Base, QColor(240, 240, 240));
        p.setColor(QPalette::Text, QApplication::palette().color(QPalette::Disabled, QPalette::Text));
        edit->setPalette(p);
    }
}

// ---------------------------------------------------------------------------
// CNameTableDlg

CNameTableDlg::CNameTableDlg(const KvNameStrings& names, const KvFontInfoFlags& flags, QWidget* parent)
    : QDialog(parent), m_names(names), m_flags(flags)
{
    setWindowTitle(QStringLiteral("書体名詳細"));
    setObjectName(QString::number(kTemplateId));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    grid->addWidget(new QLabel(QStringLiteral("日本語用"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("英語用"), this), 0, 2);
    struct Row {
        const char* label;
        int ja;
        int en;
    };
    // An id of 0 means that the row has no field in that language, and its cell in the grid stays
    // empty.
    const Row rows[] = {
        {"ﾌｧﾐﾘｰﾈｰﾑ(&A)：", 1259, 1260},        {"ｻﾌﾞﾌｧﾐﾘｰﾈｰﾑ(&S)：", 0, 1262},
        {"拡張ﾌｧﾐﾘｰﾈｰﾑ(&M)：", 1261, 1268},     {"拡張ｻﾌﾞﾌｧﾐﾘｰﾈｰﾑ(&B)：", 1273, 1274},
        {"ﾌｫﾝﾄ識別文字(&I)：", 1263, 1264},      {"ﾌﾙﾌｫﾝﾄﾈｰﾑ(&F)：", 1265, 1266},
        {"PostScriptﾈｰﾑ(&P)：", 0, 1267},       {"著作権(&C)：", 1269, 1270},
        {"商標(&T)：", 1271, 1272},              {"デザイナー(&D)：", 1275, 1276},
        {"製造元(&N)：", 1277, 1278},            {"ﾊﾞｰｼﾞｮﾝ(&V)：", 0, 1055},
    };
    int r = 1;
    for (const Row& row : rows) {
        auto* label = new QLabel(QString::fromUtf8(row.label), this);
        grid->addWidget(label, r, 0);
        for (const int id : {row.ja, row.en}) {
            if (id == 0)
                continue;
            // Each id in the rows must have an entry in NameTableControls, since the result is
            // used without a test for the end.
            const auto it = std::find_if(NameTableControls().begin(), NameTableControls().end(),
                                         [&](const KvNameTableControl& c) { return c.controlId == id; });
            auto* edit = new QLineEdit(m_names[size_t(it->nameIndex)], this);
            edit->setObjectName(ControlName(id));
            edit->setMaxLength(it->maxChars);
            ApplyFieldState(edit, NameTableFieldState(id, flags));
            grid->addWidget(edit, r, id == row.ja ? 1 : 2);
            // The label's shortcut goes to the first field made in the row: the Japanese one, or
            // the English one where no Japanese field exists.
            if (!label->buddy())
                label->setBuddy(edit);
            m_fields[id] = edit;
        }
        ++r;
    }
    AddOkCancelHelpButtons(*this, layout, DialogHelpContext(kTemplateId));
}

void CNameTableDlg::accept()
{
    // Starting from m_names keeps the names that have no field here. The copy replaces m_names
    // only once the check has passed, so a refused OK leaves the stored names as they were.
    KvNameStrings names = m_names;
    // The reverse of the constructor's rule holds here: each control in the table needs a field
    // made from the rows, or at() throws.
    for (const KvNameTableControl& c : NameTableControls())
        names[size_t(c.nameIndex)] = m_fields.at(c.controlId)->text();
    const std::optional<KvNameCheckFailure> failure = CheckNameTable(names, m_flags);
    // The trimmed texts go back into the fields, as reading the dialog back does.
    for (const KvNameTableControl& c : NameTableControls())
        m_fields.at(c.controlId)->setText(names[size_t(c.nameIndex)]);
    if (failure) {
        ShowFailure(*failure, m_fields.at(failure->controlId));
        return;
    }
    m_names = names;
    QDialog::accept();
}

// ---------------------------------------------------------------------------
// CMetricsDetailDlg

CMetricsDetailDlg::CMetricsDetailDlg(const KvMetricsDetail& values, int unitsPerEm, const KvFontInfoFlags& flags,
                                     QWidget* parent)
    : KvCheckedDialog(parent), m_values(values), m_em(unitsPerEm), m_ranged(flags.editable)
{
    setWindowTitle(QStringLiteral("メトリクス詳細"));
    setObjectName(QStringLiteral("399"));
    auto* layout = new QVBoxLayout(this);
    // The fields are also locked for an installed font in a protected location, but m_ranged
    // follows editable alone, so the ranges still apply there on OK.
    const bool readOnly = !flags.editable || (flags.installed && flags.protectedLocation);
    // Builds one form row from an edit and its spin button. The group must already have its
    // QFormLayout, because the layout is cast without a check.
    const auto field = [&](QGroupBox* group, int id, int spinId, KvIntRange range, const char* label, int value) {
        auto* edit = new CNumericEdit(group);
        edit->setText(QString::number(value));
        edit->setObjectName(ControlName(id));
        QWidget* pair = PairWithIntegerSpin(edit, ControlName(spinId), range.lower, range.upper);
        if (readOnly) {
            ApplyFieldState(edit, KvFieldState::ReadOnly);
            // Read-only stops typing but not changes made by code, so the spin button has to be
            // disabled as well.
            pair->findChild<CFloatSpinButtonCtrl*>()->setEnabled(false);
        }
        static_cast<QFormLayout*>(group->layout())->addRow(QString::fromUtf8(label), pair);
        return edit;
    };
    auto* mac = new QGroupBox(QStringLiteral("Macintosh用"), this);
    mac->setLayout(new QFormLayout);
    m_pMacAscent = field(mac, 1000, 1352, MacAscentRange(m_em), "アセント(&A)：", values.macAscent);
    m_pMacDescent = field(mac, 1002, 1354, DescentRange(m_em), "ディセント(&D)：", values.macDescent);
    auto* win = new QGroupBox(QStringLiteral("Windows用"), this);
    win->setLayout(new QFormLayout);
    m_pWinAscent = field(win, 1001, 1353, WinAscentRange(m_em), "アセント(&S)：", values.winAscent);
    m_pWinDescent = field(win, 1003, 1355, WinDescentRange(m_em), "ディセント(&T)：", values.winDescent);
    layout->addWidget(mac);
    layout->addWidget(win);
    AddButtons(layout);
}

// The chain stops at the first field that fails, so the user sees one message and the focus stays
// on that field. The numbers go into a local value first, and m_values changes only when all four
// were read.
bool CMetricsDetailDlg::Validate()
{
    KvMetricsDetail v;
    if (!ReadRanged(m_pMacAscent, MacAscentRange(m_em), m_ranged, v.macAscent)
        || !ReadRanged(m_pMacDescent, DescentRange(m_em), m_ranged, v.macDescent)
        || !ReadRanged(m_pWinAscent, WinAscentRange(m_em), m_ranged, v.winAscent)
        || !ReadRanged(m_pWinDescent, WinDescentRange(m_em), m_ranged, v.winDescent))
        return false;
    m_values = v;
    return true;
}

// ---------------------------------------------------------------------------
// CFontInfoSheet

CFontInfoSheet::CFontInfoSheet(const KvFontInfoValues& values, int unitsPerEm, const KvFontInfoFlags& flags,
                               bool withNamePage, QWidget* parent)
    : CCBPropertySheet(QStringLiteral("フォント情報"), parent), m_values(values), m_em(unitsPerEm), m_flags(flags)
{
    if (withNamePage)
        AddPage(MakeNamePage(), QStringLiteral("書体名の設定"));
    AddPage(MakeMetricsPage(), QStringLiteral("フォントメトリクスの設定"));
    Buttons()->button(QDialogButtonBox::Apply)->hide();   // the sheet applies on OK only
    Buttons()->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    Buttons()->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    // The signal comes after the tabs have switched, but the page to check is the one being left.
    // The handler therefore goes back to m_lastPage, checks, and moves on to the new page only on
    // success. Going from 0 to 1 sets 0, checks page 0, then sets 1; on failure the sheet stays on
    // 0. Signals are blocked so that these switches don't call the handler again.
    connect(Tabs(), &QTabWidget::currentChanged, this, [this](int index) {
        if (index == m_lastPage)
            return;
        Tabs()->blockSignals(true);
        Tabs()->setCurrentIndex(m_lastPage);
        if (ValidateActivePage()) {
            Tabs()->setCurrentIndex(index);
            m_lastPage = index;
        }
        Tabs()->blockSignals(false);
    });
}

QWidget* CFontInfoSheet::MakeNamePage()
{
    auto* page = new QWidget;
    // ValidateActivePage recognises the name page by this object name and treats any other page as
    // the metrics page, so the two must change together.
    page->setObjectName(QStringLiteral("241"));
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    const std::pair<int, const char*> rows[] = {{1051, "書体名[日本語用](&J)："},
                                                {1053, "書体名[英語用](&E)："},
                                                {1052, "著作権[日本語用](&C)："},
                                                {1054, "著作権[英語用](&P)："},
                                                {1055, "バージョン(&V)："}};
    for (const auto& [id, label] : rows) {
        auto* edit = new QLineEdit(page);
        edit->setObjectName(ControlName(id));
        // The limit is set only for an editable font: Qt cuts a longer text to the maximum length,
        // which would shorten a name the user can merely look at.
        if (m_flags.editable)
            edit->setMaxLength(NamePageMaxChars(id));
        ApplyFieldState(edit, NamePageFieldState(id, m_flags));
        edit->installEventFilter(this);
        form->addRow(QString::fromUtf8(label), edit);
        m_nameFields[id] = edit;
    }
    auto* detail = new QPushButton(QStringLiteral("詳細(&D)..."), page);
    detail->setObjectName(ControlName(kDetailButton));
    connect(detail, &QPushButton::clicked, this, &CFontInfoSheet::OnNameDetail);
    layout->addWidget(detail, 0, Qt::AlignRight);
    auto* group = new QGroupBox(QStringLiteral("説明"), page);
    auto* groupLayout = new QVBoxLayout(group);
    m_pNameHelp = new QLabel(group);
    m_pNameHelp->setObjectName(ControlName(kHelpLabel));
    m_pNameHelp->setWordWrap(true);
    groupLayout->addWidget(m_pNameHelp);
    layout->addWidget(group);
    layout->addStretch();
    // Must follow the loop above, because it fills only the fields already entered in
    // m_nameFields.
    RefreshNamePage();
    return page;
}

QWidget* CFontInfoSheet::MakeMetricsPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("240"));
    auto* layout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    // Being installed or lying in a protected location is not enough alone; an editable font
    // becomes read-only here only when both hold.
    const KvFieldState state = !m_flags.editable || (m_flags.installed && m_flags.protectedLocation)
                                   ? KvFieldState::ReadOnly
                                   : KvFieldState::Editable;
    m_pAscent = new CNumericEdit(page);
    m_pAscent->setObjectName(QStringLiteral("1106"));
    m_pDescent = new CNumericEdit(page);
    m_pDescent->setObjectName(QStringLiteral("1107"));
    QWidget* ascent = PairWithIntegerSpin(m_pAscent, QStringLiteral("1108"), AscentRange(m_em).lower,
                                          AscentRange(m_em).upper);
    QWidget* descent = PairWithIntegerSpin(m_pDescent, QStringLiteral("1109"), DescentRange(m_em).lower,
                                           DescentRange(m_em).upper);
    for (QWidget* pair : {ascent, descent}) {
        auto* e = pair->findChild<QLineEdit*>();
        ApplyFieldState(e, state);
        e->installEventFilter(this);
        pair->findChild<CFloatSpinButtonCtrl*>()->setEnabled(state == KvFieldState::Editable);
    }
    form->addRow(QStringLiteral("アセント(&A)："), ascent);
    form->addRow(QStringLiteral("ディセント(&D)："), descent);
    auto* detail = new QPushButton(QStringLiteral("詳細(&E)..."), page);
    detail->setObjectName(ControlName(kDetailButton));
    connect(detail, &QPushButton::clicked, this, &CFontInfoSheet::OnMetricsDetail);
    layout->addWidget(detail, 0, Qt::AlignRight);
    layout->addWidget(new CMetricsIllustration(KvIllustration::AscentDescent, QStringLiteral("1132"), page), 0,
                      Qt::AlignHCenter);
    auto* group = new QGroupBox(QStringLiteral("説明"), page);
    auto* groupLayout = new QVBoxLayout(group);
    // Starts with the ascent's help, the string that eventFilter gives for field 1106, so the
    // label has text before any field gets the focus.
    m_pMetricsHelp = new QLabel(KvLoadString(10039), group);
    m_pMetricsHelp->setObjectName(ControlName(kHelpLabel));
    m_pMetricsHelp->setWordWrap(true);
    groupLayout->addWidget(m_pMetricsHelp);
    layout->addWidget(group);
    layout->addStretch();
    RefreshMetricsPage();
    return page;
}

// Keeps the help text in step with the focused field. The event is only observed here and then
// goes on to the base class, so the field still receives its focus handling.
bool CFontInfoSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        const int id = watched->objectName().toInt();
        // Maps a field's control id to its help string: focus on 1053 loads string 10035. An
        // object name that isn't a number converts to 0, which has no entry, so the help stays
        // unchanged.
        static const std::map<int, int> kHelp = {{1051, 10034}, {1053, 10035}, {1052, 10036}, {1054, 10037},
                                                 {1055, 10038}, {1106, 10039}, {1107, 10040}};
        if (const auto it = kHelp.find(id); it != kHelp.end()) {
            QLabel* label = (id == 1106 || id == 1107) ? m_pMetricsHelp : m_pNameHelp;
            // Tested because the fields get their event filter before the page's help label is
            // made.
            if (label)
                label->setText(KvLoadString(it->second));
        }
    }
    return CCBPropertySheet::eventFilter(watched, event);
}

void CFontInfoSheet::ReadNamePage()
{
    // Only names with a field on this page are overwritten; the others keep what was loaded or
    // last accepted in the detail dialog.
    for (const auto& [id, edit] : m_nameFields)
        m_values.names[size_t(NamePageNameIndex(id))] = edit->text();
}

void CFontInfoSheet::RefreshNamePage()
{
    for (const auto& [id, edit] : m_nameFields)
        edit->setText(m_values.names[size_t(NamePageNameIndex(id))]);
}

bool CFontInfoSheet::ReadMetricsPage()
{
    const bool ranged = m_flags.editable;
    // Both numbers are read into locals first, so a refused descent doesn't leave a new ascent in
    // m_values.
    int ascent = 0;
    int descent = 0;
    if (!ReadRanged(m_pAscent, AscentRange(m_em), ranged, ascent)
        || !ReadRanged(m_pDescent, DescentRange(m_em), ranged, descent))
        return false;
    m_values.ascent = ascent;
    m_values.descent = descent;
    return true;
}

void CFontInfoSheet::RefreshMetricsPage()
{
    m_pAscent->setText(QString::number(m_values.ascent));
    m_pDescent->setText(QString::number(m_values.descent));
}

bool CFontInfoSheet::ValidateActivePage()
{
    QWidget* page = Page(ActivePageIndex());
    if (!page)
        return true;
    if (page->objectName() == QLatin1String("241")) {
        ReadNamePage();
        // The fields are rewritten from m_values after the check, whether it passed or not, so
        // they show the names as the check left them. This has to come before ShowFailure, since
        // setting the text would undo its selection.
        const std::optional<KvNameCheckFailure> failure = CheckNamePage(m_values.names, m_flags);
        RefreshNamePage();
        if (failure) {
            ShowFailure(*failure, m_nameFields.at(failure->controlId));
            return false;
        }
        return true;
    }
    return ReadMetricsPage();
}

void CFontInfoSheet::accept()
{
    // Checking the active page is enough: the other page was checked when the user left it, or was
    // never opened and still matches the loaded values.
    if (ValidateActivePage())
        CCBPropertySheet::accept();
}

void CFontInfoSheet::OnNameDetail()
{
    // Besides checking, this brings the page's current texts into m_values, so the proposal for
    // the detail dialog is built from what the user sees.
    if (!ValidateActivePage())
        return;
    CNameTableDlg dialog(ProposeNameTable(m_values), m_flags, this);
    if (m_showNameTable(dialog) != QDialog::Accepted)
        return;
    // The license is kept from the sheet's own values, so whatever the proposed names or the
    // dialog hold in that place is dropped.
    const QString license = m_values.names[kNameLicense];
    m_values.names = dialog.Names();
    m_values.names[kNameLicense] = license;
    // Read after the names have been replaced, so the committed full names are the ones just
    // accepted and not those from before the dialog.
    m_values.committedFullNameJa = m_values.names[kNameFullNameJa];
    m_values.committedFullNameEn = m_values.names[kNameFullNameEn];
    // Without this the fields would keep their old texts, and the next ReadNamePage would write
    // them over the accepted names.
    RefreshNamePage();
}

void CFontInfoSheet::OnMetricsDetail()
{
    if (!ReadMetricsPage())
        return;
    CMetricsDetailDlg dialog(ProposeMetricsDetail(m_values), m_em, m_flags, this);
    if (m_showMetrics(dialog) != QDialog::Accepted)
        return;
    // The fields are set again afterwards for the same reason as on the name page: the next read
    // takes its numbers from them.
    TakeMetricsDetail(m_values, dialog.Values());
    RefreshMetricsPage();
}

// ---------------------------------------------------------------------------
// The command

bool RunFontInfoCommand(CKanvelDoc& doc, bool eudcMode, QWidget* parent)
{
    // The name page is left out in EUDC mode, where the sheet shows the metrics page alone.
    CFontInfoSheet sheet(LoadFontInfoValues(doc), doc.m_head.unitsPerEm, FontInfoFlagsOf(doc, eudcMode), !eudcMode,
                         parent);
    if (sheet.DoModalWithFont(QStringLiteral("MS UI Gothic"), 9) != QDialog::Accepted)
        return false;
    // The result is false both when the user cancels and when ApplyFontInfo reports failure; in
    // either case no view is repainted.
    if (!ApplyFontInfo(doc, sheet.Values(), eudcMode))
        return false;
    // Goes through all widgets because a document may be shown in several views. The update goes
    // to the viewport, as that is the widget a Qt scroll area draws its contents on.
    for (QWidget* w : QApplication::allWidgets()) {
        auto* view = qobject_cast<CKanvelView*>(w);
        if (view && &view->Document() == &doc)
            view->viewport()->update();
    }
    return true;
}
