#pragma once
// The small dialogs of the image import window: the trace options, flip and turn,
// stretch and shear, and the canvas size; and the coverage threshold of making
// embedded bitmaps from the outline. Each is filled through its members before
// exec() and hands its results back in them; invalid numbers keep the dialog open
// with a message.

#include "document/imagetrace.h"

#include <QDialog>
#include <QString>

class CFloatSpinButtonCtrl;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QSpinBox;

// The message for a median aperture, empty when it is valid (odd, 3 to 9).
QString MedianApertureMessage(int aperture);
// The range message of a number field, empty when low <= value <= high.
QString RangeMessage(int value, int low, int high);
// The field's whole number in low..high into value; otherwise the refusal is shown, the
// field gets the focus with its text selected, and false is returned.
bool CheckedField(QLineEdit* edit, int low, int high, int& value);

class CBmpOptionDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 249;
    explicit CBmpOptionDlg(QWidget* parent = nullptr);

    int m_nCurvePoints = 2;       // 1..4
    int m_nLineLimit = 40;        // 10..100
    int m_nFitKind = -1;          // 0 height, 1 advance width, 2 one pixel one unit
    bool m_bWallpaper = false;
    bool m_bDeleteNoise = false;
    int m_nNoiseThreshold = 0;    // 1..1000
    bool m_bMedianFilter = false;
    int m_nMedianAperture = 0;    // odd, 3..9

    void SetOptions(const KvImageTraceOptions& options, bool wallpaper);
    void GetOptions(KvImageTraceOptions& options, bool& wallpaper) const;

    int exec() override;
    void accept() override;
    // 初期設定(&I): the defaults in the controls, nothing stored until OK.
    void OnDefaults();

    QSlider* m_pCurveSlider;
    QSlider* m_pLineSlider;
    QLineEdit* m_pCurveEdit;
    QLineEdit* m_pLineEdit;
    QButtonGroup* m_pFit;
    QCheckBox* m_pWallpaper;
    QCheckBox* m_pDeleteNoise;
    QLabel* m_pNoiseLabel;                // 1281
    QLineEdit* m_pNoise;                  // 1000
    CFloatSpinButtonCtrl* m_pNoiseSpin;   // 1280
    QCheckBox* m_pMedian;
    QLabel* m_pApertureLabel;                // 1334
    QLineEdit* m_pAperture;                  // 1333
    CFloatSpinButtonCtrl* m_pApertureSpin;   // 1282

private:
    void UpdateEnabled();
};

class CBmpRotateDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 345;
    explicit CBmpRotateDlg(QWidget* parent = nullptr);
    int m_nKind = -1;    // 0 mirror left-right, 1 mirror top-bottom, 2 turn
    int m_nAngle = -1;   // 0 90°, 1 180°, 2 270°
    int exec() override;
    void accept() override;
    QButtonGroup* m_pKind;
    QButtonGroup* m_pAngle;

private:
    void UpdateAngleButtons();
};

class CBmpExpandShearDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 349;
    explicit CBmpExpandShearDlg(QWidget* parent = nullptr);
    int m_nScaleX = 0, m_nScaleY = 0;   // percent, 1..500
    int m_nShearX = 0, m_nShearY = 0;   // degrees, -89..89
    int exec() override;
    void accept() override;
    QLineEdit* m_pEdits[4];
};

class CCampusSizeDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 353;
    explicit CCampusSizeDlg(QWidget* parent = nullptr);
    unsigned m_nWidth = 0, m_nHeight = 0;   // 1..10000
    int exec() override;
    void accept() override;
    QLineEdit* m_pWidth;
    QLineEdit* m_pHeight;
};

// アウトラインから作成: the coverage threshold (1 dark .. 9 light, tenths of a pixel)
// on a slider whose value the static text shows, and whether every strike is made.
// The percentage changes only when the slider moves.
class CBmpFromOutlineDlg final : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 305;
    explicit CBmpFromOutlineDlg(QWidget* parent = nullptr);
    int m_nPercent = 3;        // set by the caller; 1..9 once the slider moved
    bool m_bAllSizes = false;  // 全サイズのビットマップを作成
    int exec() override;
    void accept() override;
    QLabel* m_pValue;          // 1251
    QSlider* m_pSlider;        // 1272
    QCheckBox* m_pAllSizes;    // 1271
};
