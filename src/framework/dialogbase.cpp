/*
 * Puts pages on tabs above a row of OK, Cancel and Apply, and can force one font on everything in
 * the sheet. OK and Cancel end the dialog, while Apply is passed on as a signal and leaves it
 * open. The font last asked for is remembered: ApplyFont sets it before the sheet is shown,
 * AddPage uses it again for later pages, and DoModal forgets it.
 */
#include "framework/dialogbase.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

CCBPropertySheet::CCBPropertySheet(const QString& caption, QWidget* parent)
    : QDialog(parent), m_pTabs(new QTabWidget(this)),
      m_pButtons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this))
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTabs, 1);
    layout->addWidget(m_pButtons);
    m_pButtons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    m_pButtons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    // Y, as the pages' fields hold A.
    m_pButtons->button(QDialogButtonBox::Apply)->setText(QStringLiteral("適用(&Y)"));
    connect(m_pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pButtons->button(QDialogButtonBox::Apply), &QPushButton::clicked, this, &CCBPropertySheet::applied);
}

void CCBPropertySheet::AddPage(QWidget* page, const QString& title)
{
    m_pTabs->addTab(page, title);
    // The new page comes with its own font, so the whole sheet is gone through again.
    if (!m_refontFace.isEmpty())
        ApplyFont(m_refontFace, m_nRefontSize);
}

int CCBPropertySheet::PageCount() const
{
    return m_pTabs->count();
}

QWidget* CCBPropertySheet::Page(int index) const
{
    return m_pTabs->widget(index);
}

void CCBPropertySheet::SetActivePage(int index)
{
    m_pTabs->setCurrentIndex(index);
}

int CCBPropertySheet::ActivePageIndex() const
{
    return m_pTabs->currentIndex();
}

void CCBPropertySheet::ApplyFont(const QString& faceName, int pointSize)
{
    m_refontFace = faceName;
    m_nRefontSize = pointSize;
    // An unusable face or size is remembered too but changes no font.
    if (faceName.isEmpty() || pointSize <= 0)
        return;
    QFont font(faceName);
    font.setPointSize(pointSize);
    // Pages carry their own fonts from their makers; every widget of the sheet takes
    // the sheet's font instead.
    setFont(font);
    // The search goes down through all levels, so fields inside a page are reached as well as the
    // tabs and buttons.
    for (QWidget* w : findChildren<QWidget*>())
        w->setFont(font);
}

int CCBPropertySheet::DoModalWithFont(const QString& faceName, int pointSize)
{
    ApplyFont(faceName, pointSize);
    return exec();
}

void CCBPropertySheet::CreateWithFont(const QString& faceName, int pointSize)
{
    ApplyFont(faceName, pointSize);
    show();
}

int CCBPropertySheet::DoModal()
{
    m_refontFace.clear();
    m_nRefontSize = 0;
    return exec();
}
