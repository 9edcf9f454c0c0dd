// glyphtool tablelist: the rows of the character table's list form for a code kind,
// as the list fills them and, with --sort, as a click on a column header sorts them.

#include "glyphtool.h"

#include "chartable/chartablelist.h"
#include "document/kanveldoc.h"

#include <cstdio>

namespace {

// Turns the command line into a code kind and an optional sort column, fills a list from the
// opened font and writes it to standard output as UTF-8, tabs between cells and one row a line.
// Options are taken out of the arguments first, so that exactly the font and the code kind remain.
// The code kind is set before the list is filled, and sorting follows filling.
constexpr const char* kTableListUsage = "tablelist [--member N] FONT sjis|jis|unicode [--sort COLUMN]";

// Ignores case and also takes the digits 1 to 3; 0 means no match, which the caller turns into the
// usage message.
int ParseTableCodeKind(const QString& text)
{
    const QString t = text.toLower();
    if (t == QLatin1String("sjis") || t == QLatin1String("1"))
        return kTableCodeShiftJIS;
    if (t == QLatin1String("jis") || t == QLatin1String("2"))
        return kTableCodeJIS;
    if (t == QLatin1String("unicode") || t == QLatin1String("3"))
        return kTableCodeUnicode;
    return 0;
}

} // namespace

int RunTableList(const QStringList& arguments)
{
    QStringList args = arguments;
    int member = 0;
    if (!TakeMemberOption(args, member))
        return VerbUsage(kTableListUsage);
    int sortColumn = -1;
    if (const qsizetype at = args.indexOf(QStringLiteral("--sort")); at >= 0) {
        bool ok = false;
        if (at + 1 < args.size())
            sortColumn = args[at + 1].toInt(&ok);
        // A --sort at the end of the line has no value, leaves ok false and is refused here,
        // before the font is opened.
        if (!ok || sortColumn < 0 || sortColumn > 6)
            return VerbUsage(kTableListUsage);
        args.remove(at, 2);
    }
    if (args.size() != 2)
        return VerbUsage(kTableListUsage);
    const int kind = ParseTableCodeKind(args[1]);
    if (kind == 0)
        return VerbUsage(kTableListUsage);
    const std::unique_ptr<CKanvelDoc> doc = OpenToolFont(args[0], member);
    if (!doc)
        return 1;
    KvCharTableList list(*doc);
    list.SetCodeKind(kind);
    list.Fill(KvCharListSource{});
    // The fixed limit of 6 may exceed this list's columns, so the index is checked again before
    // Sort gets it.
    if (sortColumn >= list.ColumnCount())
        return VerbUsage(kTableListUsage);
    if (sortColumn >= 0)
        list.Sort(sortColumn, true);
    const int columns = list.ColumnCount();
    QByteArray out;
    for (size_t row = 0; row < list.RowCount(); ++row) {
        for (int c = 0; c < columns; ++c) {
            if (c)
                out += '\t';
            out += list.CellText(row, c).toUtf8();
        }
        out += '\n';
        // Tested only after a whole row, so the buffer passes 1 MiB by at most one row; the write
        // after the loop sends the rest.
        if (out.size() > (1 << 20)) {
            std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
            out.clear();
        }
    }
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return 0;
}
