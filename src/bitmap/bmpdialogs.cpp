/*
 * Builds the bitmap editor's modal dialogs for trace options, flipping and turning, stretching and
 * shearing, canvas size and making a bitmap from an outline. In each one the constructor lays out
 * the widgets, exec copies the member values into them and runs the dialog, and accept reads them
 * back. Values must therefore be set before exec and read after it returns. Typed numbers are
 * checked in accept before anything is stored: a refused field shows a message, takes the focus
 * and leaves the dialog open with its members unchanged.
 */
#include "bitmap/bmpdialogs.h"

#include "framework/dialogbuttons.h"
#include "framework/floatspinbutton.h"
#include "framework/iconpen.h"
#include "framework/screendpi.h"
#include "platform/host.h"

#include <algorithm>
#include <initializer_list>

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QTransform>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// A number typed into a field; false when it is not one.
bool FieldNumber(const QLineEdit* edit, int& value)
{
    bool ok = false;
    // toInt gives 0 on failure, so value is overwritten even when the answer is false.
    value = edit->text().trimmed().toInt(&ok);
    return ok;
}

// Shows a refusal and puts the focus on the field; always false.
bool RefuseField(QLineEdit* edit, const QString& message)
{
    CurrentHost().MessageBox(message, KvHost::Buttons::Ok, KvHost::Icon::Warning);
    edit->setFocus();
    // With the text selected, the next key typed replaces the refused entry.
    edit->selectAll();
    return false;
}

// The id is what the group's checkedId later returns, and the dialogs store it as the choice. The
// button is made without a parent and gets one from the widget its layout belongs to.
QRadioButton* AddRadio(QButtonGroup* group, QBoxLayout* layout, const QString& text, int id)
{
    auto* button = new QRadioButton(text);
    group->addButton(button, id);
    layout->addWidget(button);
    return button;
}

// A number field named by its id.
QLineEdit* NamedEdit(int id)
{
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::number(id));
    return edit;
}

// A field's label whose mnemonic gives the field the focus.
QLabel* FieldLabel(const QString& text, QWidget* field, int id = 0)
{
    auto* label = new QLabel(text);
    // The field may be the widget that pairs an edit with its spin buttons, not the edit itself.
    // An id of 0 leaves the label unnamed.
    label->setBuddy(field);
    if (id != 0)
        label->setObjectName(QString::number(id));
    return label;
}

// A check box and, below it, the number it switches on: its label, its field and
// the field's spin buttons, each named by its id.
struct SwitchedNumber {
    // The widgets belong to the dialog's widget tree; these pointers only let the dialog reach
    // them later.
    QLabel* label;
    QLineEdit* edit;
    CFloatSpinButtonCtrl* spin;
};

// Lays out the box with its number row below and returns the three widgets that go grey together.
// It doesn't connect the box: the caller must link its toggled signal to the code that enables
// them.
SwitchedNumber AddSwitchedNumber(QBoxLayout* layout, QCheckBox* box, const QString& text, int labelId, int editId,
                                 int spinId, int lower, int upper)
{
    SwitchedNumber number{nullptr, NamedEdit(editId), nullptr};
    QWidget* field = PairWithIntegerSpin(number.edit, QString::number(spinId), lower, upper, &number.spin);
    number.label = FieldLabel(text, field, labelId);
    auto* row = new QHBoxLayout;
    row->addWidget(number.label);
    row->addWidget(field, 1);
    layout->addWidget(box);
    layout->addLayout(row);
    return number;
}

// The stretch and shear icons, drawn as the tool bars' images are: the grey square
// is the picture before, the blue shape after. A vertical icon is its horizontal one
// mirrored across the diagonal.
enum class ReshapeIcon { StretchHorizontal = 348, StretchVertical = 350, ShearHorizontal = 351, ShearVertical = 352 };

// Draws on a grid of 16 by 16 units whatever the screen's resolution: a side of 32 pixels gives a
// scale of 2, so one unit covers two pixels.
QPixmap DrawReshapeIcon(ReshapeIcon icon)
{
    using namespace kvicon;
    const int side = CScreenDpi::ScaleX(32);
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double scale = side / 16.0;
    p.scale(scale, scale);
    // The matrix swaps x and y, and passing true combines it with the scale already set instead of
    // replacing it. The arrow tip drawn at (14.2, 8) thus lands at (8, 14.2), pointing down
    // instead of right.
    if (icon == ReshapeIcon::StretchVertical || icon == ReshapeIcon::ShearVertical)
        p.setTransform(QTransform(0, 1, 1, 0, 0, 0), true);
    KvIconPen pen(p);
    pen.SetScale(scale);
    const QColor shape(200, 215, 240);
    if (icon == ReshapeIcon::StretchHorizontal || icon == ReshapeIcon::StretchVertical) {
        pen.Rect(1.5, 4.5, 13, 7, kBlue, shape);
        pen.Rect(5, 4.5, 6, 7, kGrey);
        pen.Arrow(6.5, 8, 1.8, 8, kInk);
        pen.Arrow(9.5, 8, 14.2, 8, kInk);
    } else {
        pen.Rect(3, 3, 10, 10, kGrey);
        pen.Poly({{6, 3}, {15, 3}, {10, 13}, {1, 13}}, kBlue, shape);
        pen.Arrow(9, 1.5, 14, 1.5, kInk);
    }
    // Painting has to end before the pixmap is handed out, since the painter is still alive at the
    // return.
    p.end();
    return pixmap;
}

} // namespace

// An empty string means the aperture is accepted, which holds for 3, 5, 7 and 9. The range is
// tested first, so 10 gets the message about the range and 4 the one about odd numbers.
QString MedianApertureMessage(int aperture)
{
    if (aperture < 3 || aperture > 9)
        return QStringLiteral("フィルタの口径は3～9の奇数で設定してください。");
    if (aperture % 2 == 0)
        return QStringLiteral("フィルタの口径は奇数で設定してください。");
    return {};
}

// Both bounds are allowed, and an empty string means the value is accepted.
QString RangeMessage(int value, int low, int high)
{
    if (value >= low && value <= high)
        return {};
    return QStringLiteral("%1 から %2 までの整数を入力してください。").arg(low).arg(high);
}

// Reads a whole number and tests its range, showing at most one message. On false the user has
// been told and the field has the focus, so the caller need only return. The value may have been
// written even then, which is why callers pass a local variable.
bool CheckedField(QLineEdit* edit, int low, int high, int& value)
{
    if (!FieldNumber(edit, value))
        return RefuseField(edit, QStringLiteral("整数を入力してください。"));
    const QString message = RangeMessage(value, low, high);
    return message.isEmpty() || RefuseField(edit, message);
}

// --- Trace options ------------------------------------------------------------------

CBmpOptionDlg::CBmpOptionDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(QStringLiteral("オプション"));
    auto* layout = new QVBoxLayout(this);

    auto* curveBox = new QGroupBox(QStringLiteral("曲線点数"));
    auto* curveRow = new QHBoxLayout(curveBox);
    curveRow->addWidget(new QLabel(QStringLiteral("少")));
    m_pCurveSlider = new QSlider(Qt::Horizontal);
    m_pCurveSlider->setObjectName(QStringLiteral("1170"));
    m_pCurveSlider->setRange(1, 4);
    m_pCurveSlider->setPageStep(1);
    curveRow->addWidget(m_pCurveSlider);
    curveRow->addWidget(new QLabel(QStringLiteral("多")));
    m_pCurveEdit = new QLineEdit;
    m_pCurveEdit->setReadOnly(true);
    m_pCurveEdit->setMaximumWidth(40);
    curveRow->addWidget(m_pCurveEdit);
    layout->addWidget(curveBox);

    auto* lineBox = new QGroupBox(QStringLiteral("曲線・直線の判別"));
    auto* lineRow = new QHBoxLayout(lineBox);
    lineRow->addWidget(new QLabel(QStringLiteral("直線")));
    m_pLineSlider = new QSlider(Qt::Horizontal);
    m_pLineSlider->setObjectName(QStringLiteral("1171"));
    m_pLineSlider->setRange(10, 100);
    m_pLineSlider->setPageStep(1);
    m_pLineSlider->setTickInterval(10);
    m_pLineSlider->setTickPosition(QSlider::TicksBelow);
    lineRow->addWidget(m_pLineSlider);
    lineRow->addWidget(new QLabel(QStringLiteral("曲線")));
    m_pLineEdit = new QLineEdit;
    m_pLineEdit->setReadOnly(true);
    m_pLineEdit->setMaximumWidth(40);
    lineRow->addWidget(m_pLineEdit);
    layout->addWidget(lineBox);
    // The read-only fields beside the sliders only mirror their positions; accept reads the
    // sliders themselves.
    connect(m_pCurveSlider, &QSlider::valueChanged, this, [this](int v) { m_pCurveEdit->setText(QString::number(v)); });
    connect(m_pLineSlider, &QSlider::valueChanged, this, [this](int v) { m_pLineEdit->setText(QString::number(v)); });

    // The ids 0 to 2 are the values kept in m_nFitKind.
    m_pFit = new QButtonGroup(this);
    AddRadio(m_pFit, layout, QStringLiteral("文字高さに合わせる(&H)"), 0);
    AddRadio(m_pFit, layout, QStringLiteral("文字幅に合わせる(&W)"), 1);
    AddRadio(m_pFit, layout, QStringLiteral("1ビットを１単位にする(&T)"), 2);
    m_pWallpaper = new QCheckBox(QStringLiteral("ビットマップを編集画面の壁紙にする(&B)"));
    layout->addWidget(m_pWallpaper);

    m_pDeleteNoise = new QCheckBox(QStringLiteral("小さなゴミを削除する(&D)"));
    // The three widgets are kept in members so that UpdateEnabled can switch them with the check
    // box.
    const SwitchedNumber noise =
        AddSwitchedNumber(layout, m_pDeleteNoise, QStringLiteral("ゴミと見なす面積(&A):"), 1281, 1000, 1280, 1, 1000);
    m_pNoiseLabel = noise.label;
    m_pNoise = noise.edit;
    m_pNoiseSpin = noise.spin;
    m_pMedian = new QCheckBox(QStringLiteral("メディアンフィルタを通してから輪郭トレースする(&M)"));
    // The limits 3 and 9 don't rule out even numbers; accept refuses those through
    // MedianApertureMessage.
    const SwitchedNumber aperture =
        AddSwitchedNumber(layout, m_pMedian, QStringLiteral("フィルタの口径(&F):"), 1334, 1333, 1282, 3, 9);
    m_pApertureLabel = aperture.label;
    m_pAperture = aperture.edit;
    m_pApertureSpin = aperture.spin;
    connect(m_pDeleteNoise, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
    connect(m_pMedian, &QCheckBox::toggled, this, [this] { UpdateEnabled(); });

    auto* defaults = new QPushButton(QStringLiteral("初期設定(&I)"));
    defaults->setObjectName(QStringLiteral("3"));
    connect(defaults, &QPushButton::clicked, this, [this] { OnDefaults(); });
    layout->addWidget(defaults, 0, Qt::AlignLeft);
    AddOkCancelHelpButtons(*this, layout, DialogHelpContext(kTemplateId));
}

// Only fills the members. The widgets take the values at the start of exec, so a call while the
// dialog is open would not show.
void CBmpOptionDlg::SetOptions(const KvImageTraceOptions& options, bool wallpaper)
{
    m_nCurvePoints = options.curvePoints;
    m_nLineLimit = options.lineLimit;
    m_nFitKind = options.fitKind;
    m_bWallpaper = wallpaper;
    m_bDeleteNoise = options.deleteNoise;
    m_nNoiseThreshold = options.noiseThreshold;
    m_bMedianFilter = options.medianFilter;
    m_nMedianAperture = options.medianAperture;
}

// Reads the members, not the widgets. Since accept alone carries the widgets' state into them, a
// cancelled dialog gives back what SetOptions put in.
void CBmpOptionDlg::GetOptions(KvImageTraceOptions& options, bool& wallpaper) const
{
    options.curvePoints = m_nCurvePoints;
    options.lineLimit = m_nLineLimit;
    options.fitKind = m_nFitKind;
    wallpaper = m_bWallpaper;
    options.deleteNoise = m_bDeleteNoise;
    options.noiseThreshold = m_nNoiseThreshold;
    options.medianFilter = m_bMedianFilter;
    options.medianAperture = m_nMedianAperture;
}

int CBmpOptionDlg::exec()
{
    m_pCurveSlider->setValue(m_nCurvePoints);
    // A slider signals only a change of value, so the text is set here as well: a stored 1 equals
    // the slider's starting position and would otherwise leave the field blank. Reading the slider
    // back shows the value after its limits are applied, so a stored 9 appears as 4.
    m_pCurveEdit->setText(QString::number(m_pCurveSlider->value()));
    m_pLineSlider->setValue(m_nLineLimit);
    m_pLineEdit->setText(QString::number(m_pLineSlider->value()));
    // An id with no button leaves the current choice as it is.
    if (QAbstractButton* b = m_pFit->button(m_nFitKind))
        b->setChecked(true);
    m_pWallpaper->setChecked(m_bWallpaper);
    m_pDeleteNoise->setChecked(m_bDeleteNoise);
    m_pNoise->setText(QString::number(m_nNoiseThreshold));
    m_pMedian->setChecked(m_bMedianFilter);
    m_pAperture->setText(QString::number(m_nMedianAperture));
    // Needed even though the boxes are connected, because toggled isn't sent when a box already
    // has the state being set.
    UpdateEnabled();
    return QDialog::exec();
}

void CBmpOptionDlg::UpdateEnabled()
{
    // Each number goes grey with its label and spin buttons while its box is off.
    for (QWidget* w : std::initializer_list<QWidget*>{m_pNoiseLabel, m_pNoise, m_pNoiseSpin})
        w->setEnabled(m_pDeleteNoise->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{m_pApertureLabel, m_pAperture, m_pApertureSpin})
        w->setEnabled(m_pMedian->isChecked());
}

// Changes the widgets only, so the defaults still have to be accepted and a cancel drops them. The
// sliders' signals bring their text fields along.
void CBmpOptionDlg::OnDefaults()
{
    m_pCurveSlider->setValue(2);
    m_pLineSlider->setValue(40);
    m_pDeleteNoise->setChecked(true);
    m_pNoise->setText(QStringLiteral("100"));
    m_pMedian->setChecked(false);
    m_pAperture->setText(QStringLiteral("5"));
    m_pFit->button(0)->setChecked(true);
    m_pWallpaper->setChecked(false);
    UpdateEnabled();
}

// Both numbers are parsed into locals and checked before the first member is written, so a refusal
// leaves the stored options whole. Returning without QDialog::accept keeps the dialog open. The
// noise area is checked even when its box is off.
void CBmpOptionDlg::accept()
{
    int noise = 0, aperture = 0;
    if (!CheckedField(m_pNoise, 1, 1000, noise))
        return;
    // The aperture is checked even with the filter off, so a stored value is always
    // one the filter can use.
    if (!FieldNumber(m_pAperture, aperture)) {
        // Passing 0, which lies outside 3 to 9, fetches the range message for text that isn't a
        // number.
        RefuseField(m_pAperture, MedianApertureMessage(0));
        return;
    }
    if (const QString message = MedianApertureMessage(aperture); !message.isEmpty()) {
        RefuseField(m_pAperture, message);
        return;
    }
    m_nCurvePoints = m_pCurveSlider->value();
    m_nLineLimit = m_pLineSlider->value();
    m_nFitKind = m_pFit->checkedId();
    m_bWallpaper = m_pWallpaper->isChecked();
    m_bDeleteNoise = m_pDeleteNoise->isChecked();
    m_nNoiseThreshold = noise;
    m_bMedianFilter = m_pMedian->isChecked();
    m_nMedianAperture = aperture;
    QDialog::accept();
}

// --- Flip and turn --------------------------------------------------------------------

CBmpRotateDlg::CBmpRotateDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(QStringLiteral("反転と回転"));
    auto* layout = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("反転と回転"));
    auto* inner = new QVBoxLayout(box);
    // All the radio buttons sit in the same group box, so two button groups are needed: without
    // them, choosing an angle would clear the choice of kind.
    m_pKind = new QButtonGroup(this);
    m_pAngle = new QButtonGroup(this);
    AddRadio(m_pKind, inner, QStringLiteral("水平方向(&F)"), 0);
    AddRadio(m_pKind, inner, QStringLiteral("垂直方向(&V)"), 1);
    AddRadio(m_pKind, inner, QStringLiteral("角度を指定(&R)"), 2);
    auto* angles = new QHBoxLayout;
    AddRadio(m_pAngle, angles, QStringLiteral("90°(&9)"), 0);
    AddRadio(m_pAngle, angles, QStringLiteral("180°(&1)"), 1);
    AddRadio(m_pAngle, angles, QStringLiteral("270°(&2)"), 2);
    inner->addLayout(angles);
    layout->addWidget(box);
    // idClicked is sent for the user's clicks but not for setChecked, which is why exec calls
    // UpdateAngleButtons itself.
    connect(m_pKind, &QButtonGroup::idClicked, this, [this] { UpdateAngleButtons(); });
    AddOkCancelHelpButtons(*this, layout, DialogHelpContext(kTemplateId));
}

int CBmpRotateDlg::exec()
{
    if (QAbstractButton* b = m_pKind->button(m_nKind))
        b->setChecked(true);
    if (QAbstractButton* b = m_pAngle->button(m_nAngle))
        b->setChecked(true);
    UpdateAngleButtons();
    return QDialog::exec();
}

void CBmpRotateDlg::UpdateAngleButtons()
{
    // Kind 2 is the turn by a given angle; the two flips need none, so their angle buttons go grey
    // but keep their choice.
    const bool turn = m_pKind->checkedId() == 2;
    for (QAbstractButton* b : m_pAngle->buttons())
        b->setEnabled(turn);
}

void CBmpRotateDlg::accept()
{
    m_nKind = m_pKind->checkedId();
    // This is the button's id, not degrees: 0 stands for 90, 1 for 180 and 2 for 270. It is stored
    // for the flips too, so the angle is still chosen the next time the dialog runs.
    m_nAngle = m_pAngle->checkedId();
    QDialog::accept();
}

// --- Stretch and shear ----------------------------------------------------------------

CBmpExpandShearDlg::CBmpExpandShearDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(QStringLiteral("伸縮と傾き"));
    auto* layout = new QVBoxLayout(this);
    // The index k means the same thing in these arrays, in m_pEdits and in the value arrays of
    // exec and accept: stretch across, stretch down, shear across, shear down. A change of order
    // has to be made in all of them.
    const char* labels[4] = {"水平方向(&H):", "垂直方向(&V):", "水平方向(&O):", "垂直方向(&E):"};
    const char* units[4] = {"%", "%", "度", "度"};
    const ReshapeIcon icons[4] = {ReshapeIcon::StretchHorizontal, ReshapeIcon::StretchVertical,
                                  ReshapeIcon::ShearHorizontal, ReshapeIcon::ShearVertical};
    for (int group = 0; group < 2; ++group) {
        auto* box = new QGroupBox(group == 0 ? QStringLiteral("伸縮") : QStringLiteral("傾き"));
        auto* grid = new QGridLayout(box);
        // Group 0 takes k = 0 and 1, group 1 takes 2 and 3; subtracting the group's first index
        // puts each pair on rows 0 and 1 of its own grid.
        for (int k = group * 2; k < group * 2 + 2; ++k) {
            const int row = k - group * 2;
            auto* icon = new QLabel;
            icon->setProperty("iconId", int(icons[k]));
            icon->setPixmap(DrawReshapeIcon(icons[k]));
            // The fields are named 1000 to 1003.
            m_pEdits[k] = NamedEdit(1000 + k);
            grid->addWidget(icon, row, 0);
            grid->addWidget(FieldLabel(QString::fromUtf8(labels[k]), m_pEdits[k]), row, 1);
            grid->addWidget(m_pEdits[k], row, 2);
            grid->addWidget(new QLabel(QString::fromUtf8(units[k])), row, 3);
        }
        layout->addWidget(box);
    }
    AddOkCancelHelpButtons(*this, layout, DialogHelpContext(kTemplateId));
}

int CBmpExpandShearDlg::exec()
{
    const int values[4] = {m_nScaleX, m_nScaleY, m_nShearX, m_nShearY};
    for (int k = 0; k < 4; ++k)
        m_pEdits[k]->setText(QString::number(values[k]));
    return QDialog::exec();
}

void CBmpExpandShearDlg::accept()
{
    int values[4] = {};
    // The first two fields are percentages from 1 to 500, so a size can't shrink to nothing; the
    // others are angles from -89 to 89 degrees, short of 90, where the tangent has no finite
    // value. The loop stops at the first refused field, before any member changes.
    for (int k = 0; k < 4; ++k)
        if (!CheckedField(m_pEdits[k], k < 2 ? 1 : -89, k < 2 ? 500 : 89, values[k]))
            return;
    m_nScaleX = values[0];
    m_nScaleY = values[1];
    m_nShearX = values[2];
    m_nShearY = values[3];
    QDialog::accept();
}

// --- Canvas size ------------------------------------------------------------------------

CCampusSizeDlg::CCampusSizeDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(QStringLiteral("キャンパスのサイズ"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    m_pWidth = NamedEdit(1000);
    m_pHeight = NamedEdit(1105);
    // The layout takes the returned widget, which holds the field and its spin buttons, while the
    // edit pointers stay in members for reading the text.
    QWidget* width = PairWithIntegerSpin(m_pWidth, QStringLiteral("1270"), 1, 10000);
    QWidget* height = PairWithIntegerSpin(m_pHeight, QStringLiteral("1271"), 1, 10000);
    grid->addWidget(FieldLabel(QStringLiteral("幅(&W):"), width), 0, 0);
    grid->addWidget(width, 0, 1);
    grid->addWidget(FieldLabel(QStringLiteral("高さ(&H):"), height), 1, 0);
    grid->addWidget(height, 1, 1);
    layout->addLayout(grid);
    AddOkCancelHelpButtons(*this, layout, DialogHelpContext(kTemplateId));
}

int CCampusSizeDlg::exec()
{
    m_pWidth->setText(QString::number(m_nWidth));
    m_pHeight->setText(QString::number(m_nHeight));
    return QDialog::exec();
}

void CCampusSizeDlg::accept()
{
    int width = 0, height = 0;
    // The second check runs only if the first passes, so the user sees one message at a time.
    if (!CheckedField(m_pWidth, 1, 10000, width) || !CheckedField(m_pHeight, 1, 10000, height))
        return;
    // Both numbers are at least 1 here, so the conversion to unsigned can't wrap round.
    m_nWidth = unsigned(width);
    m_nHeight = unsigned(height);
    QDialog::accept();
}

CBmpFromOutlineDlg::CBmpFromOutlineDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(kTemplateId));
    setWindowTitle(QStringLiteral("アウトラインから作成"));
    auto* layout = new QVBoxLayout(this);
    m_pValue = new QLabel;
    m_pValue->setObjectName(QStringLiteral("1251"));
    m_pValue->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_pValue);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("濃い")));
    m_pSlider = new QSlider(Qt::Horizontal);
    m_pSlider->setObjectName(QStringLiteral("1272"));
    m_pSlider->setRange(1, 9);
    m_pSlider->setPageStep(1);
    row->addWidget(m_pSlider, 1);
    row->addWidget(new QLabel(QStringLiteral("薄い")));
    layout->addLayout(row);
    m_pAllSizes = new QCheckBox(QStringLiteral("全サイズのビットマップを作成"));
    m_pAllSizes->setObjectName(QStringLiteral("1271"));
    layout->addWidget(m_pAllSizes);
    AddOkCancelHelpButtons(*this, layout, DialogHelpContext(kTemplateId));
    // Connected after setRange on purpose: raising the slider from its initial 0 to 1 would
    // otherwise already write to m_nPercent. From here on each move updates the member and the
    // number shown.
    connect(m_pSlider, &QSlider::valueChanged, this, [this](int value) {
        m_nPercent = value;
        m_pValue->setText(QString::number(value));
    });
}

int CBmpFromOutlineDlg::exec()
{
    const int given = m_nPercent;
    // Placing the slider can fire the handler above and overwrite m_nPercent. A given 25 puts the
    // slider at 9 and the member briefly at 9; the next lines restore 25 and show it, so accepting
    // without touching the slider keeps 25.
    m_pSlider->setValue(std::clamp(given, 1, 9));
    m_nPercent = given;   // placing the slider is not a move of the user's
    m_pValue->setText(QString::number(given));
    m_pAllSizes->setChecked(m_bAllSizes);
    return QDialog::exec();
}

void CBmpFromOutlineDlg::accept()
{
    // Only the check box is read here, as m_nPercent already follows the slider.
    m_bAllSizes = m_pAllSizes->isChecked();
    QDialog::accept();
}
