#pragma once
// The application's side of creating a new font: the new-font wizard over the main
// frame, whether the main frame's batch copy is what asks for the font, and what a
// script's NewFile asks for.

#include "document/newfont.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class KvShellNewFontHost final : public KvNewFontHost {
public:
    // isBatchCopyRunning answers whether a batch copy into a new font is under way;
    // automationRequest gives the settings a script's NewFile asks for, nothing
    // when no script asks.
    KvShellNewFontHost(std::function<QWidget*()> parent, std::function<bool()> isBatchCopyRunning,
                       std::function<std::optional<KvNewFontSettings>()> automationRequest);

    bool RunNewFontWizard(KvNewFontSettings& settings) override;
    bool IsBatchCopyIntoNewFont() const override;
    std::optional<KvNewFontSettings> AutomationNewFont() const override;

private:
    std::function<QWidget*()> m_parent;
    std::function<bool()> m_isBatchCopyRunning;
    std::function<std::optional<KvNewFontSettings>()> m_automationRequest;
};
