#pragma once
// The gaiji links of typefaces: kept in the settings store (section "EUDC/932", one
// value per face naming its gaiji file), and made real on the desktop by one
// fontconfig file of the program's in the user's configuration, which appends each
// linked gaiji font to its typeface's fallback list.

#include <QString>

#include <utility>
#include <vector>

// face, file
using KvEudcLink = std::pair<QString, QString>;

std::vector<KvEudcLink> ReadEudcLinks();
// The gaiji file linked to a face; empty when none.
QString EudcLinkOf(const QString& face);

// Links a gaiji file to a face (an empty file removes the link): 0 linked, 1 not a
// full path, 2 an existing file that is no TrueType font, 3 a new file could not be
// made from the gaiji template. The desktop's configuration follows.
int LinkEudcFile(const QString& face, const QString& file);

// The program's fontconfig file of the links.
QString EudcFontconfigPath();
