// glyphtool members FILE
//
// The full names of a TrueType collection's fonts, one a line in member order, as the
// collection-member dialog lists them. A collection with a member whose tables leave
// the file is refused with the dialog's message.

#include "glyphtool.h"

#include "document/kanveldoc.h"
#include "document/fontfileimage.h"

#include <QFile>

#include <cstdio>

int RunMembers(const QStringList& args)
{
    if (args.size() != 1)
        return VerbUsage("members FILE");
    QFile file(args[0]);
    if (!OpenToolFile(file))
        return 1;
    file.close();
    // Read as a font is opened: a file that is no font is held no further than its
    // first bytes (and refused by them), whatever its size.
    KvFontFileImage image;
    image.Open(args[0]);
    CKanvelDoc doc;
    const std::optional<QStringList> names = doc.ReadCollectionMemberList(image.Reader());
    if (!names) {
        std::fprintf(stderr, "%s\n", "ファイルが壊れている可能性があります。");
        return 1;
    }
    for (const QString& name : *names)
        std::printf("%s\n", qPrintable(name));
    return 0;
}
