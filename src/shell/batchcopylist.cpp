/*
 * Reads one of two list formats, chosen by the file's extension, into the same kind of rows. The
 * rows are cleared first, so a failed read leaves them empty, while codeType then keeps the
 * caller's value.
 */
#include "shell/batchcopylist.h"

#include "interchange/csvfile.h"
#include "shell/copycharlist.h"

bool ReadBatchCopyList(const QString& path, int32_t& codeType, std::vector<KvCopyRow>& rows)
{
    rows.clear();
    if (path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)) {
        std::vector<CCharCode> list;
        if (!ParseCopyCharListFile(path, list))
            return false;
        codeType = kCodeTypeUnicode;
        rows.reserve(list.size());
        for (const CCharCode& c : list) {
            const uint32_t selector = uint32_t(c.m_nValue);
            rows.push_back(KvCopyRow{c.m_nCode, selector, c.m_nCode, selector, true, true});
        }
        return true;
    }
    CodePairList list;
    if (!CCopyCodeFile::ReadCodePairFile(path, list))
        return false;
    if (list.codeKind != kCodePairKindNone)
        codeType = list.codeKind;
    const size_t n = list.sourceCodes.size();
    rows.reserve(n);
    // Only sourceCodes sets the number of rows; the other columns may be shorter. With sources A
    // and B and the single destination C, A is copied to C and B onto itself, and a missing
    // direction flag counts as on.
    auto at = [](const auto& v, size_t i, auto fallback) { return i < v.size() ? v[i] : fallback; };
    for (size_t i = 0; i < n; ++i) {
        KvCopyRow row;
        row.sourceCode = list.sourceCodes[i];
        row.sourceSelector = at(list.sourceSelectors, i, 0u);
        row.destCode = at(list.destCodes, i, row.sourceCode);
        row.destSelector = at(list.destSelectors, i, 0u);
        row.horizontal = at(list.horizontal, i, uint8_t(1)) != 0;
        row.vertical = at(list.vertical, i, uint8_t(1)) != 0;
        rows.push_back(row);
    }
    return true;
}
