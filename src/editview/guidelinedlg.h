#pragma once
// CGuideLinePropertyDlg: the guide line's property dialog ("補助線のプロパティ"):
// offset, angle, the dimensions switch and the two colours of one guide, with a
// picture of its direction. Every control carries its control id as object name.

#include "document/guideline.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

class CGuideLinePropertyDlg final : public QDialog {
    Q_OBJECT
public:
    // Control ids.
    static constexpr int kIdOffset = 1168;
    static constexpr int kIdOffsetSpin = 1088;
    static constexpr int kIdAngle = 1086;
    static constexpr int kIdShowDimensions = 1372;
    static constexpr int kIdNormalSwatch = 1412;
    static constexpr int kIdNormalButton = 1413;
    static constexpr int kIdLockedSwatch = 1414;
    static constexpr int kIdLockedButton = 1415;
    static constexpr int kIdVerticalPicture = 1210;
    static constexpr int kIdHorizontalPicture = 1211;

    // The values of guide; vertical picks the picture.
    CGuideLinePropertyDlg(const CGuideLine& guide, bool vertical, QWidget* parent = nullptr);

    // The values on OK (offset, angle, dimensions flag, colours; the lock is not
    // edited here).
    const CGuideLine& Guide() const { return m_guide; }

    // Opens the standard colour dialog for one of the two colours (tests set them
    // directly with SetColours).
    void SetColours(ColorRef normal, ColorRef locked);

    void accept() override;

private:
    void ChooseColour(bool locked);
    void PaintSwatches();

    CGuideLine m_guide;
    QString m_shownAngle;
    QSpinBox* m_pOffset = nullptr;
    QLineEdit* m_pAngle = nullptr;
    QCheckBox* m_pShowDimensions = nullptr;
    QLabel* m_pNormalSwatch = nullptr;
    QLabel* m_pLockedSwatch = nullptr;
};

// Shows the dialog for guide modally; on OK writes its values back and returns true.
bool RunGuideLinePropertyDialog(CGuideLine& guide, bool vertical, QWidget* parent);
