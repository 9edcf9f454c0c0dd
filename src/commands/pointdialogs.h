#pragma once
// The small dialogs of the point commands: adding a control point by coordinates
// (CAddPointDlg), typing a point's coordinates (CInputNumDlg), the bold and thin
// amount (CEditSetBoldThinDlg) and the corner radius (CRoundDlg).
//
// Numbers are checked when OK is pressed, as the program's dialogs check them: a
// value that is no whole number or lies outside its range is refused with
// "%1 から %2 までの整数を入力してください。", the focus goes back to the field and
// the dialog stays open. Controls carry their ids as object names.

#include <QDialog>
#include <QString>

#include <optional>

class CNumericEdit;
class QCheckBox;
class QLineEdit;
class QRadioButton;

// The range message of the program's dialogs.
QString IntegerRangeMessage(int lower, int upper);
// The whole number an edit field holds (digits with an optional sign, blanks around),
// when it lies within lower..upper.
std::optional<int> ParseIntInRange(const QString& text, int lower, int upper);

// What CAddPointDlg shows and returns.
struct KvAddPointValues {
    bool disableContourEnd = false;
    bool disableOffCurve = false;
    int kind = 0;   // 0 on-curve, 1 off-curve
    int x = 0;
    int y = 0;
    bool contourEnd = false;
};

class KvCheckedDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    void accept() override;

protected:
    // Reads the fields into the values; on a refused field shows the message, puts
    // the focus on the field and returns false.
    virtual bool Validate() = 0;
    bool ReadField(QLineEdit* edit, int lower, int upper, int& value);
    // The OK, Cancel and Help row; Help opens the topic of the dialog's resource
    // number (its object name, set first).
    void AddButtons(class QBoxLayout* layout);
};

class CAddPointDlg final : public KvCheckedDialog {
    Q_OBJECT
public:
    explicit CAddPointDlg(const KvAddPointValues& values, QWidget* parent = nullptr);
    const KvAddPointValues& Values() const { return m_values; }

protected:
    bool Validate() override;

private:
    KvAddPointValues m_values;
    QRadioButton* m_pOnCurve;
    QRadioButton* m_pOffCurve;
    CNumericEdit* m_pX;
    CNumericEdit* m_pY;
    QCheckBox* m_pContourEnd;
};

class CInputNumDlg final : public KvCheckedDialog {
    Q_OBJECT
public:
    CInputNumDlg(int x, int y, QWidget* parent = nullptr);
    int X() const { return m_x; }
    int Y() const { return m_y; }

protected:
    bool Validate() override;

private:
    int m_x;
    int m_y;
    CNumericEdit* m_pX;
    CNumericEdit* m_pY;
};

// One number with a spin control: the bold and thin amount, the corner radius.
class KvOneNumberDlg : public KvCheckedDialog {
    Q_OBJECT
public:
    int Value() const { return m_value; }

protected:
    KvOneNumberDlg(int dialogId, const QString& caption, int editId, const QString& label, int spinId, int value,
                   int lower, int upper, QWidget* parent);
    bool Validate() override;

private:
    int m_value;
    int m_lower;
    int m_upper;
    CNumericEdit* m_pEdit;
};

inline constexpr int kBoldThinMin = 1;
inline constexpr int kBoldThinMax = 9;
inline constexpr int kRoundRadiusMin = 1;
inline constexpr int kRoundRadiusMax = 1000;

class CEditSetBoldThinDlg final : public KvOneNumberDlg {
    Q_OBJECT
public:
    explicit CEditSetBoldThinDlg(int amount, QWidget* parent = nullptr);
};

class CRoundDlg final : public KvOneNumberDlg {
    Q_OBJECT
public:
    explicit CRoundDlg(int radius, QWidget* parent = nullptr);
};
