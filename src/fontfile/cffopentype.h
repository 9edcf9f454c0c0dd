#pragma once
// Whether a font file holds PostScript (CFF) outlines, told by its signature alone.

#include <QString>

// TRUE when the font (the first font of a collection) has PostScript outlines: its
// sfnt version is "OTTO". A collection is recognised by the extension ".ttc" (any
// letter case) and the signature "ttcf"; its first member's offset table is read.
// FALSE for a file that cannot be opened or is too short.
bool IsCFFOpenTypeFile(const QString& path);
