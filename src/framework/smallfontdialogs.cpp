/*
 * Builds three modal-style choices in code and hands back each result from its accept override.
 * The collection and em size dialogs keep an index for the caller to read, while the typeface
 * dialog writes straight into the caller's font description. A cancelled dialog therefore leaves
 * the earlier value as it was.
 */
#include "framework/smallfontdialogs.h"

#include "framework/dialogbuttons.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

CFontNumberDlg::CFontNumberDlg(const QStringList& fullNames, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("フォントの指定"));
    setObjectName(QString::number(kTemplateId));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("選択されたファイルには、複数のフォントが含まれています。\nフォントを指定してください。"), this));
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("1007"));
    m_pList->addItems(fullNames);   // unsorted: the list index is the member index
    if (m_pList->count() > 0)
        m_pList->setCurrentRow(0);
    layout->addWidget(m_pList);
    connect(m_pList, &QListWidget::itemDoubleClicked, this, &CFontNumberDlg::accept);
    AddOkCancelButtons(*this, layout);
}

void CFontNumberDlg::accept()
{
    m_nChosen = m_pList->currentRow();
    // The current row is -1 when nothing is selected, as with an empty list; the dialog then stays
    // open.
    if (m_nChosen < 0)
        return;
    QDialog::accept();
}

// The font is held by reference, so it must outlive the dialog.
CFontNoSizeDlg::CFontNoSizeDlg(KvLogFont& font, QWidget* parent) : QDialog(parent), m_font(font)
{
    setWindowTitle(QStringLiteral("フォント"));
    setObjectName(QString::number(kTemplateId));
    auto* layout = new QVBoxLayout(this);
    auto* facesLabel = new QLabel(QStringLiteral("フォント名(&F):"), this);
    layout->addWidget(facesLabel);
    m_pFaces = new QListWidget(this);
    // The buddy makes the label's Alt+F shortcut move the focus to the list.
    facesLabel->setBuddy(m_pFaces);
    m_pFaces->setObjectName(QStringLiteral("1136"));
    for (const QString& family : QFontDatabase::families()) {
        // Vertical faces are left out; only faces that draw on the screen are listed.
        if (family.startsWith(QLatin1Char('@')) || QFontDatabase::isPrivateFamily(family))
            continue;
        m_pFaces->addItem(family);
    }
    // MatchFixedString compares whole names without regard to case, so a face name in other
    // capitals is still found; otherwise the first face is selected.
    const QList<QListWidgetItem*> current = m_pFaces->findItems(font.lfFaceName, Qt::MatchFixedString);
    if (!current.isEmpty())
        m_pFaces->setCurrentItem(current.front());
    else if (m_pFaces->count() > 0)
        m_pFaces->setCurrentRow(0);
    layout->addWidget(m_pFaces);
    connect(m_pFaces, &QListWidget::itemDoubleClicked, this, &CFontNoSizeDlg::accept);
    AddOkCancelHelpButtons(*this, layout, DialogHelpContext(kTemplateId));
}

void CFontNoSizeDlg::accept()
{
    // The name is cut to the length a font description holds; with no current item the old name
    // stays.
    if (QListWidgetItem* item = m_pFaces->currentItem())
        m_font.lfFaceName = item->text().left(kLogFontFaceNameMax);
    QDialog::accept();
}

CGaijiOptionDlg::CGaijiOptionDlg(int index, QWidget* parent) : QDialog(parent), m_nIndex(index)
{
    setWindowTitle(QStringLiteral("オプション"));
    setObjectName(QString::number(kTemplateId));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("新規作成"), this);
    auto* form = new QFormLayout(group);
    m_pCombo = new QComboBox(group);
    m_pCombo->setObjectName(QStringLiteral("1252"));
    m_pCombo->addItems({QStringLiteral("256"), QStringLiteral("512"), QStringLiteral("1024"), QStringLiteral("2048"),
                        QStringLiteral("4096")});
    // An index outside the five entries, such as 5, selects nothing instead of a wrong size.
    m_pCombo->setCurrentIndex(index >= 0 && index < m_pCombo->count() ? index : -1);
    form->addRow(QStringLiteral("仮想ボディ(&E)："), m_pCombo);
    layout->addWidget(group);
    AddOkCancelHelpButtons(*this, layout, DialogHelpContext(kTemplateId));
}

void CGaijiOptionDlg::accept()
{
    // The combo box is read only here, so changes made before a cancel do not reach SelectedIndex.
    m_nIndex = m_pCombo->currentIndex();
    QDialog::accept();
}
