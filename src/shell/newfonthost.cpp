/*
 * Forwards each question about a new font to a callable stored at construction, calling it afresh
 * every time, so the answers follow the application's current state.
 */
#include "shell/newfonthost.h"

#include "commands/newfontwizard.h"

#include <utility>

KvShellNewFontHost::KvShellNewFontHost(std::function<QWidget*()> parent, std::function<bool()> isBatchCopyRunning,
                                       std::function<std::optional<KvNewFontSettings>()> automationRequest)
    : m_parent(std::move(parent)), m_isBatchCopyRunning(std::move(isBatchCopyRunning)),
      m_automationRequest(std::move(automationRequest))
{
}

bool KvShellNewFontHost::RunNewFontWizard(KvNewFontSettings& settings)
{
    // Calling an empty std::function throws, so each callable is tested first; without this one
    // the wizard gets a null parent.
    return RunNewFontWizardDialog(settings, m_parent ? m_parent() : nullptr);
}

bool KvShellNewFontHost::IsBatchCopyIntoNewFont() const
{
    return m_isBatchCopyRunning && m_isBatchCopyRunning();
}

std::optional<KvNewFontSettings> KvShellNewFontHost::AutomationNewFont() const
{
    // A missing callable gives the same empty result as no script asking.
    return m_automationRequest ? m_automationRequest() : std::nullopt;
}
