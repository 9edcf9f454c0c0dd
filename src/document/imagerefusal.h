#pragma once
// The cause named when a picture is refused for its size rather than for damage:
// more pixels than kMaxImagePixels, or a buffer beyond a reader's limit.

#include "geometry/contourtrace.h"

#include <QString>

inline QString ImageTooLargeCause()
{
    return QStringLiteral("画像が大きすぎます（%1画素まで）。").arg(qulonglong(kMaxImagePixels));
}
