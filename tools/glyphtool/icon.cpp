// glyphtool icon NAME OUTDIR
//
// The program's icon, drawn by the code that draws its window icon, as PNG files of
// the desktop's icon theme layout: OUTDIR/<size>x<size>/apps/NAME.png for each size
// the program draws. The build makes the installed icons with it. Each file is
// written aside and renamed; all are flushed to the disk together at the end.

#include "glyphtool.h"

#include "platform/safesavefile.h"
#include "shell/programicon.h"

#include <QBuffer>
#include <QDir>

#include <cstdio>

int RunIcon(const QStringList& args)
{
    if (args.size() != 2 || args[0].isEmpty() || args[0].contains(u'/'))
        return VerbUsage("icon NAME OUTDIR");
    SafeSaveBatch batch;
    for (const int size : kProgramIconSizes) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!DrawProgramIcon(size).save(&buffer, "PNG")) {
            std::fprintf(stderr, "the icon of %d pixels could not be encoded\n", size);
            return 1;
        }
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args[1]).arg(size);
        if (!QDir().mkpath(folder)) {
            std::fprintf(stderr, "%s: cannot make the folder\n", qPrintable(folder));
            return 1;
        }
        if (!WriteToolFile(folder + u'/' + args[0] + QStringLiteral(".png"), png, batch))
            return 1;
    }
    return FinishToolFiles(batch) ? 0 : 1;
}
