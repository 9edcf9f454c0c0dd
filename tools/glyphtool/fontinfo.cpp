// glyphtool fontinfo FONT OUT.ttf [--member N] [--name ID:LANG=TEXT]... [--ascent N] [--descent N]
//
// Changes the font's names and metrics as the font information sheet's OK does, then
// saves the font to OUT as Save As does. LANG is "ja" or "en" (ignored for the name
// IDs the program keeps once: 2, 5 and 6). A name given here counts as confirmed in
// the name table dialog; the ascent and descent as typed on the metrics page, so the
// Windows ascent and descent follow them. The names given are checked by the name
// table dialog's rules and the metrics by the page's ranges; a refusal prints the
// message and writes nothing.

#include "glyphtool.h"

#include "document/fontinfo.h"
#include "document/kanveldoc.h"

#include <algorithm>
#include <cstdio>

namespace {

// The name string of a name ID in a language; -1 when the program keeps no such string.
int NameIndexOf(int nameID, bool japanese)
{
    switch (nameID) {
    case 0: return japanese ? kNameCopyrightJa : kNameCopyrightEn;
    case 1: return japanese ? kNameFamilyJa : kNameFamilyEn;
    case 2: return kNameSubfamily;
    case 3: return japanese ? kNameUniqueIdJa : kNameUniqueIdEn;
    case 4: return japanese ? kNameFullNameJa : kNameFullNameEn;
    case 5: return kNameVersion;
    case 6: return kNamePostScript;
    case 7: return japanese ? kNameTrademarkJa : kNameTrademarkEn;
    case 8: return japanese ? kNameManufacturerJa : kNameManufacturerEn;
    case 9: return japanese ? kNameDesignerJa : kNameDesignerEn;
    case 16: return japanese ? kNameTypoFamilyJa : kNameTypoFamilyEn;
    case 17: return japanese ? kNameTypoSubfamilyJa : kNameTypoSubfamilyEn;
    default: return -1;
    }
}

// An optional number option: set only when given.
bool TakeNumber(QStringList& args, const char* option, std::optional<int>& value)
{
    int number = 0;
    const bool given = args.contains(QString::fromLatin1(option));
    if (!TakeIntOption(args, QString::fromLatin1(option), number))
        return false;
    if (given)
        value = number;
    return true;
}

} // namespace

int RunFontInfo(const QStringList& arguments)
{
    const char* usage = "fontinfo FONT OUT.ttf [--member N] [--name ID:LANG=TEXT]... [--ascent N] [--descent N]";
    QStringList args = arguments;
    int member = 0;
    std::optional<int> ascent;
    std::optional<int> descent;
    if (!TakeMemberOption(args, member) || !TakeNumber(args, "--ascent", ascent) || !TakeNumber(args, "--descent", descent))
        return VerbUsage(usage);
    std::vector<std::pair<int, QString>> names;
    for (qsizetype at = args.indexOf(QStringLiteral("--name")); at >= 0; at = args.indexOf(QStringLiteral("--name"))) {
        if (at + 1 >= args.size())
            return VerbUsage(usage);
        const QString spec = args[at + 1];
        args.remove(at, 2);
        const qsizetype colon = spec.indexOf(QLatin1Char(':'));
        const qsizetype equals = spec.indexOf(QLatin1Char('='));
        bool ok = false;
        const int id = spec.left(colon).toInt(&ok);
        const QString lang = spec.mid(colon + 1, equals - colon - 1);
        if (colon < 0 || equals < colon || !ok || (lang != QLatin1String("ja") && lang != QLatin1String("en")))
            return VerbUsage(usage);
        const int index = NameIndexOf(id, lang == QLatin1String("ja"));
        if (index < 0)
            return VerbUsage(usage);
        names.emplace_back(index, spec.mid(equals + 1));
    }
    if (args.size() != 2)
        return VerbUsage(usage);

    const std::unique_ptr<CKanvelDoc> doc = OpenToolFont(args[0], member);
    if (!doc)
        return 1;
    KvFontInfoValues values = LoadFontInfoValues(*doc);
    for (const auto& [index, text] : names)
        values.names[size_t(index)] = text;
    values.committedFullNameJa = values.names[kNameFullNameJa];
    values.committedFullNameEn = values.names[kNameFullNameEn];
    const KvFontInfoFlags flags = FontInfoFlagsOf(*doc, false);
    // Only the names given are checked: the font's own names stand as they are.
    const auto given = [&](int controlId) {
        for (const KvNameTableControl& c : NameTableControls()) {
            if (c.controlId == controlId)
                return std::any_of(names.begin(), names.end(), [&](const auto& n) { return n.first == c.nameIndex; });
        }
        return false;
    };
    if (const auto failure = CheckNameTable(values.names, flags, given)) {
        std::fprintf(stderr, "%s\n", qPrintable(failure->message));
        return 1;
    }
    const int em = doc->m_head.unitsPerEm;
    const auto inRange = [](int v, KvIntRange r) { return v >= r.lower && v <= r.upper; };
    if (ascent) {
        if (!inRange(*ascent, AscentRange(em))) {
            std::fprintf(stderr, "%d から %d までの整数を入力してください。\n", AscentRange(em).lower, AscentRange(em).upper);
            return 1;
        }
        values.ascent = *ascent;
    }
    if (descent) {
        if (!inRange(*descent, DescentRange(em))) {
            std::fprintf(stderr, "%d から %d までの整数を入力してください。\n", DescentRange(em).lower,
                         DescentRange(em).upper);
            return 1;
        }
        values.descent = *descent;
    }
    ApplyFontInfo(*doc, values, false);
    return doc->DoSave(args[1], true) ? 0 : 1;
}
