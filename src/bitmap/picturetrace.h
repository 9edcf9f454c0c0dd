#pragma once
// A picture from the clipboard traced as the image import traces a file.

#include "document/imagetrace.h"

#include <QByteArray>

#include <vector>

// A picture from the clipboard (PNG or BMP bytes, or any format the toolkit's
// checked reader knows), traced as the image import traces a file: transparent parts
// count as white, pixels darker than half intensity as black. Nothing is placed when
// the bytes are no picture the reader accepts (its size limits included) or the
// trace cannot run; false then.
bool TracePictureBytes(const QByteArray& bytes, const KvImageTraceOptions& options, const KvImageTraceTarget& target,
                       std::vector<CGlyphPoint>& points);
