#pragma once
// Bold and thin: every selected point moves outward (bold) or inward (thin) by the
// set amount, each by the edges that meet at it (document/pointedits.h), and the
// setting of that amount (1 to 9 font units, kept in the settings store).

#include "commands/doccommands.h"

#include <functional>

// The amount in the settings store (section "Settings", "EditSetBoldThinValu"); 1
// when it is missing or outside 1..9.
int StoredBoldThinAmount();
void StoreBoldThinAmount(int amount);

void OnEditBold(KvActiveEdit& edit, int amount);
void OnEditThin(KvActiveEdit& edit, int amount);
// Asks for the amount, starting from the stored one; stores the answer.
using KvAskAmount = std::function<bool(int& amount)>;
bool AskBoldThinAmountByDialog(int& amount);
void OnEditBoldThinSettings(const KvAskAmount& ask);

class KvBoldThinCommands final : public KvCommandMap {
public:
    using EditProvider = std::function<std::unique_ptr<KvActiveEdit>()>;
    explicit KvBoldThinCommands(EditProvider provider, KvAskAmount askAmount = AskBoldThinAmountByDialog);

private:
    EditProvider m_provider;
    KvAskAmount m_askAmount;
};
