/*
 * Makes the selected points of the active edit bolder or thinner and keeps the amount for this in
 * the settings store. The constructor binds the command ids to handlers that fetch the edit and
 * the stored amount anew at each run, then go through Thicken. The settings command changes only
 * the stored amount, which the next bold or thin command picks up.
 */
#include "commands/boldthin.h"

#include "commands/pointdialogs.h"
#include "document/pointedits.h"
#include "editview/selectionops.h"
#include "editview/selectiontransform.h"
#include "framework/commandids.h"
#include "platform/settingsstore.h"

#include <QApplication>

namespace {

const QString kSection = QStringLiteral("Settings");
const QString kValue = QStringLiteral("EditSetBoldThinValu");

// When ThickenSelection reports false, the view is only repainted and FinishEdit is not reached.
// Otherwise the selection box is computed again from the moved points, and the transform centre is
// reset only if there is a box.
void Thicken(KvActiveEdit& edit, int amount, bool bold)
{
    if (!ThickenSelection(edit.Char().m_arrPoints, amount, bold)) {
        edit.Repaint();
        return;
    }
    KvSelectionEditor selection(edit.ViewData());
    if (selection.ComputeSelectionBox())
        selection.ResetTransformCentre();
    FinishEdit(edit);
}

}   // namespace

int StoredBoldThinAmount()
{
    uint32_t value = 1;
    RegReadDWORD(kSection, kValue, value);
    // Storing does no range check, so the limits are kept here. The comparison is unsigned: a
    // stored -1 reads as 4294967295 and falls back to 1, as 0 does.
    return value >= uint32_t(kBoldThinMin) && value <= uint32_t(kBoldThinMax) ? int(value) : 1;
}

void StoreBoldThinAmount(int amount)
{
    RegWriteDWORD(kSection, kValue, uint32_t(amount));
}

void OnEditBold(KvActiveEdit& edit, int amount)
{
    Thicken(edit, amount, true);
}

void OnEditThin(KvActiveEdit& edit, int amount)
{
    Thicken(edit, amount, false);
}

bool AskBoldThinAmountByDialog(int& amount)
{
    CEditSetBoldThinDlg dialog(amount, QApplication::activeWindow());
    // On cancel the caller's amount stays as it was and false keeps OnEditBoldThinSettings from
    // storing it.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    amount = dialog.Value();
    return true;
}

void OnEditBoldThinSettings(const KvAskAmount& ask)
{
    int amount = StoredBoldThinAmount();
    if (ask && ask(amount))
        StoreBoldThinAmount(amount);
}

KvBoldThinCommands::KvBoldThinCommands(EditProvider provider, KvAskAmount askAmount)
    : m_provider(std::move(provider)), m_askAmount(std::move(askAmount))
{
    using namespace kvcmd;
    // Without a provider or an edit the pointer is null and the command is disabled.
    const auto enabled = [this](KvCmdUI& ui) {
        std::unique_ptr<KvActiveEdit> edit = m_provider ? m_provider() : nullptr;
        ui.Enable(edit && KvSelectionOps::HasSelectedPoints(edit->Char().m_arrPoints));
    };
    On(
        kEditBolder,
        [this] {
            if (std::unique_ptr<KvActiveEdit> edit = m_provider ? m_provider() : nullptr)
                OnEditBold(*edit, StoredBoldThinAmount());
        },
        enabled);
    On(
        kEditThinner,
        [this] {
            if (std::unique_ptr<KvActiveEdit> edit = m_provider ? m_provider() : nullptr)
                OnEditThin(*edit, StoredBoldThinAmount());
        },
        enabled);
    // The amount needs no edit window.
    On(kEditBoldSettings, [this] { OnEditBoldThinSettings(m_askAmount); });
}
