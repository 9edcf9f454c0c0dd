/*
 * Rounds the corner under the popup with a radius that is remembered between uses. The stored
 * radius seeds the question, the answer goes back to the store, and only then is the outline
 * changed and the edit finished. The command and its enabling test share one corner check and ask
 * the provider for the edit window on every call.
 */
#include "commands/roundcommands.h"

#include "commands/pointdialogs.h"
#include "document/cornerround.h"
#include "framework/commandids.h"
#include "platform/settingsstore.h"

#include <QApplication>

namespace {

const QString kSection = QStringLiteral("Settings");
const QString kValue = QStringLiteral("RoundRadius");

}   // namespace

// Compared as unsigned before the cast, so a stored 4294967295 counts as too large and gives 100
// instead of becoming -1; a stored 0 gives 100 too.
int StoredRoundRadius()
{
    uint32_t value = kDefaultRoundRadius;
    RegReadDWORD(kSection, kValue, value);
    return value >= uint32_t(kRoundRadiusMin) && value <= uint32_t(kRoundRadiusMax) ? int(value)
                                                                                   : kDefaultRoundRadius;
}

void StoreRoundRadius(int radius)
{
    RegWriteDWORD(kSection, kValue, uint32_t(radius));
}

bool AskRoundRadiusByDialog(int& radius)
{
    CRoundDlg dialog(radius, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    radius = dialog.Value();
    return true;
}

bool CanRoundTargetCorner(KvActiveEdit& edit, int target)
{
    return CanRoundCorner(edit.Char().m_arrPoints, target);
}

void OnPopupRoundCorner(KvActiveEdit& edit, int target, const KvAskRadius& ask)
{
    if (!CanRoundTargetCorner(edit, target))
        return;
    int radius = StoredRoundRadius();
    if (!ask || !ask(radius))
        return;
    // Stored before the rounding is tried, so the choice is remembered even if the corner then
    // stays as it is.
    StoreRoundRadius(radius);
    edit.CommitGridEdit();
    if (RoundCorner(edit.Char().m_arrPoints, target, radius) == KvRoundResult::Rounded)
        FinishEdit(edit);
}

KvCornerRoundCommands::KvCornerRoundCommands(EditProvider provider, KvAskRadius askRadius)
    : m_provider(std::move(provider)), m_askRadius(std::move(askRadius))
{
    On(
        kvcmd::kPopupRoundCorner,
        [this] {
            if (std::unique_ptr<KvActiveEdit> edit = m_provider ? m_provider() : nullptr)
                OnPopupRoundCorner(*edit, edit->TargetPointIndex(), m_askRadius);
        },
        [this](KvCmdUI& ui) {
            std::unique_ptr<KvActiveEdit> edit = m_provider ? m_provider() : nullptr;
            ui.Enable(edit && CanRoundTargetCorner(*edit, edit->TargetPointIndex()));
        });
}
