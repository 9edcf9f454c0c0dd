#pragma once
// The IPA fonts the tests open where the machine has them installed (Debian's
// fonts-ipafont-gothic and fonts-ipaexfont-gothic); a test that needs one skips
// without it.

#include <QString>

namespace ipafonts {

inline const QString kIpaGothic = QStringLiteral("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf");
inline const QString kIpaexGothic = QStringLiteral("/usr/share/fonts/opentype/ipaexfont-gothic/ipaexg.ttf");

} // namespace ipafonts
