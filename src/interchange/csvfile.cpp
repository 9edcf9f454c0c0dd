/*
 * Turns the bytes of a code-pair file into parallel lists of source and destination codes.
 * ReadCodePairFile loads the bytes and hands them to ParseCodePairs, which has ReadRecords decode
 * them and cut them into lines. SplitLine cuts a line into fields and reports a quoted field left
 * open, so that ReadRecords can join the next line to it. ParseCodePairs then tests the first
 * field for a header and scans the rows as hexadecimal. No state is kept between calls; results go
 * into the caller's containers, which are emptied first.
 */
#include "interchange/csvfile.h"

#include "platform/bytefile.h"
#include "platform/codepage932.h"
#include "platform/exceptions.h"
#include "platform/fileerrors.h"

#include <algorithm>

namespace {

constexpr QChar kQuote = QLatin1Char('"');
constexpr QChar kComma = QLatin1Char(',');

// sscanf "%x": blanks, an optional sign, an optional 0x, hex digits. False when no
// digit stands there.
bool ScanHex(const QString& text, qsizetype& pos, uint32_t& value)
{
    // pos and value are written only on success, so the caller's defaults survive a failed scan;
    // after a good one pos stands just behind the last digit, ready for a second scan.
    qsizetype i = pos;
    while (i < text.size() && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-')))
        negative = text[i++] == QLatin1Char('-');
    auto isHex = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
    };
    // The prefix is skipped only when a hex digit follows it; in "0xg" the 0 is read as the number
    // and the scan stops at the x.
    if (i + 2 < text.size() && text[i] == QLatin1Char('0') &&
        (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X')) && isHex(text[i + 2]))
        i += 2;
    uint64_t v = 0;
    bool digits = false;
    while (i < text.size()) {
        const char16_t c = text[i].unicode();
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            break;
        // Too many digits saturate instead of wrapping: "123456789" gives FFFFFFFF. The product
        // cannot overflow 64 bits, since v is at most FFFFFFFF before it.
        v = std::min<uint64_t>(v * 16 + uint64_t(d), 0xFFFFFFFFull);
        digits = true;
        ++i;
    }
    if (!digits)
        return false;
    // A minus sign wraps modulo 2^32, so "-1" gives FFFFFFFF.
    value = negative ? uint32_t(0u - uint32_t(v)) : uint32_t(v);
    pos = i;
    return true;
}

// A code with an optional selector ("%x %x" when the field holds a space).
void ReadCode(const QString& field, uint32_t& code, uint32_t& selector)
{
    code = 0;
    selector = 0;
    qsizetype pos = 0;
    if (!ScanHex(field, pos, code))
        return;
    // The second scan goes on where the first stopped: "8A9F 2" gives code 8A9F and selector 2.
    // With no digit there the selector stays 0.
    if (field.contains(QLatin1Char(' ')))
        ScanHex(field, pos, selector);
}

} // namespace

QString CCSVFile::DecodeText(const QByteArray& bytes)
{
    if (std::optional<QString> marked = DecodeMarkedText(bytes))
        return *std::move(marked);
    return Cp932ToUnicodeLossy(bytes);
}

// Each turn of the loop takes one field and the comma after it: a,"b""c", gives a, then b"c, then
// an empty field. When the result is false the last field is the open one, which ReadRecords
// relies on.
bool CCSVFile::SplitLine(const QString& line, bool continuing, QStringList& fields)
{
    fields.clear();
    if (line.isEmpty())
        return true;   // an empty line ends a record, also one with an open quoted field
    qsizetype i = 0;
    bool firstField = true;
    while (true) {
        QString field;
        // A continued line starts inside the quotes, so its first field has no opening quote to
        // skip.
        const bool quoted = (firstField && continuing) || (i < line.size() && line[i] == kQuote);
        if (quoted) {
            if (!(firstField && continuing))
                ++i;   // the opening quote
            bool closed = false;
            while (i < line.size()) {
                if (line[i] == kQuote) {
                    if (i + 1 < line.size() && line[i + 1] == kQuote) {
                        field += kQuote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                field += line[i++];
            }
            if (!closed) {
                fields.append(field);
                return false;
            }
            // Text between the closing quote and the next comma stays in the field: "ab"c gives
            // abc.
            while (i < line.size() && line[i] != kComma)
                field += line[i++];
        } else {
            while (i < line.size() && line[i] != kComma)
                field += line[i++];
        }
        fields.append(field);
        firstField = false;
        if (i >= line.size())
            return true;
        ++i;   // the comma; a line ending in one has an empty last field
        if (i >= line.size()) {
            fields.append(QString());
            return true;
        }
    }
}

void CCSVFile::ReadRecords(const QByteArray& bytes, CCSVRecords& records)
{
    records.clear();
    const QString text = DecodeText(bytes);
    QStringList open;
    bool continuing = false;
    qsizetype start = 0;
    while (start < text.size()) {
        // Lines are cut at LF alone, before quotes are looked at; a CR in the middle of a line
        // stays in its field.
        qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        if (end < 0)
            end = text.size();
        QString line = text.mid(start, end - start);
        start = end + 1;
        while (!line.isEmpty() && (line.back() == QLatin1Char('\r') || line.back() == QLatin1Char('\n')))
            line.chop(1);
        QStringList fields;
        const bool complete = SplitLine(line, continuing, fields);
        if (!continuing || open.isEmpty()) {
            if (!fields.isEmpty())
                open = fields;
        } else if (!fields.isEmpty()) {
            open.back() += QChar(13) + fields.front();
            for (qsizetype f = 1; f < fields.size(); ++f)
                open.append(fields[f]);
        }
        continuing = !complete;
        if (complete && !open.isEmpty()) {
            records.push_back(open);
            open.clear();
        }
    }
    if (!open.isEmpty())
        records.push_back(open);   // a quoted field left open at the end of the file
    records.shrink_to_fit();
}

// Blanks go first, so that a kana and its voiced mark stand side by side for the pair
// replacements: "文字ｺｰﾄﾞ ＝ sjis" becomes "文字コード=SJIS".
QString CCopyCodeFile::NormaliseHeader(const QString& field)
{
    QString s = field;
    s.remove(QChar(0x0020));
    s.remove(QChar(0x3000));
    s.replace(QString(QChar(0x30C8)) + QChar(0x3099), QString(QChar(0x30C9)));
    s = s.toUpper();
    s.replace(QString(QChar(0xFF84)) + QChar(0xFF9E), QString(QChar(0x30C9)));
    s.replace(QChar(0xFF7A), QChar(0x30B3));
    s.replace(QChar(0xFF70), QChar(0x30FC));
    s.replace(QChar(0xFF1D), QLatin1Char('='));
    return s;
}

bool CCopyCodeFile::ParseCodePairs(const QByteArray& bytes, CodePairList& list)
{
    list = CodePairList();
    CCSVRecords records;
    ReadRecords(bytes, records);
    size_t first = 0;
    if (!records.empty() && !records.front().isEmpty()) {
        const QString header = NormaliseHeader(records.front().front());
        const QString prefix = QStringLiteral("文字コード=");
        if (header.startsWith(prefix + QLatin1String("SJIS")))
            list.codeKind = kCodePairKindShiftJIS;
        else if (header.startsWith(prefix + QLatin1String("JIS")))
            list.codeKind = kCodePairKindJIS;
        else if (header.startsWith(prefix + QLatin1String("UNICODE")))
            list.codeKind = kCodePairKindUnicode;
        // Without a recognised header the first record is read as an ordinary row.
        if (list.codeKind != kCodePairKindNone)
            first = 1;
    }
    for (size_t r = first; r < records.size(); ++r) {
        const QStringList& row = records[r];
        if (row.isEmpty())
            continue;
        uint32_t code = 0, selector = 0;
        ReadCode(row[0].trimmed(), code, selector);
        // Zero stands for a field without a leading hex number as well as for a written 0; either
        // way the row is skipped.
        if (code == 0)
            continue;
        uint32_t destCode = 0, destSelector = 0;
        if (row.size() >= 2)
            ReadCode(row[1].trimmed(), destCode, destSelector);
        // A missing or zero destination makes the code its own target, selector included: 41,,H
        // pairs 41 with 41, horizontal only.
        if (destCode == 0) {
            destCode = code;
            destSelector = selector;
        }
        uint8_t h = 1, v = 1;
        // The flag is read only from a row of exactly three fields; otherwise both stay 1.
        if (row.size() == 3) {
            const QString flag = row[2].trimmed().toUpper();
            if (flag == QLatin1String("H"))
                v = 0;
            else if (flag == QLatin1String("V"))
                h = 0;
        }
        // The six vectors grow together, so one index picks out the same pair in all of them.
        list.sourceCodes.push_back(code);
        list.sourceSelectors.push_back(selector);
        list.destCodes.push_back(destCode);
        list.destSelectors.push_back(destSelector);
        list.horizontal.push_back(h);
        list.vertical.push_back(v);
    }
    return true;
}

bool CCopyCodeFile::ReadCodePairFile(const QString& path, CodePairList& list)
{
    // Emptied before the read, so that a failure does not leave the pairs of an earlier file.
    list = CodePairList();
    QByteArray bytes;
    try {
        // A pair for every code of Unicode takes some twenty megabytes: a file longer
        // than the bound is refused from its size.
        constexpr uint64_t kMaxCodePairFileBytes = uint64_t(256) << 20;
        bytes = ReadWholeFile(path, kMaxCodePairFileBytes);
    } catch (const FileException& e) {
        ReportFileReadError(e);
        return false;
    } catch (const KvException&) {
        return false;
    }
    return ParseCodePairs(bytes, list);
}
