// glyphtool eudclink --list
// glyphtool eudclink FACE FILE
// glyphtool eudclink --unlink FACE
//
// The gaiji links as the program keeps them. --list prints one link a line: the
// typeface ("SystemDefaultEUDCFont" for all typefaces), the file, and the family the
// file goes by for other programs (tab-separated). FACE FILE links the file to the
// typeface as the link dialog does (a missing file is made from the gaiji template
// of the configured em); --unlink removes the typeface's link. A refused link prints
// its code (1 not a full path, 2 not TrueType, 3 not created, 4 the default file
// missing, 5 not stored) and exits with 1; a path that names no regular file (a
// folder, a named pipe, a socket, a device, a link to nothing) is refused at once with
// code 2 and what it names.

#include "glyphtool.h"

#include "document/eudclinkfile.h"
#include "document/templatefonts.h"
#include "platform/eudclinks.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>
#include <vector>

namespace {

const char* LinkRefusal(KvEudcLinkResult result)
{
    switch (result) {
    case KvEudcLinkResult::Linked: return "linked";
    case KvEudcLinkResult::MalformedPath: return "not a full path";
    case KvEudcLinkResult::NotTrueType: return "無効なファイルです。";
    case KvEudcLinkResult::CannotCreate: return "the file could not be made from the gaiji template";
    case KvEudcLinkResult::NoDefaultFile: return "the default gaiji file does not exist";
    case KvEudcLinkResult::WriteFailed: return "the link was not stored";
    }
    return "?";
}

int LinkOrUnlink(const QString& face, const QString& file)
{
    // Through the services the program installs, so that the change reaches the
    // font configuration as it does from the program.
    KvSystemFontResources resources;
    KvFontResources* previous = SetFontResources(&resources);
    FindToolTemplates();
    KvFileType found = KvFileType::missing;
    const KvEudcLinkResult result = LinkEudcFile(face, file, &found);
    SetFontResources(previous);
    if (result == KvEudcLinkResult::Linked)
        return 0;
    if (result == KvEudcLinkResult::NotTrueType && found != KvFileType::regularFile) {
        std::fprintf(stderr, "eudclink: %d %s (%s is %s, not a file)\n", int(result), LinkRefusal(result),
                     qPrintable(file), FileTypeWords(found));
    } else {
        std::fprintf(stderr, "eudclink: %d %s\n", int(result), LinkRefusal(result));
    }
    return 1;
}

} // namespace

int RunEudcLink(const QStringList& args)
{
    const char* usage = "eudclink --list | FACE FILE | --unlink FACE";
    if (args.size() == 1 && args[0] == QLatin1String("--list")) {
        KvSystemFontResources resources;
        KvFontResources* previous = SetFontResources(&resources);
        const std::vector<KvEudcLink> links = CurrentFontResources().EudcLinks();
        SetFontResources(previous);
        for (const KvEudcLink& link : links) {
            std::printf("%s\t%s\t%s\n", qPrintable(link.m_strTypeface), qPrintable(link.m_strFilePath),
                        qPrintable(link.m_strFilePath.isEmpty() ? QString() : EudcFamilyForFile(link.m_strFilePath)));
        }
        return 0;
    }
    if (args.size() == 2 && args[0] == QLatin1String("--unlink"))
        return args[1].isEmpty() ? VerbUsage(usage) : LinkOrUnlink(args[1], QString());
    if (args.size() == 2 && !args[0].startsWith(QLatin1String("--")) && !args[0].isEmpty() && !args[1].isEmpty())
        return LinkOrUnlink(args[0], args[1]);
    return VerbUsage(usage);
}
