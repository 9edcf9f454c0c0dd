#pragma once
// The document's tool windows (the glyph preview and the related characters) are
// made by the user interface: it registers a kind of each here, and the commands that
// open them stay disabled while none is registered.

#include "document/documentframe.h"
#include "platform/serviceslot.h"

#include <cstdint>
#include <functional>
#include <memory>

class CKanvelDoc;

struct KvToolWindowKinds {
    // Each makes its window, shown with its saved placement, with the main frame as
    // parent.
    std::function<std::unique_ptr<KvDocumentWindow>(CKanvelDoc&)> preview;
    std::function<std::unique_ptr<KvDocumentWindow>(CKanvelDoc&, uint32_t unicode)> relationship;
};

KvHookSlot<KvToolWindowKinds>& ToolWindowKinds();

// Whether doc's saved font cannot be installed temporarily now (it is modified or was
// never saved, or an installed font has its face name), said to the user when so;
// the preview asks it before offering the installation.
bool RefuseTemporaryInstall(CKanvelDoc& doc);
