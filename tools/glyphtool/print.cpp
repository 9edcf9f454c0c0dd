// glyphtool print [OPTIONS] FONT OUT.pdf
//
// Prints FONT's glyph sheets on A4 pages into a PDF file, as File > 印刷 does with
// the same settings. One option per print setting (the defaults are the dialog's):
//   --type list|multi|single     layout (文字一覧, several outlines per page, one per page)
//   --size small|large           character-list cell size
//   --fill 0|1                   pack the list (codes without glyphs take no cell)
//   --order sjis|jis|unicode     code order
//   --chars all|range|vertical   which characters
//   --start HEX --end HEX        the code range (with --chars range)
//   --pages FIRST-LAST           a page range (FIRST or LAST may be empty)
//   --margins L,R,T,B            millimetres from the paper's edges
//   --font-name 0|1              face name on top
//   --page-number 0|1            page number below
//   --eudc                       the font is edited as gaiji (end-user-defined characters)
//   --member N                   the font of a collection
// Exit status: 0 printed, 1 refused (the dialog's message, margins that leave no room
// on the paper, or no page to print, with the program's messages), 2 a wrong command line.

#include "glyphtool.h"

#include "document/kanveldoc.h"
#include "editview/docprintfont.h"
#include "editview/printpainter.h"
#include "framework/windowsfaces.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"

#include <QPageLayout>
#include <QPageSize>

#include <cstdio>

namespace {

constexpr const char* kPrintUsage =
    "print [--type list|multi|single] [--size small|large] [--fill 0|1] [--order sjis|jis|unicode] "
    "[--chars all|range|vertical] [--start HEX] [--end HEX] [--pages FIRST-LAST] [--margins L,R,T,B] "
    "[--font-name 0|1] [--page-number 0|1] [--eudc] [--member N] FONT OUT.pdf";

bool Choice(const QString& value, std::initializer_list<const char*> names, int32_t& out)
{
    int i = 0;
    for (const char* name : names) {
        if (value == QLatin1String(name)) {
            out = i;
            return true;
        }
        ++i;
    }
    return false;
}

bool Flag(const QString& value, int32_t& out)
{
    return Choice(value, {"0", "1"}, out);
}

// Takes the options out of args into settings; false on a wrong option.
bool TakePrintOptions(QStringList& args, KvPrintSettings& s, bool& eudc)
{
    QStringList rest;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--eudc")) {
            eudc = true;
            continue;
        }
        if (!a.startsWith(QLatin1String("--"))) {
            rest << a;
            continue;
        }
        if (i + 1 >= args.size())
            return false;
        const QString v = args[++i];
        bool ok = true;
        if (a == QLatin1String("--type"))
            ok = Choice(v, {"list", "multi", "single"}, s.nPrintType);
        else if (a == QLatin1String("--size"))
            ok = Choice(v, {"small", "large"}, s.nPrintSize);
        else if (a == QLatin1String("--fill"))
            ok = Flag(v, s.bPrintFill);
        else if (a == QLatin1String("--order"))
            ok = Choice(v, {"sjis", "jis", "unicode"}, s.nCodeKind);
        else if (a == QLatin1String("--chars"))
            ok = Choice(v, {"all", "range", "vertical"}, s.nPrintCharKind);
        else if (a == QLatin1String("--start"))
            s.strStaCode = v;
        else if (a == QLatin1String("--end"))
            s.strEndCode = v;
        else if (a == QLatin1String("--pages")) {
            const QStringList parts = v.split(QLatin1Char('-'));
            ok = parts.size() == 2;
            if (ok) {
                s.nPrintPageKind = 1;
                s.strStaPage = parts[0];
                s.strEndPage = parts[1];
            }
        } else if (a == QLatin1String("--margins")) {
            const QStringList parts = v.split(QLatin1Char(','));
            ok = parts.size() == 4;
            int32_t* margins[] = {&s.nMarginLeft, &s.nMarginRight, &s.nMarginTop, &s.nMarginBottom};
            for (qsizetype k = 0; ok && k < 4; ++k) {
                *margins[k] = parts[k].toInt(&ok);
                ok = ok && *margins[k] >= 0 && *margins[k] <= kPrintMarginMaxMm;
            }
        } else if (a == QLatin1String("--font-name"))
            ok = Flag(v, s.bPrintFontName);
        else if (a == QLatin1String("--page-number"))
            ok = Flag(v, s.bPrintPageNumber);
        else if (a == QLatin1String("--member"))
            rest << a << v;
        else
            ok = false;
        if (!ok)
            return false;
    }
    args = rest;
    return true;
}

} // namespace

int RunPrint(const QStringList& arguments)
{
    QStringList args = arguments;
    KvPrintSettings settings;
    bool eudc = false;
    int member = 0;
    if (!TakePrintOptions(args, settings, eudc) || !TakeMemberOption(args, member) || args.size() != 2)
        return VerbUsage(kPrintUsage);
    const std::unique_ptr<CKanvelDoc> doc = OpenToolFont(args[0], member);
    if (!doc)
        return 1;
    settings.bNotJapanese = doc->m_nFontKind != 0;
    if (settings.bNotJapanese && settings.nPrintCharKind == kPrintCharsVertical)
        settings.nPrintCharKind = kPrintCharsAll;   // as the dialog starts for such a font
    if (const std::optional<KvPrintRangeRefusal> refusal = ValidatePrintRanges(settings, eudc)) {
        std::fprintf(stderr, "%s\n", qPrintable(refusal->message));
        return 1;
    }
    SubstituteWindowsFaces();
    try {
        KvDocPrintFont font(*doc, eudc);
        // A PDF page has no unprintable border: the printable area is the paper.
        const QPageLayout page(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
        const KvPrinterMetrics metrics = PrinterMetricsOf(page);
        if (const std::optional<KvPrintRangeRefusal> refusal = ValidatePrintMargins(settings, metrics)) {
            std::fprintf(stderr, "%s\n", qPrintable(refusal->message));
            return 1;
        }
        const KvPrintPageFrame frame = ComputePrintPageFrame(settings, metrics);
        const KvPrintLayout layout = BuildPrintLayout(settings, font, frame);
        if (const std::optional<KvPrintRangeRefusal> refusal = RefuseEmptyPrintJob(settings, layout.PageCount())) {
            std::fprintf(stderr, "%s\n", qPrintable(refusal->message));
            return 1;
        }
        const KvPrintPageSpan span = PrintPageSpan(settings, layout.PageCount());
        KvPrintPainter painter(settings, font, layout, frame);
        const KvPdfSheetSetup setup{page, 1200, doc->FaceName(), QStringLiteral("Kanvel")};
        if (!PrintLayoutToPdfFile(args[1], setup, painter, span)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(args[1]));
            return 1;
        }
        std::printf("%d\n", span.last - span.first + 1);
    } catch (const KvPdfFileError& e) {
        ReportFileWriteError(e.error);
        return 1;
    } catch (const FileException& e) {
        ReportFileOpenError(e);
        return 1;
    } catch (const KvException& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
