#pragma once
// The size dialogs of the rectangle and ellipse tools: a click without a drag asks
// for the shape's width and height ("長方形" and "楕円", both 1 … 9999 font units).
// The checking of the two fields is a plain function beside the dialogs.

#include <QDialog>
#include <QString>

#include <cstdint>
#include <optional>

class QLineEdit;

// The edits' control ids.
inline constexpr int kIdcShapeWidth = 1266;
inline constexpr int kIdcShapeHeight = 1267;
inline constexpr uint32_t kShapeSizeMin = 1;
inline constexpr uint32_t kShapeSizeMax = 9999;

// Why the fields were refused: the message and the control that gets the focus.
struct KvShapeSizeRefusal {
    QString message;
    int focusId;
};

// Checks the two texts as unsigned numbers in 1 … 9999, the width first. On success
// width and height hold the values.
std::optional<KvShapeSizeRefusal> ValidateShapeSize(const QString& widthText, const QString& heightText,
                                                    uint32_t& width, uint32_t& height);

class KvShapeSizeDlg : public QDialog {
    Q_OBJECT
public:
    // Width and height are 0 until the caller sets them.
    KvShapeSizeDlg(int resourceId, const QString& caption, QWidget* parent);

    uint32_t m_nWidth = 0;
    uint32_t m_nHeight = 0;

    // Shows the dialog with the current values; QDialog::Accepted with the values read
    // back, or Rejected with them unchanged.
    int DoModal();

    void accept() override;

private:
    QLineEdit* m_pWidth;
    QLineEdit* m_pHeight;
};

class CRectSizeDlg final : public KvShapeSizeDlg {
    Q_OBJECT
public:
    explicit CRectSizeDlg(QWidget* parent = nullptr);
};

class CCircleSizeDlg final : public KvShapeSizeDlg {
    Q_OBJECT
public:
    explicit CCircleSizeDlg(QWidget* parent = nullptr);
};
