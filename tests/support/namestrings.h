/*
 * Builds a fresh set of matching Japanese and English names on each call, so a caller can change
 * one entry without affecting another caller's set.
 */
#pragma once
// A set of name-table strings that every rule of the font-information names accepts.

#include "document/fontinfo.h"

#include <QString>

namespace namestrings {

inline KvNameStrings SoundNames()
{
    KvNameStrings n;
    n[kNameFamilyJa] = QStringLiteral("テスト書体");
    n[kNameFamilyEn] = QStringLiteral("Test Face");
    n[kNameSubfamily] = QStringLiteral("Regular");
    n[kNameUniqueIdJa] = QStringLiteral("テスト書体 1.0");
    n[kNameUniqueIdEn] = QStringLiteral("Test Face 1.0");
    // The full names equal the family names, with no style added, because the subfamily is
    // Regular.
    n[kNameFullNameJa] = QStringLiteral("テスト書体");
    n[kNameFullNameEn] = QStringLiteral("Test Face");
    // The family name without its space, since a PostScript name may not contain one.
    n[kNamePostScript] = QStringLiteral("TestFace");
    n[kNameCopyrightJa] = QStringLiteral("著作権");
    n[kNameCopyrightEn] = QStringLiteral("Copyright");
    n[kNameTrademarkJa] = QStringLiteral("商標");
    n[kNameTrademarkEn] = QStringLiteral("Trademark");
    n[kNameVersion] = QStringLiteral("Version 1.0");
    return n;
}

} // namespace namestrings
