#pragma once
// The six small dialogs that collect the values of the selection transforms: the
// transform centre, the two slants, the rotation, the scale and the move. A command
// presets a dialog's public members, runs it modally and, after OK, reads them back;
// the dialogs never touch the glyph. Every control carries its id as object name.
// The checks of OK are the plain functions of transformdlglogic.h; a refusal shows
// its message, puts the focus on the field and keeps the dialog open.

#include <QDialog>

class CFloatEdit;
class CFloatSpinButtonCtrl;
class CNumericEdit;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;

// The screen-scale class of the dialogs' pictures, from the horizontal resolution:
// 3 at 192 dots per inch and above, 2 at 144, 1 at 120, else 0.
int ScreenScaleClass(int dpiX);

// What the six dialogs share: caption, dialog font, the OK, キャンセル and ヘルプ(&H)
// buttons, the picture control 1375 and the refusal of a field.
class KvTransformDlgBase : public QDialog {
    Q_OBJECT
public:
    // The bitmap resource the picture shows (0 for a dialog without one).
    int PictureId() const { return m_nPictureId; }

protected:
    KvTransformDlgBase(const QString& caption, int resourceId, QWidget* parent);
    // Adds the buttons below the controls; call last in the constructor.
    void AddButtons();
    // The picture 1375 for one of the three resource variants by screen-scale class.
    QLabel* MakePicture(int idClass01, int idClass2, int idClass3);
    // A message, the focus on the control (its text selected), the dialog stays open.
    void Refuse(const QString& message, QWidget* field);
    // Runs the first time the dialog is shown, after the caller has set the members.
    virtual void OnInitDialog() {}
    void showEvent(QShowEvent* event) override;

    QVBoxLayout* m_pLayout;

private:
    void DrawPicture(QLabel* label, int scaleClass);

    int m_nResourceId;
    int m_nPictureId = 0;
    bool m_bInitDone = false;
};

// The three angle dialogs: label "角度(&A)：", edit 1086, "度", spin 1087.
class KvAngleDlg : public KvTransformDlgBase {
    Q_OBJECT
public:
    double m_dAngle = 0;   // degrees

    void accept() override;

protected:
    // limit: the spin's range ±limit; slant: OK refuses angles outside ±89, otherwise
    // the angle is folded into ±360.
    KvAngleDlg(const QString& caption, int resourceId, double limit, bool slant, int picture01, int picture2,
               int picture3, QWidget* parent);
    void OnInitDialog() override;

private:
    CFloatEdit* m_pEdit;
    CFloatSpinButtonCtrl* m_pSpin;
    double m_dLimit;
    bool m_bSlant;
};

class CSelectRangeRotateDlg final : public KvAngleDlg {
    Q_OBJECT
public:
    explicit CSelectRangeRotateDlg(QWidget* parent = nullptr);
};

class CSelectRangeUpDownDlg final : public KvAngleDlg {
    Q_OBJECT
public:
    explicit CSelectRangeUpDownDlg(QWidget* parent = nullptr);
};

class CSelectRangeLeftRightDlg final : public KvAngleDlg {
    Q_OBJECT
public:
    explicit CSelectRangeLeftRightDlg(QWidget* parent = nullptr);
};

// "変形中心": the nine reference points of the selection box or a typed point.
class CSelectRangeCenterDlg final : public KvTransformDlgBase {
    Q_OBJECT
public:
    explicit CSelectRangeCenterDlg(QWidget* parent = nullptr);

    int m_nX = 0;         // the typed centre, -32768..32767
    int m_nY = 0;
    int m_nChoice = -1;   // radio 0..9 (9: the typed point); -1 until set

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    void RefreshEnabling();

    QButtonGroup* m_pChoices;
    QLineEdit* m_pEditX;
    QLineEdit* m_pEditY;
    CFloatSpinButtonCtrl* m_pSpinX;
    CFloatSpinButtonCtrl* m_pSpinY;
};

// "拡大・縮小": one percentage, or one per direction.
class CSelectRangeZoom final : public KvTransformDlgBase {
    Q_OBJECT
public:
    explicit CSelectRangeZoom(QWidget* parent = nullptr);

    unsigned m_nPercent = 100;    // overall
    unsigned m_nPercentX = 100;   // horizontal
    unsigned m_nPercentY = 100;   // vertical
    int m_nAspectMode = 0;        // 0 keep the aspect ratio, 1 change it

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    void ApplyVisibility();

    QComboBox* m_pCombo;
    QLineEdit* m_pEdits[3];
};

// "移動": an offset, or the place the transform centre goes to.
class CSelectRangeMove final : public KvTransformDlgBase {
    Q_OBJECT
public:
    explicit CSelectRangeMove(QWidget* parent = nullptr);

    int m_nDx = 0;      // -3000..3000
    int m_nDy = 0;
    int m_nMode = -1;   // 0 relative, 1 absolute; -1 until set

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    CNumericEdit* m_pEditX;
    CNumericEdit* m_pEditY;
    QButtonGroup* m_pModes;
};
