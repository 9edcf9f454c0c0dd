#pragma once
// The application's side of creating a new font: the new-font wizard over the main
// frame, and whether the main frame's batch copy is what asks for the font.

#include "document/newfont.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class KvShellNewFontHost final : public KvNewFontHost {
public:
    // isBatchCopyRunning answers whether a batch copy into a new font is under way.
    KvShellNewFontHost(std::function<QWidget*()> parent, std::function<bool()> isBatchCopyRunning);

    bool RunNewFontWizard(KvNewFontSettings& settings) override;
    bool IsBatchCopyIntoNewFont() const override;

private:
    std::function<QWidget*()> m_parent;
    std::function<bool()> m_isBatchCopyRunning;
};
