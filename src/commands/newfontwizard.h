#pragma once
// The new-font wizard: four pages (kind, widths, metrics, names) that describe a new
// font before the document builds it. Each page shows a picture on its left and a
// description at the bottom that follows the control in use; the metrics and name
// pages refuse to be left, forward or back, while their values are wrong.

#include "commands/newfontwizardlogic.h"

#include <QWizard>
#include <QWizardPage>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class CNewFontSheet;

// What every page shares: the picture, the description and leaving the page.
class CNewFontPageBase : public QWizardPage {
    Q_OBJECT
public:
    CNewFontPageBase(CNewFontSheet& sheet, const QString& caption, int pictureIndex);
    // Stores the page's values in the sheet; false (after the message) keeps the page.
    virtual bool LeavePage() { return true; }
    bool validatePage() override { return LeavePage(); }
    // Values stay when the user goes back.
    void cleanupPage() override {}
    QString Description() const;

protected:
    void SetDescription(int stringId);
    // Shows the description stringId while widget has the focus.
    void DescribeOnFocus(QWidget* widget, int stringId);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Shows the refusal and moves the focus to its field.
    void Refuse(const KvWizardRefusal& refusal);

    CNewFontSheet& m_sheet;
    QWidget* m_pBody = nullptr;   // the page's controls go here

private:
    QLabel* m_pDescription = nullptr;
    QHash<QObject*, int> m_focusTexts;
};

class CNewFontKindPage final : public CNewFontPageBase {
    Q_OBJECT
public:
    explicit CNewFontKindPage(CNewFontSheet& sheet);
    void initializePage() override;
    bool LeavePage() override;

private:
    void OnKindClicked(int kind);
    QRadioButton* m_pKinds[3] = {};
    QCheckBox* m_pAddIvs = nullptr;
};

class CNewFontWidthPage final : public CNewFontPageBase {
    Q_OBJECT
public:
    explicit CNewFontWidthPage(CNewFontSheet& sheet);
    void initializePage() override;
    bool LeavePage() override;

private:
    QRadioButton* m_pProportional = nullptr;
    QRadioButton* m_pFixed = nullptr;
};

class CNewFontBaseLinePage final : public CNewFontPageBase {
    Q_OBJECT
public:
    explicit CNewFontBaseLinePage(CNewFontSheet& sheet);
    void initializePage() override;
    bool LeavePage() override;

private:
    QLineEdit* AddNumber(class QGridLayout* grid, int row, const QString& label, int editId, int spinId, int low,
                         int high, QSpinBox*& spin);
    QComboBox* m_pEm = nullptr;
    QLineEdit* m_pAscent = nullptr;
    QLineEdit* m_pDescent = nullptr;
    QSpinBox* m_pAscentSpin = nullptr;
    QSpinBox* m_pDescentSpin = nullptr;
};

class CNewFontNamePage final : public CNewFontPageBase {
    Q_OBJECT
public:
    explicit CNewFontNamePage(CNewFontSheet& sheet);
    void initializePage() override;
    bool LeavePage() override;

private:
    QLineEdit* m_pFaceJa = nullptr;
    QLineEdit* m_pFaceEn = nullptr;
    QLineEdit* m_pCopyJa = nullptr;
    QLineEdit* m_pCopyEn = nullptr;
    QLineEdit* m_pVersion = nullptr;
};

class CNewFontSheet final : public QWizard {
    Q_OBJECT
public:
    CNewFontSheet(const QString& caption, QWidget* parent, int firstPage);
    ~CNewFontSheet() override;

    // The caller's presets before the wizard runs, the answers after it.
    KvNewFontAnswers m_answers;

    // Runs the wizard: kvnewfont::kIdWizFinish after 完了 with valid values, else
    // the cancel answer.
    int DoModal();

    CNewFontKindPage& KindPage() { return *m_pKindPage; }
    CNewFontWidthPage& WidthPage() { return *m_pWidthPage; }
    CNewFontBaseLinePage& BaseLinePage() { return *m_pBaseLinePage; }
    CNewFontNamePage& NamePage() { return *m_pNamePage; }

    // Goes back one page once the current page lets itself be left.
    void OnBack();

private:
    void UpdateButtons(int pageId);

    // Owned by the wizard, which destroys them in reverse order.
    CNewFontKindPage* m_pKindPage = nullptr;
    CNewFontWidthPage* m_pWidthPage = nullptr;
    CNewFontBaseLinePage* m_pBaseLinePage = nullptr;
    CNewFontNamePage* m_pNamePage = nullptr;
    int m_nFirstPage = 0;
};

// Shows the wizard preset with settings; true with the answers after 完了.
bool RunNewFontWizardDialog(KvNewFontSettings& settings, QWidget* parent = nullptr);
