// glyphtool related FONT CODE [--order sjis|unicode] [--only-created] [--save OUT.txt]
//
// The characters related to CODE (a Unicode code point in hexadecimal, "U+" allowed)
// as the related-character window shows them for FONT: one line per group, the code
// points in hexadecimal and then the characters. Unicode order unless told. --save
// writes the window's list file (UTF-16 with its byte-order mark, each character once;
// an empty list gives an empty file).

#include "glyphtool.h"

#include "document/kanveldoc.h"
#include "document/relatedchars.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"
#include "platform/surrogates.h"

#include <cstdio>

namespace {

constexpr const char* kRelatedUsage = "related FONT CODE [--order sjis|unicode] [--only-created] [--save OUT.txt]";

bool TakeValueOption(QStringList& args, const QString& name, QString& value, bool& wrong)
{
    const qsizetype at = args.indexOf(name);
    if (at < 0)
        return false;
    if (at + 1 >= args.size()) {
        wrong = true;
        return false;
    }
    value = args[at + 1];
    args.remove(at, 2);
    return true;
}

} // namespace

int RunRelated(const QStringList& arguments)
{
    QStringList args = arguments;
    bool wrong = false;
    int order = kRelatedOrderUnicode;
    QString value;
    if (TakeValueOption(args, QStringLiteral("--order"), value, wrong)) {
        if (value == QLatin1String("sjis"))
            order = kRelatedOrderShiftJIS;
        else if (value != QLatin1String("unicode"))
            wrong = true;
    }
    QString savePath;
    TakeValueOption(args, QStringLiteral("--save"), savePath, wrong);
    const bool onlyCreated = args.removeAll(QStringLiteral("--only-created")) > 0;
    if (wrong || args.size() != 2)
        return VerbUsage(kRelatedUsage);
    QString codeText = args[1];
    if (codeText.startsWith(QLatin1String("U+"), Qt::CaseInsensitive))
        codeText = codeText.mid(2);
    bool ok = false;
    const uint32_t code = codeText.toUInt(&ok, 16);
    if (!ok || code > 0x10FFFF)
        return VerbUsage(kRelatedUsage);

    const std::unique_ptr<CKanvelDoc> doc = OpenToolFont(args[0]);
    if (!doc)
        return 1;
    const std::vector<CDWordArray2> groups = BuildRelatedCharGroups(*doc, code, order, onlyCreated);
    for (const CDWordArray2& group : groups) {
        QString line;
        QString text;
        for (uint32_t cp : group) {
            line += QString::asprintf("%04X ", cp);
            text += CodePointsToUTF16(cp, 0);
        }
        line.chop(1);
        std::printf("%s\t%s\n", line.toUtf8().constData(), text.toUtf8().constData());
    }
    if (!savePath.isEmpty()) {
        try {
            SaveRelatedCharsFile(savePath, groups);
        } catch (const FileException& e) {
            ReportFileWriteError(e);   // the file and the cause, in the program's words
            return 1;
        }
    }
    return 0;
}
