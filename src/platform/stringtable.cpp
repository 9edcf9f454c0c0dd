#include "platform/stringtable.h"

#include <QFile>
#include <QHash>


// The table is compiled into this static library; naming its initialiser makes the
// linker keep it even when nothing else refers to the resource object.
static void InitStringResource()
{
    Q_INIT_RESOURCE(res);
}

namespace {

const QString kStringTablePath = QStringLiteral(":/kanvel/strings.tsv");

// Undoes the escapes of the table's text column: \n a line break, \t a tab, \\ a
// backslash. Any other backslash is kept as it stands, so a stray one in the table
// shows up in the text instead of silently eating a character.
QString Unescape(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\\' || i + 1 == text.size()) {
            out.append(c);
            continue;
        }
        const QChar next = text[i + 1];
        if (next == u'n') {
            out.append(u'\n');
            ++i;
        } else if (next == u't') {
            out.append(u'\t');
            ++i;
        } else if (next == u'\\') {
            out.append(u'\\');
            ++i;
        } else {
            out.append(c);
        }
    }
    return out;
}

QHash<int, QString> ParseTable()
{
    InitStringResource();
    QHash<int, QString> table;
    QFile file(kStringTablePath);
    if (!file.open(QIODevice::ReadOnly))
        return table;   // a build without the table: every lookup answers empty
    const QString all = QString::fromUtf8(file.readAll());
    for (QStringView line : QStringView(all).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype tab = line.indexOf(u'\t');
        if (tab <= 0)
            continue;   // no id column: not an entry
        bool ok = false;
        const int id = line.left(tab).trimmed().toInt(&ok);
        if (!ok)
            continue;
        table.insert(id, Unescape(line.mid(tab + 1)));
    }
    return table;
}

// Parsed on first use; the table is only read from the UI thread.
const QHash<int, QString>& Table()
{
    static const QHash<int, QString> table = ParseTable();
    return table;
}

} // namespace

QString KvLoadString(int id)
{
    return Table().value(id);
}

QString KvFormatText(const QString& format, const QString& arg1, const QString& arg2)
{
    QString out;
    out.reserve(format.size() + arg1.size() + arg2.size());
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'%' && i + 1 < format.size()) {
            const QChar n = format[i + 1];
            if (n == u'1') {
                out.append(arg1);
                ++i;
                continue;
            }
            if (n == u'2') {
                out.append(arg2);
                ++i;
                continue;
            }
        }
        out.append(c);
    }
    return out;
}

QString KvFormatString(int id, const QString& arg1, const QString& arg2)
{
    return KvFormatText(KvLoadString(id), arg1, arg2);
}
