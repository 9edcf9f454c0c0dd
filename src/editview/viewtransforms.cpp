// Exact transforms of the selection, typed into small dialogs from the popup menus.

#include "editview/kanvelview.h"

#include "document/kanveldoc.h"
#include "editview/transformdlg.h"
#include "editview/transformdlglogic.h"
#include "framework/commandids.h"
#include "platform/numbers.h"

#include <algorithm>
#include <optional>

// The handlers capture this, so the bindings must not be run after the view is gone.
void CKanvelView::BindTransformCommands()
{
    // Always available: with nothing selected a move still moves the centre.
    using namespace kvcmd;
    On(kSelectionMove, [this] { OnSelectionMove(); });
    On(kSelectionRotate, [this] { OnSelectionRotate(); });
    On(kSelectionSkewVertical, [this] { OnSelectionSkewVertical(); });
    On(kSelectionSkewHorizontal, [this] { OnSelectionSkewHorizontal(); });
    On(kSelectionScale, [this] { OnSelectionScale(); });
    On(kTransformCentre, [this] { OnTransformCentre(); });
}

// Divides the popup's click position by the zoom to get font units: a click at (300, -150) with
// zoom 2 gives (150, -75).
QPoint CKanvelView::PopupClickFontPoint() const
{
    const double zoom = Zoom();
    // Written as a negated test so that a NaN zoom is turned away along with zero and negative
    // ones; the answer is then (0, 0).
    if (!(zoom > 0))
        return {};
    return {kvnum::Truncate(m_ptPopupClick.x() / zoom), kvnum::Truncate(m_ptPopupClick.y() / zoom)};
}

namespace {

int RunDialog(const CKanvelView::TransformDialogRunner& runner, QDialog& dialog)
{
    // A runner set on the view takes the place of the modal loop. It gets the dialog already
    // filled in, and its return value counts as the dialog's result.
    return runner ? runner(dialog) : dialog.exec();
}

}   // namespace

// Opens with the values remembered in the document and stores the accepted ones there for the next
// time. They are stored even when ApplySelectionMove returns false, in which case no edit is
// committed; a cancelled dialog leaves everything as it was.
void CKanvelView::OnSelectionMove()
{
    CSelectRangeMove dialog;
    dialog.m_nMode = m_doc.m_nSelMoveMode;
    dialog.m_nDx = m_doc.m_nSelMoveX;
    dialog.m_nDy = m_doc.m_nSelMoveY;
    if (RunDialog(m_transformDialogRunner, dialog) != QDialog::Accepted)
        return;
    m_doc.m_nSelMoveMode = dialog.m_nMode;
    m_doc.m_nSelMoveX = dialog.m_nDx;
    m_doc.m_nSelMoveY = dialog.m_nDy;
    if (ApplySelectionMove(ViewData(), dialog.m_nMode, dialog.m_nDx, dialog.m_nDy))
        CommitEdit();
}

namespace {

// Shared by the rotation and the two skews, which differ only in dialog type and remembered angle.
// remembered refers to the document's own field and is overwritten only on acceptance.
template <typename Dialog>
std::optional<double> AskAngle(const CKanvelView::TransformDialogRunner& runner, double& remembered)
{
    Dialog dialog;
    dialog.m_dAngle = remembered;
    if (RunDialog(runner, dialog) != QDialog::Accepted)
        return std::nullopt;
    remembered = dialog.m_dAngle;
    return dialog.m_dAngle;
}

}   // namespace

void CKanvelView::OnSelectionRotate()
{
    // The outer test asks whether there is an answer, not whether it is non-zero: an accepted
    // angle of 0 is still passed on, and only a cancelled dialog stops here.
    if (const auto angle = AskAngle<CSelectRangeRotateDlg>(m_transformDialogRunner, m_doc.m_dSelRotateAngle))
        if (ApplySelectionRotate(ViewData(), *angle))
            CommitEdit();
}

void CKanvelView::OnSelectionSkewVertical()
{
    if (const auto angle = AskAngle<CSelectRangeUpDownDlg>(m_transformDialogRunner, m_doc.m_dSelSkewVertAngle))
        if (ApplySelectionSkewVertical(ViewData(), *angle))
            CommitEdit();
}

void CKanvelView::OnSelectionSkewHorizontal()
{
    if (const auto angle = AskAngle<CSelectRangeLeftRightDlg>(m_transformDialogRunner, m_doc.m_dSelSkewHorzAngle))
        if (ApplySelectionSkewHorizontal(ViewData(), *angle))
            CommitEdit();
}

void CKanvelView::OnSelectionScale()
{
    CSelectRangeZoom dialog;
    dialog.m_nAspectMode = m_doc.m_nSelScaleAspectMode;
    dialog.m_nPercent = unsigned(m_doc.m_nSelScalePercent);
    dialog.m_nPercentX = unsigned(m_doc.m_nSelScalePercentX);
    dialog.m_nPercentY = unsigned(m_doc.m_nSelScalePercentY);
    if (RunDialog(m_transformDialogRunner, dialog) != QDialog::Accepted)
        return;
    m_doc.m_nSelScaleAspectMode = dialog.m_nAspectMode;
    // In mode 0 one percentage rules both axes, so X and Y are overwritten before they are
    // remembered: 150 with X 100 and Y 80 is stored as 150 three times.
    if (dialog.m_nAspectMode == 0)
        dialog.m_nPercentX = dialog.m_nPercentY = dialog.m_nPercent;
    m_doc.m_nSelScalePercent = int32_t(dialog.m_nPercent);
    m_doc.m_nSelScalePercentX = int32_t(dialog.m_nPercentX);
    m_doc.m_nSelScalePercentY = int32_t(dialog.m_nPercentY);
    if (ApplySelectionScale(ViewData(), dialog.m_nAspectMode, m_doc.m_nSelScalePercent, m_doc.m_nSelScalePercentX,
                            m_doc.m_nSelScalePercentY))
        CommitEdit();
}

void CKanvelView::OnTransformCentre()
{
    CViewData& view = ViewData();
    CSelectRangeCenterDlg dialog;
    // Clamped as a 64-bit value before narrowing to int, so a distant centre cannot wrap round.
    // Only the dialog's copy is limited; the stored centre stays until the dialog is accepted.
    dialog.m_nX = int(std::clamp<int64_t>(view.m_nTransformCenterX, kCentreCoordinateMin, kCentreCoordinateMax));
    dialog.m_nY = int(std::clamp<int64_t>(view.m_nTransformCenterY, kCentreCoordinateMin, kCentreCoordinateMax));
    dialog.m_nChoice = CentreChoiceFor(view);
    if (RunDialog(m_transformDialogRunner, dialog) != QDialog::Accepted)
        return;
    // The view data is fetched again, so the choice goes to the data the view holds once the modal
    // loop has ended.
    ApplyCentreChoice(ViewData(), dialog.m_nChoice, dialog.m_nX, dialog.m_nY);
    // Moving the centre calls for a repaint only; no CommitEdit follows as it does for the
    // transforms.
    viewport()->update();
}
