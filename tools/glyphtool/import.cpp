// glyphtool import FONT FILE OUT.csv

#include "glyphtool.h"

#include <cstdio>

int RunImport(const QStringList& args)
{
    (void)args;
    std::fprintf(stderr, "glyphtool import: not available in this build\n");
    return 1;
}
