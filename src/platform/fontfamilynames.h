#pragma once
// The Japanese forms of the family names the desktop's font registry lists in English.

#include <QString>

// Replaces a registry family name (for example "Yu Gothic") by its Japanese form
// ("游ゴシック"); other names stay.
void LocalizeFontFamilyName(QString& name);
