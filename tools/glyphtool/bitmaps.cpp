// glyphtool bitmaps [--member N] FONT OUTDIR

#include "glyphtool.h"

#include <cstdio>

int RunBitmaps(const QStringList& args)
{
    (void)args;
    std::fprintf(stderr, "glyphtool bitmaps: not available in this build\n");
    return 1;
}
