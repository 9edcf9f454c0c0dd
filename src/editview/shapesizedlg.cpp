/*
 * Asks for a shape's width and height and lets the dialog close with OK only when both are whole
 * numbers within the limits. The caller sets the two size members, DoModal() copies them into the
 * fields, and accept() passes the texts through ValidateShapeSize() before writing them back. A
 * refusal carries the id of the field at fault, which leads back to the edit through its object
 * name.
 */
#include "editview/shapesizedlg.h"

#include "framework/dialogbuttons.h"
#include "framework/numericedit.h"
#include "platform/host.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {


// An unsigned number as the dialog reads it: digits, blanks around them allowed.
std::optional<uint32_t> ParseUnsigned(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Only 0 to 9 pass, so "-5", "+5", "1.5" and "1 2" are all refused, while " 0012 " reads as
    // 12.
    for (QChar c : t) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    bool ok = false;
    const qulonglong v = t.toULongLong(&ok);
    // Overflow of 64 bits clears ok; the second test keeps the cast from wrapping, since
    // 4294967297 would otherwise become 1 and pass the range check.
    if (!ok || v > 0xFFFFFFFFull)
        return std::nullopt;
    return uint32_t(v);
}

std::optional<KvShapeSizeRefusal> CheckOne(const QString& text, int id, uint32_t& out)
{
    const std::optional<uint32_t> v = ParseUnsigned(text);
    if (!v)
        return KvShapeSizeRefusal{QStringLiteral("正の整数を入力してください。"), id};
    if (*v < kShapeSizeMin || *v > kShapeSizeMax)
        return KvShapeSizeRefusal{
            QStringLiteral("%1 から %2 までの整数を入力してください。").arg(kShapeSizeMin).arg(kShapeSizeMax), id};
    out = *v;
    return std::nullopt;
}

} // namespace

std::optional<KvShapeSizeRefusal> ValidateShapeSize(const QString& widthText, const QString& heightText,
                                                    uint32_t& width, uint32_t& height)
{
    // Both values go into locals first, so a valid width with a bad height leaves the caller's
    // variables untouched.
    uint32_t w = 0, h = 0;
    if (auto r = CheckOne(widthText, kIdcShapeWidth, w))
        return r;
    if (auto r = CheckOne(heightText, kIdcShapeHeight, h))
        return r;
    width = w;
    height = h;
    return std::nullopt;
}

KvShapeSizeDlg::KvShapeSizeDlg(int resourceId, const QString& caption, QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(resourceId));
    setWindowTitle(caption);
    auto* top = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    top->addLayout(grid);
    m_pWidth = new CNumericEdit(this);
    // The decimal control id serves as the object name; accept() needs it to find the field to
    // focus.
    m_pWidth->setObjectName(QString::number(kIdcShapeWidth));
    m_pHeight = new CNumericEdit(this);
    m_pHeight->setObjectName(QString::number(kIdcShapeHeight));
    auto* widthLabel = new QLabel(QStringLiteral("幅(&W)："), this);
    widthLabel->setBuddy(m_pWidth);
    auto* heightLabel = new QLabel(QStringLiteral("高さ(&H)："), this);
    heightLabel->setBuddy(m_pHeight);
    grid->addWidget(widthLabel, 0, 0);
    grid->addWidget(m_pWidth, 0, 1);
    grid->addWidget(heightLabel, 1, 0);
    grid->addWidget(m_pHeight, 1, 1);

    AddOkCancelHelpButtons(*this, top, DialogHelpContext(resourceId));
}

int KvShapeSizeDlg::DoModal()
{
    // The fields are filled here, not in the constructor, because the caller sets the sizes after
    // construction.
    m_pWidth->setText(QString::number(m_nWidth));
    m_pHeight->setText(QString::number(m_nHeight));
    m_pWidth->selectAll();
    m_pWidth->setFocus();
    return exec();
}

void KvShapeSizeDlg::accept()
{
    try {
        uint32_t w = 0, h = 0;
        if (const auto refusal = ValidateShapeSize(m_pWidth->text(), m_pHeight->text(), w, h)) {
            CurrentHost().MessageBox(refusal->message, KvHost::Buttons::Ok, KvHost::Icon::Warning);
            // Selecting the whole text lets the next keystroke replace the refused entry.
            if (auto* edit = findChild<QLineEdit*>(QString::number(refusal->focusId))) {
                edit->setFocus();
                edit->selectAll();
            }
            return;   // the dialog stays open
        }
        m_nWidth = w;
        m_nHeight = h;
        QDialog::accept();
    } catch (...) {
        // Nothing has been taken over; the dialog stays open.
    }
}

CRectSizeDlg::CRectSizeDlg(QWidget* parent) : KvShapeSizeDlg(296, QStringLiteral("長方形"), parent) {}

CCircleSizeDlg::CCircleSizeDlg(QWidget* parent) : KvShapeSizeDlg(297, QStringLiteral("楕円"), parent) {}
