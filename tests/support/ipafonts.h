#pragma once
// The IPA fonts the tests open where the machine has them installed (Debian's
// fonts-ipafont-gothic, fonts-ipaexfont-gothic and fonts-ipaexfont-mincho); a test that needs one skips
// without it.

#include <QString>

namespace ipafonts {

inline const QString kIpaGothic = QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");
inline const QString kIpaexGothic = QStringLiteral("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");
inline const QString kIpaexMincho = QStringLiteral("/usr/share/fonts/opentype/ipaexfont-mincho/ipaexm.ttf");

} // namespace ipafonts
