// glyphtool copy [OPTIONS] SOURCE DEST
//
// The batch copy as the "一括コピー" dialog runs it, its fields given as options:
//   --kind sjis|jis|unicode   code kind (default unicode)
//   --range FIRST-LAST        hexadecimal source codes (default: all codes)
//   --to START                hexadecimal destination start (default: the same codes)
//   --list FILE               a code-pair list (.csv) or a character list (.txt)
//   --em N                    units per em of a new DEST (256 .. 4096, default 1024)
//   --width prop|mono|source  width kind of a new DEST (default source)
//   --ascent A --descent D    metrics of a new DEST (default: the source's, scaled)
//   --eudc                    a new DEST is an end-user-defined-character file
//   --bitmaps                 copy the embedded bitmaps too
//   --filter LIBRARY          run every copied outline through a filter plug-in
//   --member N                the member of a source collection (default 0)
// Prints the number of glyphs and characters copied. DEST is written aside and
// renamed: it keeps its old content (or is not created) when the copy fails.

#include "glyphtool.h"

#include "document/batchcopy.h"
#include "platform/host.h"
#include "shell/batchcopylist.h"

#include "document/templatefonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

// Answers every question with OK, the collection dialog with the member asked for,
// and prints the messages.
class CopyToolHost final : public KvHost {
public:
    explicit CopyToolHost(int member) : m_member(member) {}
    int ChooseCollectionMember(const QStringList&) override { return m_member; }
    int MessageBox(const QString& text, Buttons buttons, Icon, const QString&) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
        return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? IdYes : IdOk;
    }

private:
    int m_member;
};

bool TakeValue(QStringList& args, const QString& name, QString& value)
{
    const qsizetype at = args.indexOf(name);
    if (at < 0)
        return false;
    value = at + 1 < args.size() ? args[at + 1] : QString();
    args.remove(at, std::min<qsizetype>(2, args.size() - at));
    return true;
}

bool TakeFlag(QStringList& args, const QString& name)
{
    return args.removeAll(name) > 0;
}

bool Hex(const QString& text, uint32_t& value)
{
    bool ok = false;
    value = text.toUInt(&ok, 16);
    return ok && !text.isEmpty();
}

} // namespace

int RunCopy(const QStringList& arguments)
{
    const char* usage = "copy [--kind K] [--range A-B] [--to C] [--list FILE] [--em N] [--width W] "
                        "[--ascent A --descent D] [--eudc] [--bitmaps] [--filter LIB] [--member N] SOURCE DEST";
    QStringList args = arguments;
    int member = 0;
    if (!TakeMemberOption(args, member))
        return VerbUsage(usage);
    KvBatchCopySettings s;
    QString value;
    if (TakeValue(args, QStringLiteral("--kind"), value)) {
        if (value == QLatin1String("sjis"))
            s.codeType = kCodeTypeShiftJIS;
        else if (value == QLatin1String("jis"))
            s.codeType = kCodeTypeJIS;
        else if (value == QLatin1String("unicode"))
            s.codeType = kCodeTypeUnicode;
        else
            return VerbUsage(usage);
    }
    if (TakeValue(args, QStringLiteral("--range"), value)) {
        const QStringList ends = value.split(QLatin1Char('-'));
        if (ends.size() != 2 || !Hex(ends[0], s.rangeStart) || !Hex(ends[1], s.rangeEnd))
            return VerbUsage(usage);
        s.allCodes = false;
    }
    if (TakeValue(args, QStringLiteral("--to"), value)) {
        if (!Hex(value, s.destinationStart) || s.allCodes)
            return VerbUsage(usage);
        s.sameCodes = false;
    }
    QString listPath;
    if (TakeValue(args, QStringLiteral("--list"), listPath))
        s.useList = true;
    if (TakeValue(args, QStringLiteral("--em"), value)) {
        bool ok = false;
        s.unitsPerEm = uint16_t(value.toUInt(&ok));
        if (!ok)
            return VerbUsage(usage);
    }
    if (TakeValue(args, QStringLiteral("--width"), value)) {
        if (value == QLatin1String("prop"))
            s.widthKind = KvCopyWidthKind::Proportional;
        else if (value == QLatin1String("mono"))
            s.widthKind = KvCopyWidthKind::Monospaced;
        else if (value == QLatin1String("source"))
            s.widthKind = KvCopyWidthKind::AsSource;
        else
            return VerbUsage(usage);
    }
    const bool ascent = TakeValue(args, QStringLiteral("--ascent"), value);
    if (ascent)
        s.ascent = value.toInt();
    const bool descent = TakeValue(args, QStringLiteral("--descent"), value);
    if (descent)
        s.descent = value.toInt();
    if (ascent != descent)
        return VerbUsage(usage);
    s.sameMetrics = !ascent;
    s.eudcFile = TakeFlag(args, QStringLiteral("--eudc"));
    s.copyBitmaps = TakeFlag(args, QStringLiteral("--bitmaps"));
    if (TakeValue(args, QStringLiteral("--filter"), value))
        s.filterPath = QFileInfo(value).absoluteFilePath();
    if (args.size() != 2)
        return VerbUsage(usage);
    s.sourcePath = args[0];
    s.destinationPath = args[1];

    FindToolTemplates();
    CopyToolHost host(member);
    KvHost* previous = SetCurrentHost(&host);
    if (s.useList && !ReadBatchCopyList(listPath, s.codeType, s.rows)) {
        SetCurrentHost(previous);
        return 1;
    }
    KvBatchCopyUi ui;
    const KvBatchCopyOutcome outcome = RunBatchCopy(s, ui);
    SetCurrentHost(previous);
    if (outcome != KvBatchCopyOutcome::Written)
        return 1;
    std::printf("%d glyphs of %d characters copied\n", LastBatchCopyStats().copied,
                LastBatchCopyStats().characters);
    return 0;
}
