#pragma once
// The point popup's corner rounding: the target corner replaced by an arc of the
// radius the user chooses (document/cornerround.h). The last radius is kept in the
// settings store.

#include "commands/doccommands.h"

#include <functional>

inline constexpr int kDefaultRoundRadius = 100;

// The radius in the settings store (section "Settings", "RoundRadius"); 100 when it
// is missing or outside 1..1000.
int StoredRoundRadius();
void StoreRoundRadius(int radius);

// Asks for the radius (false: cancelled).
using KvAskRadius = std::function<bool(int& radius)>;
bool AskRoundRadiusByDialog(int& radius);

bool CanRoundTargetCorner(KvActiveEdit& edit, int target);
// Asks for the radius, stores it and rounds the corner as one undoable edit; a
// corner whose edges are parallel stays as it is.
void OnPopupRoundCorner(KvActiveEdit& edit, int target, const KvAskRadius& ask);

class KvCornerRoundCommands final : public KvCommandMap {
public:
    using EditProvider = std::function<std::unique_ptr<KvActiveEdit>()>;
    explicit KvCornerRoundCommands(EditProvider provider, KvAskRadius askRadius = AskRoundRadiusByDialog);

private:
    EditProvider m_provider;
    KvAskRadius m_askRadius;
};
