/*
 * Builds the small number dialogs in code and lets them close with OK only when every field holds
 * an allowed whole number. OK runs the dialog's own validation, which reads each field through one
 * shared parser and stores the numbers in members. The caller reads those members after the dialog
 * was accepted. Widgets are created with a parent, which deletes them, so the plain pointers kept
 * in the dialogs own nothing.
 */
#include "commands/pointdialogs.h"

#include "framework/dialogbuttons.h"
#include "framework/floatspinbutton.h"
#include "framework/numericedit.h"
#include "platform/host.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// Object names are ids in decimal, such as "193"; AddButtons turns the dialog's name back into a
// number.
QString Id(int id)
{
    return QString::number(id);
}

// The starting value is shown as it is, without a range check; the range is applied only when the
// field is read.
CNumericEdit* NumberField(QWidget* parent, int id, int value)
{
    auto* edit = new CNumericEdit(parent);
    edit->setObjectName(Id(id));
    edit->setText(QString::number(value));
    edit->setMinimumWidth(80);
    return edit;
}

// The "座標" group (id boxId) of the X and Y fields, which it sets; added to layout.
void AddCoordinateBox(QWidget* dialog, QBoxLayout* layout, int boxId, int x, int y, CNumericEdit*& xField,
                      CNumericEdit*& yField)
{
    auto* posBox = new QGroupBox(QStringLiteral("座標"), dialog);
    // The box id is a parameter because CAddPointDlg already uses 1135 for its point kind group
    // and gives this box 1136, while CInputNumDlg uses 1135 here. The field ids are the same in
    // both dialogs.
    posBox->setObjectName(Id(boxId));
    auto* grid = new QGridLayout(posBox);
    xField = NumberField(posBox, 1068, x);
    yField = NumberField(posBox, 1069, y);
    auto* xLabel = new QLabel(QStringLiteral("&X："), posBox);
    // The buddy link makes the label's Alt+X shortcut move the focus to the field.
    xLabel->setBuddy(xField);
    auto* yLabel = new QLabel(QStringLiteral("&Y："), posBox);
    yLabel->setBuddy(yField);
    grid->addWidget(xLabel, 0, 0);
    grid->addWidget(xField, 0, 1);
    grid->addWidget(yLabel, 1, 0);
    grid->addWidget(yField, 1, 1);
    layout->addWidget(posBox);
}

}   // namespace

QString IntegerRangeMessage(int lower, int upper)
{
    return QStringLiteral("%1 から %2 までの整数を入力してください。").arg(lower).arg(upper);
}

// Parses at 64 bits and narrows only after the range check, so the cast cannot lose digits. For 1
// to 1000, " 42 " gives 42, while "1001", "4.5" and an empty text give no value.
std::optional<int> ParseIntInRange(const QString& text, int lower, int upper)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok, 10);
    if (!ok || v < lower || v > upper)
        return std::nullopt;
    return int(v);
}

// --- KvCheckedDialog ------------------------------------------------------------------------

void KvCheckedDialog::accept()
{
    // The base accept closes the dialog with Accepted, so holding it back keeps the dialog open
    // and its caller waiting in exec.
    if (Validate())
        QDialog::accept();
}

// The value is written only on success; a refused field leaves it as it was.
bool KvCheckedDialog::ReadField(QLineEdit* edit, int lower, int upper, int& value)
{
    const std::optional<int> v = ParseIntInRange(edit->text(), lower, upper);
    if (!v) {
        CurrentHost().MessageBox(IntegerRangeMessage(lower, upper), KvHost::Buttons::Ok, KvHost::Icon::Warning);
        edit->setFocus();
        // Selecting the whole text lets the next key typed replace the refused entry.
        edit->selectAll();
        return false;
    }
    value = *v;
    return true;
}

void KvCheckedDialog::AddButtons(QBoxLayout* layout)
{
    // The dialog's object name is its resource number, which names its help topic.
    AddOkCancelHelpButtons(*this, layout, DialogHelpContext(objectName().toInt()));
}

// --- CAddPointDlg ---------------------------------------------------------------------------

CAddPointDlg::CAddPointDlg(const KvAddPointValues& values, QWidget* parent)
    : KvCheckedDialog(parent), m_values(values)
{
    // Must come before AddButtons, which reads the name; a name not yet set would convert to 0.
    setObjectName(Id(193));
    setWindowTitle(QStringLiteral("制御点の追加"));
    auto* top = new QVBoxLayout(this);

    auto* kindBox = new QGroupBox(QStringLiteral("制御点種別"), this);
    kindBox->setObjectName(Id(1135));
    auto* kindRow = new QHBoxLayout(kindBox);
    m_pOnCurve = new QRadioButton(QStringLiteral("ｵﾝｶｰﾌﾞ点(&L)"), kindBox);
    m_pOnCurve->setObjectName(Id(1066));
    m_pOffCurve = new QRadioButton(QStringLiteral("ｵﾌｶｰﾌﾞ点(&C)"), kindBox);
    m_pOffCurve->setObjectName(Id(1067));
    auto* group = new QButtonGroup(this);
    // The button ids equal the values of kind: 0 on-curve, 1 off-curve.
    group->addButton(m_pOnCurve, 0);
    group->addButton(m_pOffCurve, 1);
    (m_values.kind == 1 ? m_pOffCurve : m_pOnCurve)->setChecked(true);
    m_pOffCurve->setEnabled(!m_values.disableOffCurve);
    kindRow->addWidget(m_pOnCurve);
    kindRow->addWidget(m_pOffCurve);
    top->addWidget(kindBox);

    AddCoordinateBox(this, top, 1136, m_values.x, m_values.y, m_pX, m_pY);

    m_pContourEnd = new QCheckBox(QStringLiteral("輪郭終了点(&E)"), this);
    m_pContourEnd->setObjectName(Id(1070));
    m_pContourEnd->setChecked(m_values.contourEnd);
    m_pContourEnd->setEnabled(!m_values.disableContourEnd);
    top->addWidget(m_pContourEnd);

    AddButtons(top);
    m_pX->setFocus();
    m_pX->selectAll();
}

// Reads into locals first, so m_values takes over the new entries only when both coordinates are
// good. If X is refused, Y is not read, and the user sees one message at a time.
bool CAddPointDlg::Validate()
{
    int x = 0, y = 0;
    if (!ReadField(m_pX, -32768, 32767, x) || !ReadField(m_pY, -32768, 32767, y))
        return false;
    m_values.x = x;
    m_values.y = y;
    m_values.kind = m_pOffCurve->isChecked() ? 1 : 0;
    m_values.contourEnd = m_pContourEnd->isChecked();
    return true;
}

// --- CInputNumDlg ---------------------------------------------------------------------------

CInputNumDlg::CInputNumDlg(int x, int y, QWidget* parent) : KvCheckedDialog(parent), m_x(x), m_y(y)
{
    setObjectName(Id(195));
    setWindowTitle(QStringLiteral("数値入力"));
    auto* top = new QVBoxLayout(this);
    AddCoordinateBox(this, top, 1135, x, y, m_pX, m_pY);
    AddButtons(top);
    m_pX->setFocus();
    m_pX->selectAll();
}

// Writes straight into the members, so a good X is kept even when Y is then refused.
// AskCoordinatesByDialog reads them only after an accepted OK, when both have passed.
bool CInputNumDlg::Validate()
{
    // A coordinate is 16 bits: a number outside is refused rather than wrapped to
    // the other side of the glyph.
    return ReadField(m_pX, -32768, 32767, m_x) && ReadField(m_pY, -32768, 32767, m_y);
}

// --- One number -------------------------------------------------------------------------------

KvOneNumberDlg::KvOneNumberDlg(int dialogId, const QString& caption, int editId, const QString& label, int spinId,
                               int value, int lower, int upper, QWidget* parent)
    : KvCheckedDialog(parent), m_value(value), m_lower(lower), m_upper(upper)
{
    // The derived dialogs supply ids, texts and range and add no state of their own. Until an OK
    // is accepted, Value() returns the number passed in.
    setObjectName(Id(dialogId));
    setWindowTitle(caption);
    auto* top = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_pEdit = NumberField(this, editId, value);
    auto* text = new QLabel(label, this);
    text->setBuddy(m_pEdit);
    auto* spin = new CFloatSpinButtonCtrl(this);
    spin->setObjectName(Id(spinId));
    spin->SetBuddy(m_pEdit);
    spin->SetIntegerMode(true);
    // The range set here is for the spin control; text typed into the field is checked separately
    // in Validate, against the same two limits.
    spin->SetRange(lower, upper);
    row->addWidget(text);
    row->addWidget(m_pEdit);
    row->addWidget(spin);
    top->addLayout(row);
    AddButtons(top);
    m_pEdit->setFocus();
    m_pEdit->selectAll();
}

bool KvOneNumberDlg::Validate()
{
    return ReadField(m_pEdit, m_lower, m_upper, m_value);
}

CEditSetBoldThinDlg::CEditSetBoldThinDlg(int amount, QWidget* parent)
    : KvOneNumberDlg(558, QStringLiteral("太くする／細くするの設定"), 1416, QStringLiteral("変化量(&V)："), 1417, amount,
                     kBoldThinMin, kBoldThinMax, parent)
{
}

CRoundDlg::CRoundDlg(int radius, QWidget* parent)
    : KvOneNumberDlg(316, QStringLiteral("丸みを付ける"), 1000, QStringLiteral("丸み半径(&R):"), 1311, radius,
                     kRoundRadiusMin, kRoundRadiusMax, parent)
{
}
