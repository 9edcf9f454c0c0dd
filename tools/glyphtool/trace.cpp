// glyphtool trace FONT IMAGE OUT.csv

#include "glyphtool.h"

#include <cstdio>

int RunTrace(const QStringList& args)
{
    (void)args;
    std::fprintf(stderr, "glyphtool trace: not available in this build\n");
    return 1;
}
