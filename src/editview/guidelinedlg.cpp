/*
 * Edits one guide through a modal dialog that works on its own copy, m_guide. The constructor
 * fills the controls from the guide it is given. A chosen colour goes into the copy at once, while
 * offset, angle and the dimensions flag are read from their controls only in accept(), which keeps
 * the dialog open if the angle text is refused. RunGuideLinePropertyDialog carries the edited
 * fields back only after OK, so cancelling leaves the caller's guide as it was.
 */
#include "editview/guidelinedlg.h"

#include "platform/host.h"

#include <QCheckBox>
#include <algorithm>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QString IdName(int id) { return QString::number(id); }

QColor ToQColor(ColorRef c)
{
    const RgbChannels rgb = ColorRefToRgb(c);
    return QColor(rgb.red, rgb.green, rgb.blue);
}

// A small picture of a guide of that direction crossing a square.
QPixmap DirectionPicture(bool vertical)
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::gray, 1));
    // With a 1-pixel pen the outline covers pixels 8 to 39, which leaves 8 clear pixels on every
    // side for the guide to stick out of the square.
    p.drawRect(8, 8, 31, 31);
    p.setPen(QPen(QColor(0, 0, 255), 1, Qt::DotLine));
    if (vertical)
        p.drawLine(24, 0, 24, 47);
    else
        p.drawLine(0, 24, 47, 24);
    return pixmap;
}

} // namespace

CGuideLinePropertyDlg::CGuideLinePropertyDlg(const CGuideLine& guide, bool vertical, QWidget* parent)
    : QDialog(parent), m_guide(guide)
{
    setWindowTitle(QStringLiteral("補助線のプロパティ"));
    auto* grid = new QGridLayout;

    m_pOffset = new QSpinBox(this);
    m_pOffset->setObjectName(IdName(kIdOffset));
    m_pOffset->setRange(-3000, 3000);
    // accept() repeats this clamp to tell whether the field was changed, so the limits must agree
    // in both places and with setRange. A guide at 5000 shows 3000; if the field still reads 3000
    // on OK, 5000 is kept.
    m_pOffset->setValue(std::clamp<int>(guide.m_nOffset, -3000, 3000));
    auto* offsetLabel = new QLabel(QStringLiteral("オフセット(&O)："), this);
    offsetLabel->setBuddy(m_pOffset);
    grid->addWidget(offsetLabel, 0, 0);
    grid->addWidget(m_pOffset, 0, 1);

    // Kept as first shown, because accept() passes this text along with the field's current text
    // and the stored angle.
    m_shownAngle = FormatGuideLineAngle(guide.m_dAngle);
    m_pAngle = new QLineEdit(m_shownAngle, this);
    m_pAngle->setObjectName(IdName(kIdAngle));
    auto* angleLabel = new QLabel(QStringLiteral("角度(&A)："), this);
    angleLabel->setBuddy(m_pAngle);
    grid->addWidget(angleLabel, 1, 0);
    grid->addWidget(m_pAngle, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("度"), this), 1, 2);

    m_pShowDimensions = new QCheckBox(QStringLiteral("寸法を表示する(&D)"), this);
    m_pShowDimensions->setObjectName(IdName(kIdShowDimensions));
    m_pShowDimensions->setChecked(guide.m_bShowDimensions != 0);
    grid->addWidget(m_pShowDimensions, 2, 0, 1, 3);

    // Builds one colour row and returns its swatch for later painting. The click handler captures
    // locked by value because it runs long after this lambda's arguments are gone.
    auto colourRow = [&](int row, const QString& text, int swatchId, int buttonId, bool locked) {
        auto* swatch = new QLabel(this);
        swatch->setObjectName(IdName(swatchId));
        swatch->setFixedSize(40, 16);
        swatch->setFrameShape(QFrame::Box);
        auto* button = new QPushButton(QStringLiteral("..."), this);
        button->setObjectName(IdName(buttonId));
        button->setFixedWidth(32);
        connect(button, &QPushButton::clicked, this, [this, locked] { ChooseColour(locked); });
        grid->addWidget(new QLabel(text, this), row, 0);
        auto* box = new QHBoxLayout;
        box->addWidget(swatch);
        box->addWidget(button);
        box->addStretch();
        grid->addLayout(box, row, 1, 1, 2);
        return swatch;
    };
    m_pNormalSwatch = colourRow(3, QStringLiteral("通常の補助線色："), kIdNormalSwatch, kIdNormalButton, false);
    m_pLockedSwatch = colourRow(4, QStringLiteral("ロック時の補助線色："), kIdLockedSwatch, kIdLockedButton, true);
    // Needs both swatch pointers, so it has to follow the two colourRow calls.
    PaintSwatches();

    auto* verticalPicture = new QLabel(this);
    verticalPicture->setObjectName(IdName(kIdVerticalPicture));
    verticalPicture->setPixmap(DirectionPicture(true));
    // Both pictures are created but just one is shown; the hidden one takes no room in the layout.
    verticalPicture->setVisible(vertical);
    auto* horizontalPicture = new QLabel(this);
    horizontalPicture->setObjectName(IdName(kIdHorizontalPicture));
    horizontalPicture->setPixmap(DirectionPicture(false));
    horizontalPicture->setVisible(!vertical);

    auto* top = new QHBoxLayout;
    top->addLayout(grid);
    top->addWidget(verticalPicture, 0, Qt::AlignTop);
    top->addWidget(horizontalPicture, 0, Qt::AlignTop);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("キャンセル"));
    connect(buttons, &QDialogButtonBox::accepted, this, &CGuideLinePropertyDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CGuideLinePropertyDlg::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
}

void CGuideLinePropertyDlg::SetColours(ColorRef normal, ColorRef locked)
{
    m_guide.m_clrNormal = normal;
    m_guide.m_clrLocked = locked;
    PaintSwatches();
}

void CGuideLinePropertyDlg::PaintSwatches()
{
    auto paint = [](QLabel* swatch, ColorRef c) {
        // The fixed size set in the constructor already holds here, so the first painting, before
        // the dialog is shown, gets a full 40 by 16 pixmap.
        QPixmap pixmap(swatch->size());
        pixmap.fill(ToQColor(c));
        swatch->setPixmap(pixmap);
    };
    paint(m_pNormalSwatch, m_guide.m_clrNormal);
    paint(m_pLockedSwatch, m_guide.m_clrLocked);
}

void CGuideLinePropertyDlg::ChooseColour(bool locked)
{
    ColorRef& target = locked ? m_guide.m_clrLocked : m_guide.m_clrNormal;
    const QColor chosen = QColorDialog::getColor(ToQColor(target), this);
    // Cancelling the colour dialog gives an invalid colour, and the old one stays. An accepted
    // colour still reaches the caller only if this dialog ends with OK.
    if (!chosen.isValid())
        return;
    target = MakeColorRef(chosen.red(), chosen.green(), chosen.blue());
    PaintSwatches();
}

void CGuideLinePropertyDlg::accept()
{
    // Checked before anything is written: a refused angle leaves offset, angle and flag in the
    // copy untouched, so the next OK again starts from the original values.
    const GuideLineAngleResult angle = ApplyGuideLineAngleText(m_guide.m_dAngle, m_shownAngle, m_pAngle->text());
    if (!angle.accepted) {
        CurrentHost().MessageBox(kGuideLineAngleRangeMessage, KvHost::Buttons::Ok, KvHost::Icon::Warning);
        m_pAngle->setFocus();
        m_pAngle->selectAll();
        return;
    }
    // An offset beyond the field's range (a guide dragged far out) stays as it was
    // unless the field was changed.
    if (m_pOffset->value() != std::clamp<int>(m_guide.m_nOffset, -3000, 3000))
        m_guide.m_nOffset = int16_t(m_pOffset->value());
    m_guide.m_dAngle = angle.angle;
    m_guide.m_bShowDimensions = m_pShowDimensions->isChecked() ? 1 : 0;
    QDialog::accept();
}

bool RunGuideLinePropertyDialog(CGuideLine& guide, bool vertical, QWidget* parent)
{
    CGuideLinePropertyDlg dlg(guide, vertical, parent);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    const CGuideLine& result = dlg.Guide();
    // Copied field by field rather than as a whole, so that what the dialog does not edit, such as
    // the lock, keeps the caller's value.
    guide.m_nOffset = result.m_nOffset;
    guide.m_dAngle = result.m_dAngle;
    guide.m_bShowDimensions = result.m_bShowDimensions;
    guide.m_clrNormal = result.m_clrNormal;
    guide.m_clrLocked = result.m_clrLocked;
    return true;
}
