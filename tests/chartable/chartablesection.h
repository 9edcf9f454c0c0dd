#pragma once
// The section of the settings store the character table keeps its values in, spelt
// out here so that the tests check the name the settings are stored under.

#include <QString>

namespace chartabletest {

inline const QString kSection = QStringLiteral("CharTableWnd");

} // namespace chartabletest
