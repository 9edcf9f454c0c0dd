// glyphtool copy [OPTIONS] SOURCE DEST
//
// The batch copy as the "一括コピー" dialog runs it, its fields given as options:
//   --kind sjis|jis|unicode   code kind (default unicode)
//   --range FIRST-LAST        hexadecimal source codes (default: all codes)
//   --to START                hexadecimal destination start (default: the same codes)
//   --list FILE               a code-pair list (.csv) or a character list (.txt)
//   --em N                    units per em of a new DEST: 256, 512, 1024 (the default),
//                             2048 or 4096, the ems the dialog offers (a new font is made
//                             from the program's template of that em)
//   --width prop|mono|source  width kind of a new DEST (default source)
//   --ascent A --descent D    metrics of a new DEST (default: the source's, scaled); as in
//                             the dialog, A within N / 2 .. N and D within 0 .. N / 2
//   --eudc                    a new DEST is an end-user-defined-character file
//   --bitmaps                 copy the embedded bitmaps too
//   --filter LIBRARY          run every copied outline through a filter plug-in
//   --member N                the member of a source collection (default 0)
// Prints the number of glyphs and characters copied. DEST is written aside and
// renamed: it keeps its old content (or is not created) when the copy fails.

#include "glyphtool.h"

#include "document/batchcopy.h"
#include "document/newfont.h"
#include "platform/host.h"
#include "shell/batchcopylist.h"
#include "shell/filecopydlg.h"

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

// The dialog's choice of an em: its index in the dialog's list; -1 for an em the
// list does not hold.
int EmChoiceOf(uint32_t em)
{
    for (int32_t choice = 0; NewFontUnitsPerEm(choice) != 0; ++choice) {
        if (NewFontUnitsPerEm(choice) == em)
            return choice;
    }
    return -1;
}

// The destination as the copy names it: a gaiji file's ".ttf" becomes ".tte", and a
// name without an extension gets ".ttf".
QString DestinationAsCopied(QString dest, bool eudc)
{
    if (eudc && dest.endsWith(QStringLiteral(".ttf"), Qt::CaseInsensitive))
        dest = dest.left(dest.size() - 4) + QStringLiteral(".tte");
    return QFileInfo(dest).fileName().contains(QLatin1Char('.')) ? dest : dest + QStringLiteral(".ttf");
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
    int emChoice = EmChoiceOf(s.unitsPerEm);
    if (TakeValue(args, QStringLiteral("--em"), value)) {
        // A new font is the program's template of the em, as the dialog makes it: there
        // are templates (and gaiji templates) of these five ems only.
        bool ok = false;
        const uint32_t em = value.toUInt(&ok);
        emChoice = ok ? EmChoiceOf(em) : -1;
        if (emChoice < 0) {
            std::fprintf(stderr,
                         "glyphtool copy: --em %s: a new font's em is 256, 512, 1024, 2048 or 4096, "
                         "the ems of the program's font templates\n",
                         qPrintable(value));
            return VerbUsage(usage);
        }
        s.unitsPerEm = uint16_t(em);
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
    bool ok = true;
    const bool ascent = TakeValue(args, QStringLiteral("--ascent"), value);
    if (ascent)
        s.ascent = value.toInt(&ok);
    bool descentOk = true;
    const bool descent = TakeValue(args, QStringLiteral("--descent"), value);
    if (descent)
        s.descent = value.toInt(&descentOk);
    if (ascent != descent || !ok || !descentOk)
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
    // The metrics of a new font are checked as the dialog checks them (its boxes are
    // enabled only for a new destination), with its messages.
    if (ascent && !QFileInfo::exists(DestinationAsCopied(s.destinationPath, s.eudcFile))) {
        KvFileCopyFields fields;
        fields.sourcePath = s.sourcePath;
        fields.destinationPath = s.destinationPath;
        fields.emChoice = emChoice;
        fields.ascent = s.ascent;
        fields.descent = s.descent;
        fields.ascentEnabled = fields.descentEnabled = true;
        const KvFileCopyRefusal refusal = ValidateFileCopyInput(fields);
        if (!refusal.message.isEmpty()) {
            host.MessageBox(refusal.message, KvHost::Buttons::Ok, KvHost::Icon::Warning, QString());
            return 1;
        }
    }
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
