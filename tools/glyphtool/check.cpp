// glyphtool check FONT REPORT
//
// The file check of File > ファイルのチェック on FONT, its report written to REPORT
// instead of the documents folder. The check's closing message is printed.

#include "glyphtool.h"

#include "document/kanveldoc.h"

int RunCheck(const QStringList& args)
{
    if (args.size() != 2)
        return VerbUsage("check FONT REPORT");
    const std::unique_ptr<CKanvelDoc> doc = OpenToolFont(args[0]);
    if (!doc)
        return 1;
    const CKanvelDoc::FileCheckOutcome outcome = doc->RunFileCheck(args[1]);
    return outcome == CKanvelDoc::FileCheckOutcome::passed || outcome == CKanvelDoc::FileCheckOutcome::failed ? 0 : 1;
}
