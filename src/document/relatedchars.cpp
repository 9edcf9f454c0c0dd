// The lookup scans both tables from the start for every character (a few thousand
// strings and records, well under a millisecond), so no index has to be kept in step
// with the generated data.

#include "document/relatedchars.h"

#include "document/kanveldoc.h"
#include "platform/safesavefile.h"
#include "platform/sortedarrays.h"
#include "platform/surrogates.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

// Pairs each generated array with its count, in the form in which the lookup walks any other pair
// of tables it is given.
RelatedCharTables BuiltInRelatedCharTables()
{
    return {{relatedchars::kRelatedGroups, relatedchars::kRelatedGroupCount},
            {relatedchars::kBushuRadicals, relatedchars::kBushuRadicalCount}};
}

namespace {

// Code points of a zero-terminated UTF-16 string: a high surrogate joins the unit after
// it (a lone one at the end stays a unit of its own, as the terminator is not read).
template <typename Visit>
void ForEachCodePoint(const char16_t* text, Visit&& visit)
{
    // A character above U+FFFF takes two units and is handed on once: D842 DFB7 arrives as
    // U+20BB7, and the extra step of p keeps DFB7 from being visited by itself.
    for (const char16_t* p = text; *p; ++p) {
        uint32_t cp = *p;
        if (cp >= 0xD800 && cp <= 0xDBFF && p[1]) {
            cp = SurrogatesToCodePoint(cp, p[1]);
            ++p;
        }
        // A true result from visit ends the walk. Searches use that to stop at the first match;
        // collectors return false to see the whole string.
        if (visit(cp))
            return;
    }
}

// The list holds pairs of first and last code point, both inclusive, and ends at a pair whose
// first value is 0. A single character is a pair with equal ends.
bool InRanges(const uint32_t* ranges, uint32_t cp)
{
    for (const uint32_t* r = ranges; r[0] != 0; r += 2) {
        if (r[0] <= cp && cp <= r[1])
            return true;
    }
    return false;
}

bool RadicalHolds(const BushuRadicalEntry& entry, uint32_t cp)
{
    if (InRanges(entry.ranges, cp))
        return true;
    bool member = false;
    // The lambda both stores and returns the comparison, so the walk stops on the match and member
    // stays true. Without the stop, the next character would overwrite it with false.
    ForEachCodePoint(entry.members, [&](uint32_t m) { return member = (m == cp); });
    if (member)
        return true;
    for (const uint32_t* e = entry.extras; *e; ++e) {
        if (*e == cp)
            return true;
    }
    return false;
}

CDWordArray2 RadicalGroup(const BushuRadicalEntry& entry)
{
    CDWordArray2 group;
    for (const uint32_t* r = entry.ranges; r[0] != 0; r += 2) {
        // The test for 0 ends the loop if cp wraps round after a range that reaches the largest
        // 32-bit value; cp <= r[1] alone would then never fail.
        for (uint32_t cp = r[0]; cp <= r[1] && cp != 0; ++cp)
            group.push_back(cp);
    }
    ForEachCodePoint(entry.members, [&](uint32_t m) {
        // A member that lies in one of the ranges was already added by the loop above, so it is
        // left out here to keep it from appearing twice.
        if (!InRanges(entry.ranges, m))
            group.push_back(m);
        return false;
    });
    for (const uint32_t* e = entry.extras; *e; ++e)
        group.push_back(*e);
    SortDWordArray(group);
    return group;
}

} // namespace

int LookupRelatedCharacters(uint32_t codePoint, std::vector<CDWordArray2>& groups)
{
    return LookupRelatedCharacters(codePoint, groups, BuiltInRelatedCharTables());
}

// Appends to groups without clearing it: first one group for each related string that holds the
// character, then one for each radical that holds it. A character found in several entries gives
// several groups. The result is 1 on every path, so callers learn of a miss only from groups not
// having grown.
int LookupRelatedCharacters(uint32_t codePoint, std::vector<CDWordArray2>& groups, const RelatedCharTables& tables)
{
    // 0 would match the end markers of the range and extra lists.
    if (codePoint == 0 || codePoint > 0x10FFFF)
        return 1;
    for (const char16_t* text : tables.groups) {
        bool holds = false;
        // This first pass only searches and stops at the match; the group is built in a second
        // pass, so strings without the character cost no allocation.
        ForEachCodePoint(text, [&](uint32_t cp) { return holds = (cp == codePoint); });
        if (!holds)
            continue;
        CDWordArray2 group;
        ForEachCodePoint(text, [&](uint32_t cp) {
            group.push_back(cp);
            return false;
        });
        SortDWordArray(group);
        groups.push_back(std::move(group));
    }
    for (const BushuRadicalEntry& entry : tables.radicals) {
        if (RadicalHolds(entry, codePoint))
            groups.push_back(RadicalGroup(entry));
    }
    return 1;
}

// Works through the groups in their given order and drops those left empty, so a group that held
// nothing but the looked-up character disappears.
std::vector<CDWordArray2> FilterRelatedGroups(uint32_t codePoint, std::vector<CDWordArray2> groups, int order,
                                              bool onlyCreated, const RelatedCharFont& font)
{
    const bool shiftJisOrder = order == kRelatedOrderShiftJIS;
    std::vector<CDWordArray2> shown;
    for (CDWordArray2& group : groups) {
        CDWordArray2 kept;
        for (uint32_t cp : group) {
            // This test comes before isCreated, which is therefore asked only about characters the
            // font has a glyph for.
            if (cp == codePoint || !font.hasGlyph(cp))
                continue;
            if (onlyCreated && !font.isCreated(cp))
                continue;
            kept.push_back(cp);
        }
        if (shiftJisOrder) {
            // One conversion per character, not per comparison: a radical group holds
            // over a thousand characters. A character without a code (every one above
            // U+FFFF among them) has no place in this order.
            std::vector<std::pair<uint16_t, uint32_t>> keyed;
            keyed.reserve(kept.size());
            for (uint32_t cp : kept) {
                const uint16_t code = cp > 0xFFFF ? 0 : font.shiftJis(cp);
                if (code != 0)
                    keyed.emplace_back(code, cp);
            }
            // Pairs compare by code first and by code point on equal codes. With the standard
            // codes, U+4E00 (88EA) and U+4E9C (889F) change places, because 889F is smaller.
            std::sort(keyed.begin(), keyed.end());
            kept.resize(keyed.size());
            for (size_t i = 0; i < keyed.size(); ++i)
                kept[i] = keyed[i].second;
        }
        if (kept.empty())
            continue;
        shown.push_back(std::move(kept));
    }
    return shown;
}

// The three functions hold a reference to doc, not a copy: the document must outlive the returned
// object, and later edits show in its answers.
RelatedCharFont RelatedCharFontOf(const CKanvelDoc& doc)
{
    RelatedCharFont font;
    font.hasGlyph = [&doc](uint32_t cp) { return doc.FindGlyphIndex(cp, 0, kCodeTypeUnicode, false) != kNoGlyph; };
    // A character counts as created if the document has an outline for its code, if a view holds
    // modified data for its glyph, or if the glyph's table entry is flagged modified. The size
    // test keeps an index beyond the table from being read.
    font.isCreated = [&doc](uint32_t cp) {
        if (doc.HasOutlineForCode(cp, 0, kCodeTypeUnicode, false))
            return true;
        const uint16_t glyph = doc.FindGlyphIndex(cp, 0, kCodeTypeUnicode, false);
        for (const CViewData& view : doc.m_arrViewData) {
            if (view.m_charData.m_bModified && view.m_charData.m_nGlyphIndex == glyph)
                return true;
        }
        return glyph < doc.m_arrCharTbl.size() && doc.m_arrCharTbl[glyph].m_bModified != 0;
    };
    font.shiftJis = [&doc](uint32_t cp) {
        return uint16_t(doc.CodeToShiftJIS(cp, kCodeTypeUnicode, doc.m_nFontKind));
    };
    return font;
}

std::vector<CDWordArray2> BuildRelatedCharGroups(const CKanvelDoc& doc, uint32_t codePoint, int order,
                                                 bool onlyCreated)
{
    std::vector<CDWordArray2> groups;
    LookupRelatedCharacters(codePoint, groups);
    return FilterRelatedGroups(codePoint, std::move(groups), order, onlyCreated, RelatedCharFontOf(doc));
}

// Each group, the last included, is followed by two line ends, which leaves a blank line between
// groups; no groups give an empty text.
QString RelatedCharsCopyText(const std::vector<CDWordArray2>& groups)
{
    QString text;
    for (const CDWordArray2& group : groups) {
        for (uint32_t cp : group)
            text += CodePointsToUTF16(cp, 0);
        text += QStringLiteral("\r\n\r\n");
    }
    return text;
}

// Builds little-endian UTF-16 with no separators, each character once at its first appearance
// across all groups. The byte order mark goes in with the first character, so groups without
// characters give no bytes at all.
QByteArray RelatedCharsFileBytes(const std::vector<CDWordArray2>& groups)
{
    QByteArray bytes;
    std::unordered_set<uint32_t> written;
    for (const CDWordArray2& group : groups) {
        for (uint32_t cp : group) {
            if (!written.insert(cp).second)
                continue;
            if (bytes.isEmpty())
                bytes.append("\xFF\xFE", 2);
            uint16_t high = 0;
            uint16_t low = uint16_t(cp);
            CodePointToSurrogates(cp, high, low);
            // The high unit goes first and a zero unit is skipped, so U+4E00 is written as 00 4E
            // alone, while U+20BB7 becomes 42 D8 B7 DF.
            for (uint16_t unit : {high, low}) {
                if (unit == 0)
                    continue;
                bytes.append(char(unit & 0xFF));
                bytes.append(char(unit >> 8));
            }
        }
    }
    return bytes;
}

void SaveRelatedCharsFile(const QString& path, const std::vector<CDWordArray2>& groups)
{
    // The content is complete before the file object is made, and Commit comes only after the
    // whole of it has been written.
    const QByteArray bytes = RelatedCharsFileBytes(groups);
    SafeSaveFile out(path);
    out.Write(bytes.constData(), size_t(bytes.size()));
    out.Commit();
}
