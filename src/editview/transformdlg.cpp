/*
 * Builds the modal dialogs that ask for the numbers of a selection's transformation: an angle for
 * rotating or slanting, a transform centre, scale percentages and a move. Each constructor creates
 * the widgets and ends with the OK, Cancel and Help buttons. The first showing calls OnInitDialog,
 * which copies the members into the fields, so a caller's values must be in the members before
 * then. On OK, accept reads the fields back; a refused value brings a message and leaves the
 * dialog open, and accepted values are in the members when it closes.
 */
#include "editview/transformdlg.h"

#include "editview/transformdlglogic.h"
#include "framework/dialogbuttons.h"
#include "framework/editcontrols.h"
#include "framework/floatspinbutton.h"
#include "framework/numericedit.h"
#include "framework/screendpi.h"
#include "platform/host.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Widgets are named after their numeric ids so that they can be found again with findChild, as
// CSelectRangeZoom::ApplyVisibility does. The ids are unique within one dialog only: 1159 names a
// field in both the scale and the move dialog.
QString Id(int id)
{
    return QString::number(id);
}

// Returns the widget with its own type, so that creating, naming and storing it fit in one
// expression.
template <typename W>
W* Named(W* widget, int id)
{
    widget->setObjectName(Id(id));
    return widget;
}

QLabel* Label(const QString& text, QWidget* buddy, QWidget* parent, int id = 0)
{
    auto* label = new QLabel(text, parent);
    // With a buddy, the letter after "&" in the text becomes a shortcut that moves the focus to
    // that field. A plain unit such as "%" passes null.
    if (buddy)
        label->setBuddy(buddy);
    // Id 0 leaves the label unnamed, which suits labels that nothing looks up later.
    if (id)
        label->setObjectName(Id(id));
    return label;
}

// A spin beside its field, stepping whole numbers within lower..upper.
CFloatSpinButtonCtrl* IntegerSpin(QLineEdit* buddy, int id, double lower, double upper, QWidget* parent)
{
    auto* spin = Named(new CFloatSpinButtonCtrl(parent), id);
    spin->SetBuddy(buddy);
    spin->SetRange(lower, upper);
    spin->SetIntegerMode(true);
    return spin;
}

// Which picture each dialog resource draws.
enum class PictureKind { Centre, Rotate, SkewVertical, SkewHorizontal };

PictureKind PictureKindOf(int resourceId)
{
    switch (resourceId) {
    case 221: return PictureKind::Rotate;
    case 223: return PictureKind::SkewVertical;
    case 224: return PictureKind::SkewHorizontal;
    // Reached by the transform centre dialog, resource 222. The scale and move dialogs make no
    // picture and so never ask.
    default: return PictureKind::Centre;
    }
}

}   // namespace

// The lower bound of each class belongs to it: 96 dpi gives 0, 120 gives 1, 144 and 168 give 2,
// and 192 or more gives 3. The tests must run from the largest down, or the first one would catch
// the denser screens too.
int ScreenScaleClass(int dpiX)
{
    if (dpiX >= 192)
        return 3;
    if (dpiX >= 144)
        return 2;
    if (dpiX >= 120)
        return 1;
    return 0;
}

// --- Base ---------------------------------------------------------------------------------

KvTransformDlgBase::KvTransformDlgBase(const QString& caption, int resourceId, QWidget* parent)
    : QDialog(parent), m_pLayout(new QVBoxLayout(this)), m_nResourceId(resourceId)
{
    // The resource id serves three ends: it names the dialog, selects its help context in
    // AddButtons and its drawing in DrawPicture.
    setObjectName(Id(resourceId));
    setWindowTitle(caption);
    setModal(true);
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPointSize(9);
    setFont(font);
}

void KvTransformDlgBase::AddButtons()
{
    // The buttons are appended to m_pLayout, so a constructor calls this after adding its other
    // rows to keep them at the bottom.
    AddOkCancelHelpButtons(*this, m_pLayout, DialogHelpContext(m_nResourceId));
}

QLabel* KvTransformDlgBase::MakePicture(int idClass01, int idClass2, int idClass3)
{
    const int scaleClass = ScreenScaleClass(CScreenDpi::GetDpiX());
    // Classes 0 and 1 share the first id. For the rotation dialog, 120 dpi gives 232, 144 dpi
    // gives 454 and 192 dpi gives 455. The id is only recorded, in the member and as a property of
    // the label; the picture itself is drawn by DrawPicture from the resource id and the class.
    m_nPictureId = scaleClass == 3 ? idClass3 : scaleClass == 2 ? idClass2 : idClass01;
    auto* label = Named(new QLabel(this), 1375);
    label->setProperty("bitmapId", m_nPictureId);
    DrawPicture(label, scaleClass);
    return label;
}

void KvTransformDlgBase::DrawPicture(QLabel* label, int scaleClass)
{
    // One drawing in three sizes: the larger classes are the same picture for denser
    // screens.
    const double scale = scaleClass == 3 ? 2.0 : scaleClass == 2 ? 1.5 : 1.0;
    // The sides come to 72, 108 and 144 pixels for the scales 1, 1.5 and 2.
    const int side = int(std::lround(72 * scale));
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // From here on, coordinates are those of the 72 × 72 drawing whatever the pixmap's size, so
    // the shapes below are written once.
    p.scale(scale, scale);
    const QPen grey(QColor(160, 160, 160), 1, Qt::DashLine);
    const QPen ink(Qt::black, 1.5);
    // The untransformed square runs from 16 to 56 both ways, with its centre at 36, 36, the middle
    // of the picture.
    const QRectF box(16, 16, 40, 40);
    switch (PictureKindOf(m_nResourceId)) {
    case PictureKind::Centre:
        p.setPen(grey);
        p.drawRect(box);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 200));
        // The dots stand at 16, 36 and 56 in both directions: corners, edge middles and centre,
        // the same nine places that the dialog offers as radio buttons.
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col)
                p.drawEllipse(QPointF(box.left() + col * 20, box.top() + row * 20), 2.5, 2.5);
        }
        break;
    case PictureKind::Rotate: {
        p.setPen(grey);
        p.drawRect(box);
        p.setPen(ink);
        // The origin moves to the centre of the box first, so that the rotation turns the square
        // about its own middle. As y points down, -30 degrees turns it counterclockwise on the
        // screen.
        p.translate(box.center());
        p.rotate(-30);
        p.drawRect(QRectF(-20, -20, 40, 40));
        // Resetting drops the scale along with the translation and rotation, so the scale is set
        // again before the arc is drawn. Without that, the arc would be too small and out of place
        // on the larger pictures.
        p.resetTransform();
        p.scale(scale, scale);
        QPainterPath arc;
        // The arc has radius 30 about the centre of the picture and sweeps counterclockwise from
        // 20 to 70 degrees. Moving to its start first keeps arcTo from joining it to the path's
        // origin with a straight line.
        arc.arcMoveTo(QRectF(6, 6, 60, 60), 20);
        arc.arcTo(QRectF(6, 6, 60, 60), 20, 50);
        p.setPen(QPen(QColor(200, 0, 0), 1.5));
        p.drawPath(arc);
        break;
    }
    case PictureKind::SkewVertical:
        p.setPen(grey);
        p.drawRect(box);
        p.setPen(ink);
        // The left edge is the box's edge moved down by 10 (16..56 becomes 26..66) and the right
        // edge the same moved up by 10 (6..46), so both keep their length of 40.
        p.drawPolygon(QPolygonF({QPointF(16, 26), QPointF(56, 6), QPointF(56, 46), QPointF(16, 66)}));
        break;
    case PictureKind::SkewHorizontal:
        p.setPen(grey);
        p.drawRect(box);
        p.setPen(ink);
        // Here the horizontal edges slide: the top one 10 to the left (6..46), the bottom one 10
        // to the right (26..66).
        p.drawPolygon(QPolygonF({QPointF(6, 16), QPointF(46, 16), QPointF(66, 56), QPointF(26, 56)}));
        break;
    }
    // Painting is finished before the label takes the pixmap; otherwise the painter would still be
    // active on it until the function returns.
    p.end();
    label->setPixmap(pixmap);
}

void KvTransformDlgBase::Refuse(const QString& message, QWidget* field)
{
    CurrentHost().MessageBox(message, KvHost::Buttons::Ok, KvHost::Icon::Warning);
    // The field may be null, in which case only the message appears. Selecting the text lets the
    // user type a new value straight over the refused one.
    if (field) {
        field->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(field))
            edit->selectAll();
    }
}

void KvTransformDlgBase::showEvent(QShowEvent* event)
{
    // The fields are filled here and not in the base constructor, from which a virtual call would
    // not reach the derived class. The flag limits this to the first showing: a later one keeps
    // the text as it stands, and the scale dialog's combo does not receive its items twice. It is
    // set before the call so that a nested show event cannot start the filling again.
    if (!m_bInitDone) {
        m_bInitDone = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

// --- Angle dialogs --------------------------------------------------------------------------

KvAngleDlg::KvAngleDlg(const QString& caption, int resourceId, double limit, bool slant, int picture01,
                       int picture2, int picture3, QWidget* parent)
    : KvTransformDlgBase(caption, resourceId, parent), m_dLimit(limit), m_bSlant(slant)
{
    // The same body serves rotation and both slants; they differ in title, pictures, limit and the
    // way accept treats the angle.
    auto* row = new QHBoxLayout;
    m_pEdit = Named(new CFloatEdit(this), 1086);
    m_pSpin = Named(new CFloatSpinButtonCtrl(this), 1087);
    row->addWidget(Label(QStringLiteral("角度(&A)："), m_pEdit, this));
    row->addWidget(m_pEdit);
    row->addWidget(m_pSpin);
    row->addWidget(Label(QStringLiteral("度"), nullptr, this));
    auto* body = new QHBoxLayout;
    body->addWidget(MakePicture(picture01, picture2, picture3));
    body->addLayout(row);
    m_pLayout->addLayout(body);
    AddButtons();
}

void KvAngleDlg::OnInitDialog()
{
    m_pEdit->setText(FormatDialogAngle(m_dAngle));
    m_pSpin->SetBuddy(m_pEdit);
    // The limit bounds the spin in both directions. It does not bound typed text: accept checks or
    // folds that without consulting m_dLimit.
    m_pSpin->SetRange(-m_dLimit, m_dLimit);
    m_pSpin->SetIntegerMode(true);
    m_pEdit->setFocus();
    m_pEdit->selectAll();
}

void KvAngleDlg::accept()
{
    try {
        // If parsing throws, the assignment does not happen and m_dAngle keeps its former value.
        m_dAngle = ParseDialogAngle(m_pEdit->text());
        // A slant outside the allowed range is refused with a message, whereas a rotation is
        // folded and not refused.
        if (m_bSlant) {
            if (!IsSlantAngleAllowed(m_dAngle)) {
                // The member keeps the refused value, as the caller never reads it.
                Refuse(SlantRangeMessage(), m_pEdit);
                return;
            }
        } else {
            m_dAngle = FoldRotationAngle(m_dAngle);
        }
        QDialog::accept();
    } catch (const std::exception&) {
        // The dialog stays open.
    }
}

// The false argument selects folding in accept; the two slant dialogs below pass true and get the
// range check.
CSelectRangeRotateDlg::CSelectRangeRotateDlg(QWidget* parent)
    : KvAngleDlg(QStringLiteral("回転"), 221, kRotationLimitDegrees, false, 232, 454, 455, parent)
{
}

CSelectRangeUpDownDlg::CSelectRangeUpDownDlg(QWidget* parent)
    : KvAngleDlg(QStringLiteral("上下斜体変形"), 223, kSlantLimitDegrees, true, 233, 460, 461, parent)
{
}

CSelectRangeLeftRightDlg::CSelectRangeLeftRightDlg(QWidget* parent)
    : KvAngleDlg(QStringLiteral("左右斜体変形"), 224, kSlantLimitDegrees, true, 234, 458, 459, parent)
{
}

// --- Transform centre -----------------------------------------------------------------------

CSelectRangeCenterDlg::CSelectRangeCenterDlg(QWidget* parent)
    : KvTransformDlgBase(QStringLiteral("変形中心"), 222, parent), m_pChoices(new QButtonGroup(this))
{
    // The first nine texts run row by row from the top left, and their index is also the button's
    // id and the value of m_nChoice. Index 5 lands in row 1, column 2, the right middle. The tenth
    // text belongs to the arbitrary position in the group box below. Reordering the texts alone
    // would make a stored choice mean another place.
    static const char* const kTexts[] = {"左上(&E)", "上中央(&T)", "右上(&I)", "左中央(&L)", "中央(&C)",
                                         "右中央(&R)", "左下(&F)", "下中央(&B)", "右下(&G)", "任意(&A)"};
    auto* grid = new QGridLayout;
    for (int i = 0; i < 9; ++i) {
        auto* radio = Named(new QRadioButton(QString::fromUtf8(kTexts[i]), this), 1090 + i);
        m_pChoices->addButton(radio, i);
        grid->addWidget(radio, i / 3, i % 3);
    }
    auto* body = new QHBoxLayout;
    body->addWidget(MakePicture(231, 456, 457));
    body->addLayout(grid);
    m_pLayout->addLayout(body);

    auto* group = Named(new QGroupBox(this), 1144);
    auto* groupLayout = new QGridLayout(group);
    auto* arbitrary = Named(new QRadioButton(QString::fromUtf8(kTexts[9]), group), 1099);
    // This radio button has the group box as its parent, while the other nine belong to the
    // dialog. Qt makes radio buttons exclusive by themselves only among siblings, so the shared
    // button group is what unchecks the nine when this one is chosen, and the reverse.
    m_pChoices->addButton(arbitrary, kCentreChoiceArbitrary);
    m_pEditX = Named(new QLineEdit(group), 1068);
    m_pEditY = Named(new QLineEdit(group), 1069);
    m_pSpinX = IntegerSpin(m_pEditX, 1088, kCentreCoordinateMin, kCentreCoordinateMax, group);
    m_pSpinY = IntegerSpin(m_pEditY, 1089, kCentreCoordinateMin, kCentreCoordinateMax, group);
    groupLayout->addWidget(arbitrary, 0, 0, 1, 3);
    groupLayout->addWidget(Label(QStringLiteral("&X："), m_pEditX, group), 1, 0);
    groupLayout->addWidget(m_pEditX, 1, 1);
    groupLayout->addWidget(m_pSpinX, 1, 2);
    groupLayout->addWidget(Label(QStringLiteral("&Y："), m_pEditY, group), 2, 0);
    groupLayout->addWidget(m_pEditY, 2, 1);
    groupLayout->addWidget(m_pSpinY, 2, 2);
    m_pLayout->addWidget(group);
    AddButtons();
    // idClicked is sent for clicks by the user and not for setChecked, which is why OnInitDialog
    // calls RefreshEnabling itself.
    connect(m_pChoices, &QButtonGroup::idClicked, this, [this] { RefreshEnabling(); });
}

void CSelectRangeCenterDlg::OnInitDialog()
{
    m_pEditX->setText(QString::number(m_nX));
    m_pEditY->setText(QString::number(m_nY));
    // A choice for which there is no button leaves all of them unchecked, and RefreshEnabling then
    // locks the coordinates.
    if (QAbstractButton* b = m_pChoices->button(m_nChoice))
        b->setChecked(true);
    RefreshEnabling();
}

void CSelectRangeCenterDlg::RefreshEnabling()
{
    const bool arbitrary = m_pChoices->checkedId() == kCentreChoiceArbitrary;
    // The fields become read-only and are not disabled, so the coordinates can still be read and
    // copied while one of the nine fixed places is chosen.
    m_pEditX->setReadOnly(!arbitrary);
    m_pEditY->setReadOnly(!arbitrary);
    m_pSpinX->setEnabled(arbitrary);
    m_pSpinY->setEnabled(arbitrary);
}

void CSelectRangeCenterDlg::accept()
{
    try {
        // Both coordinates are checked even when a fixed place is chosen, because they are stored
        // in either case.
        const KvIntField x = ReadIntField(m_pEditX->text(), kCentreCoordinateMin, kCentreCoordinateMax);
        if (!x.value) {
            Refuse(x.message, m_pEditX);
            return;
        }
        const KvIntField y = ReadIntField(m_pEditY->text(), kCentreCoordinateMin, kCentreCoordinateMax);
        if (!y.value) {
            Refuse(y.message, m_pEditY);
            return;
        }
        // The members are written only after both fields have passed, so a refused Y leaves the
        // earlier X in place too. The stored choice is the checked button's id, or -1 if none is
        // checked.
        m_nX = *x.value;
        m_nY = *y.value;
        m_nChoice = m_pChoices->checkedId();
        QDialog::accept();
    } catch (const std::exception&) {
    }
}

// --- Scale ---------------------------------------------------------------------------------

CSelectRangeZoom::CSelectRangeZoom(QWidget* parent) : KvTransformDlgBase(QStringLiteral("拡大・縮小"), 245, parent)
{
    m_pCombo = Named(new QComboBox(this), 1153);
    m_pLayout->addWidget(m_pCombo);
    // One line of the form: the ids of its label, field, spin and percent sign, and the label's
    // text. ApplyVisibility lists the same ids, so a change here must be made there as well.
    struct Row {
        int label, edit, spin, percent;
        const char* text;
    };
    static const Row kRows[] = {{1154, 1157, 1164, 1158, "拡大・縮小(&S)："},
                                {1155, 1159, 1165, 1161, "横(&X)："},
                                {1156, 1160, 1166, 1162, "縦(&Y)："}};
    auto* grid = new QGridLayout;
    int r = 0;
    for (const Row& row : kRows) {
        auto* edit = Named(new QLineEdit(this), row.edit);
        // Digits only, as typed or pasted.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        // Index 0 is the common percentage, 1 the horizontal and 2 the vertical one, following
        // kRows. OnInitDialog and accept rely on this order.
        m_pEdits[r] = edit;
        grid->addWidget(Label(QString::fromUtf8(row.text), edit, this, row.label), r, 0);
        grid->addWidget(edit, r, 1);
        grid->addWidget(IntegerSpin(edit, row.spin, 0, kScalePercentMax, this), r, 2);
        grid->addWidget(Label(QStringLiteral("%"), nullptr, this, row.percent), r, 3);
        ++r;
    }
    m_pLayout->addLayout(grid);
    AddButtons();
    // Choosing an entry updates m_nAspectMode at once, not on OK. An empty selection reports -1,
    // which is stored as 0, the fixed aspect ratio.
    connect(m_pCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_nAspectMode = std::max(index, 0);
        ApplyVisibility();
    });
}

void CSelectRangeZoom::OnInitDialog()
{
    m_pEdits[0]->setText(QString::number(m_nPercent));
    m_pEdits[1]->setText(QString::number(m_nPercentX));
    m_pEdits[2]->setText(QString::number(m_nPercentY));
    // The mode is copied before the combo is touched. Adding the first item to an empty combo
    // makes it current, and the handler would then set m_nAspectMode to 0; the blocker holds that
    // signal back.
    const int mode = m_nAspectMode;
    {
        const QSignalBlocker block(m_pCombo);
        m_pCombo->addItem(QStringLiteral("縦横比固定"));
        m_pCombo->addItem(QStringLiteral("縦横比を変える"));
        // A mode other than 0 or 1 shows no entry as chosen. The member itself stays as it was,
        // and the single common row is shown for it.
        m_pCombo->setCurrentIndex(mode == 0 || mode == 1 ? mode : -1);
    }
    // The handler that normally does this was blocked while the combo was filled, so it is called
    // directly. It also has to precede the focus below, which must go to a visible field.
    ApplyVisibility();
    // The percentage is what the user came to type: its field takes the focus with its
    // text selected, so that a number typed at once replaces it and Enter applies it.
    QLineEdit* first = m_pEdits[m_nAspectMode == 1 ? 1 : 0];
    first->setFocus();
    first->selectAll();
}

void CSelectRangeZoom::ApplyVisibility()
{
    const bool separate = m_nAspectMode == 1;
    // The first list is the row of the common percentage, the second the horizontal and vertical
    // rows. One set is hidden whenever the other is shown, so together they look like one form
    // that changes.
    for (int id : {1154, 1157, 1164, 1158}) {
        if (QWidget* w = findChild<QWidget*>(Id(id)))
            w->setVisible(!separate);
    }
    for (int id : {1155, 1159, 1165, 1161, 1156, 1160, 1166, 1162}) {
        if (QWidget* w = findChild<QWidget*>(Id(id)))
            w->setVisible(separate);
    }
}

void CSelectRangeZoom::accept()
{
    try {
        // The numbers are gathered here and copied to the members only after the loop, so a
        // refusal in a later row leaves all three members unchanged.
        unsigned values[3] = {};
        for (int i = 0; i < 3; ++i) {
            // Hidden rows are checked too: their values are stored.
            const KvIntField f = ReadIntField(m_pEdits[i]->text(), kScalePercentMin, kScalePercentMax, true);
            if (!f.value) {
                Refuse(f.message, m_pEdits[i]);
                return;
            }
            values[i] = unsigned(*f.value);
        }
        // The aspect mode is not stored here, as the combo's handler has kept it up to date.
        m_nPercent = values[0];
        m_nPercentX = values[1];
        m_nPercentY = values[2];
        QDialog::accept();
    } catch (const std::exception&) {
    }
}

// --- Move ---------------------------------------------------------------------------------

CSelectRangeMove::CSelectRangeMove(QWidget* parent)
    : KvTransformDlgBase(QStringLiteral("移動"), 247, parent), m_pModes(new QButtonGroup(this))
{
    auto* grid = new QGridLayout;
    // The two offsets have the same ids as the horizontal and vertical fields of the scale dialog,
    // and so do their spins.
    m_pEditX = Named(new CNumericEdit(this), 1159);
    m_pEditY = Named(new CNumericEdit(this), 1160);
    grid->addWidget(Label(QStringLiteral("横(&X)："), m_pEditX, this), 0, 0);
    grid->addWidget(m_pEditX, 0, 1);
    grid->addWidget(IntegerSpin(m_pEditX, 1165, kMoveOffsetMin, kMoveOffsetMax, this), 0, 2);
    grid->addWidget(Label(QStringLiteral("縦(&Y)："), m_pEditY, this), 1, 0);
    grid->addWidget(m_pEditY, 1, 1);
    grid->addWidget(IntegerSpin(m_pEditY, 1166, kMoveOffsetMin, kMoveOffsetMax, this), 1, 2);
    m_pLayout->addLayout(grid);
    auto* relative = Named(new QRadioButton(QStringLiteral("相対移動(&R)"), this), 1167);
    auto* absolute = Named(new QRadioButton(QStringLiteral("絶対移動(&A)"), this), 1168);
    // The button ids are the values of m_nMode: 0 moves relatively, 1 absolutely. OnInitDialog and
    // accept translate between member and button through them.
    m_pModes->addButton(relative, 0);
    m_pModes->addButton(absolute, 1);
    auto* modes = new QHBoxLayout;
    modes->addWidget(relative);
    modes->addWidget(absolute);
    m_pLayout->addLayout(modes);
    AddButtons();
}

void CSelectRangeMove::OnInitDialog()
{
    m_pEditX->setText(QString::number(m_nDx));
    m_pEditY->setText(QString::number(m_nDy));
    if (QAbstractButton* b = m_pModes->button(m_nMode))
        b->setChecked(true);
    // The horizontal offset takes the focus with its text selected, so a number typed at once
    // replaces it.
    m_pEditX->setFocus();
    m_pEditX->selectAll();
}

void CSelectRangeMove::accept()
{
    try {
        // X is read before Y, so when both are wrong the user is told of X first and of Y at the
        // next attempt.
        const KvIntField x = ReadIntField(m_pEditX->text(), kMoveOffsetMin, kMoveOffsetMax);
        if (!x.value) {
            Refuse(x.message, m_pEditX);
            return;
        }
        const KvIntField y = ReadIntField(m_pEditY->text(), kMoveOffsetMin, kMoveOffsetMax);
        if (!y.value) {
            Refuse(y.message, m_pEditY);
            return;
        }
        // Offsets and mode change together, once both fields have been accepted; a refusal or an
        // exception before this point leaves the former values.
        m_nDx = *x.value;
        m_nDy = *y.value;
        m_nMode = m_pModes->checkedId();
        QDialog::accept();
    } catch (const std::exception&) {
    }
}
