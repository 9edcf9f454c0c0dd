#!/usr/bin/python3
"""Generates src/document/relatedchartable.cpp, the related-character groups and the
radical records that the related-character window looks characters up in.

Run by hand with Debian's interpreter when the tables must change; the output is
committed as source and nothing runs this at build time:

    /usr/bin/python3 tools/gen_related_chars.py [output path]

Inputs, all from Debian's unicode-data package under /usr/share/unicode:
UnicodeData.txt (names, decompositions, numeric values), CJKRadicals.txt,
Unihan_IRGSources (kRSUnicode, kTotalStrokes, kCompatibilityVariant),
Unihan_RadicalStrokeCounts (kRSAdobe_Japan1_6), Unihan_Variants (kSemanticVariant,
kZVariant) and Unihan_DictionaryLikeData (kPhonetic). Nothing else: no group is
typed here, every one follows from a rule below.

The Unicode data is under the Unicode License v3 (see /usr/share/doc/unicode-data/
copyright); the generated file names the version it was made from.

Related groups, in this order (one string per group, characters in the order the
rule meets them; the lookup sorts):
 1. Hiragana: a letter with its small forms (same name with SMALL) and the letters
    that decompose into it plus a voiced or semi-voiced sound mark; the iteration
    mark with its voiced form.
 2. Katakana the same way, plus the small letters of Katakana Phonetic Extensions,
    the circled katakana and the half-width forms (all by name or decomposition).
 3. Enclosed, squared and parenthesised ideographs (not numerals): one group per
    pair of the form and each ideograph of its decomposition.
 4. Dashes: the characters of the code page 932 repertoire whose names speak of a
    hyphen, dash, bar, prolonged sound mark, low line, macron, tilde or minus.
 5. Vertical repeat marks with their voiced forms (by name).
 6. Kanji numerals one to ten with their enclosed forms; then the numbers one to ten
    with every digit-like form whose numeric value is that number in the Basic Latin,
    enclosed alphanumerics, dingbats and full-width blocks.
 7. The commercial at with its full-width and small forms; each Latin letter with the
    letters that decompose into it plus marks, and its full-width, circled and
    parenthesised forms.
 8. Phonetic series (kPhonetic) among the ideographs that Adobe-Japan1 holds (the
    Japanese repertoire), two members at least; then variant kanji (kSemanticVariant
    and kZVariant pairs inside that repertoire, joined into connected sets of at most
    three); then each unified ideograph with its compatibility ideographs
    (kCompatibilityVariant).

Radical records, ordered by stroke count, then radical number, the main form before
its variant forms:
 * one record per Kangxi radical of CJKRadicals.txt, the radical character its
   unified ideograph, the stroke count that ideograph's kTotalStrokes;
 * a variant-form record where Adobe-Japan1 writes the radical with another stroke
   count (氵 for 水, 扌 for 手 ...) in at least eight characters; its character is the
   one Adobe-Japan1 lists with that form and no residual strokes (a unified-block one
   first); a form whose character is the radical's own stays with the radical;
 * the characters of a record: the unified ideographs of the BMP whose kRSUnicode
   names the radical, and every character Adobe-Japan1 files under the radical in
   that form (a character filed under several radicals is in each). A character the
   Adobe data files under a variant form belongs to that form's record only.
 * runs of two or more consecutive code points become ranges, the rest become the
   member string, except compatibility ideographs, which go to the extra list.
"""

import bz2
import collections
import os
import re
import sys

UCD = '/usr/share/unicode'
VARIANT_FORM_MIN = 8   # characters a stroke-count form needs to become a record of its own


def read_unicode_data():
    names, decomp, numeric = {}, {}, {}
    with open(os.path.join(UCD, 'UnicodeData.txt'), encoding='utf-8') as fh:
        for line in fh:
            f = line.rstrip('\n').split(';')
            cp = int(f[0], 16)
            names[cp] = f[1]
            if f[5]:
                parts = f[5].split()
                tag = parts[0] if parts[0].startswith('<') else ''
                codes = [int(p, 16) for p in parts if not p.startswith('<')]
                decomp[cp] = (tag, codes)
            if f[8]:
                numeric[cp] = f[8]
    return names, decomp, numeric


def read_unihan(name):
    fields = collections.defaultdict(dict)
    with bz2.open(os.path.join(UCD, name), 'rt', encoding='utf-8') as fh:
        for line in fh:
            if line.startswith('#') or not line.strip():
                continue
            cp, key, value = line.rstrip('\n').split('\t')
            fields[key][int(cp[2:], 16)] = value
    return fields


def data_version():
    with open(os.path.join(UCD, 'CJKRadicals.txt'), encoding='utf-8') as fh:
        m = re.search(r'-(\d+\.\d+\.\d+)', fh.readline())
    return m.group(1)


def cp932_repertoire():
    rep = set()
    for lead in list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD)):
        for trail in range(0x40, 0xFD):
            try:
                rep.update(ord(c) for c in bytes([lead, trail]).decode('cp932'))
            except UnicodeDecodeError:
                pass
    for b in range(0x20, 0x7F):
        rep.add(b)
    return rep


def full_canonical(cp, decomp):
    """The canonical decomposition, applied until nothing changes."""
    tag, codes = decomp.get(cp, ('x', None))
    if codes is None or tag:
        return [cp]
    out = []
    for c in codes:
        out.extend(full_canonical(c, decomp))
    return out


def is_cjk_unified(cp):
    return (0x3400 <= cp <= 0x4DBF or 0x4E00 <= cp <= 0x9FFF or 0x20000 <= cp <= 0x2FFFF
            and not is_cjk_compat(cp) or 0x30000 <= cp <= 0x3FFFF)


def is_cjk_compat(cp):
    return 0xF900 <= cp <= 0xFAFF or 0x2F800 <= cp <= 0x2FA1F


class Groups:
    def __init__(self):
        self.sections = []   # (title, [group])

    def section(self, title, groups):
        self.sections.append((title, [g for g in groups if len(g) >= 2]))


def kana_groups(names, decomp, script):
    prefix = script + ' LETTER '
    by_name = {n: cp for cp, n in names.items()}
    groups = collections.OrderedDict()
    voiced = {}
    for cp in sorted(decomp):
        tag, codes = decomp[cp]
        if not tag and len(codes) == 2 and codes[1] in (0x3099, 0x309A) and names.get(codes[0], '').startswith(script):
            voiced.setdefault(codes[0], []).append(cp)
    smalls = {}
    for cp, n in sorted(names.items()):
        if n.startswith(prefix + 'SMALL '):
            base = by_name.get(prefix + n[len(prefix + 'SMALL '):])
            if base is not None:
                smalls.setdefault(base, []).append(cp)
    extras = collections.defaultdict(list)
    if script == 'KATAKANA':
        for cp in sorted(decomp):
            tag, codes = decomp[cp]
            if tag == '<circle>' and len(codes) == 1 and names.get(codes[0], '').startswith(script):
                extras[codes[0]].append(cp)
    bases = sorted(set(voiced) | set(smalls) | set(extras))
    for base in bases:
        groups[base] = [base] + smalls.get(base, []) + voiced.get(base, []) + extras.get(base, [])
    return list(groups.values())


def enclosed_ideograph_groups(names, decomp, numerals, cp932):
    out = []
    for cp in sorted(decomp):
        if cp not in cp932 and 'SQUARE ERA NAME' not in names[cp]:
            continue
        tag, codes = decomp[cp]
        if tag not in ('<square>', '<circle>', '<compat>'):
            continue
        ideographs = [c for c in codes if is_cjk_unified(c)]
        rest = [c for c in codes if not is_cjk_unified(c)]
        if not ideographs or any(c not in (0x28, 0x29) for c in rest):
            continue
        if len(ideographs) == 1 and ideographs[0] in numerals:
            continue
        seen = []
        for ideograph in ideographs:
            if ideograph not in seen:
                seen.append(ideograph)
                out.append([cp, ideograph])
    return out


DASH_WORDS = ('HYPHEN', 'DASH', 'HORIZONTAL BAR', 'PROLONGED SOUND MARK', 'LOW LINE', 'MACRON',
              'TILDE', 'MINUS')


def dash_group(names, cp932):
    return [[cp for cp in sorted(cp932) if any(w in names.get(cp, '') for w in DASH_WORDS)
             and not any(w in names.get(cp, '') for w in ('COMBINING', 'PLUS', 'REVERSED'))]]


def repeat_mark_groups(names):
    by_key = collections.OrderedDict()
    for cp, n in sorted(names.items()):
        if n.startswith('VERTICAL KANA REPEAT'):
            key = n.replace(' WITH VOICED SOUND MARK', '').replace(' MARK', '')
            by_key.setdefault(key, []).append(cp)
    return list(by_key.values())


DIGIT_BLOCKS = ((0x0030, 0x007F), (0x2460, 0x24FF), (0x2776, 0x2793), (0xFF10, 0xFF19))


def numeral_groups(decomp, numeric):
    by_value = collections.defaultdict(list)
    for cp in sorted(decomp):
        tag, codes = decomp[cp]
        ideographs = [c for c in codes if is_cjk_unified(c)]
        if len(ideographs) == 1 and tag in ('<circle>', '<compat>') and numeric.get(cp) in [str(i) for i in range(1, 11)]:
            if all(c in (0x28, 0x29) for c in codes if c not in ideographs):
                by_value[int(numeric[cp])].append((ideographs[0], cp))
    kanji = []
    for value in range(1, 11):
        pairs = by_value.get(value, [])
        bases = sorted({b for b, _ in pairs})
        for base in bases:
            kanji.append([base] + [cp for b, cp in pairs if b == base])
    digits = []
    for value in range(1, 11):
        group = [cp for cp in sorted(numeric) if numeric[cp] == str(value)
                 and any(lo <= cp <= hi for lo, hi in DIGIT_BLOCKS)]
        digits.append(group)
    return kanji, {base for g in kanji for base in g[:1]}, digits


def latin_groups(names, decomp):
    out = [[0x40] + [cp for cp in sorted(decomp) if decomp[cp][0] in ('<wide>', '<small>') and decomp[cp][1] == [0x40]]]
    for base in list(range(0x41, 0x5B)) + list(range(0x61, 0x7B)):
        group = [base]
        for cp in sorted(decomp):
            if cp == base:
                continue
            tag, codes = decomp[cp]
            if not tag and full_canonical(cp, decomp)[0] == base:
                group.append(cp)
            elif tag in ('<wide>', '<circle>') and codes == [base]:
                group.append(cp)
            elif tag == '<compat>' and codes == [0x28, base, 0x29]:
                group.append(cp)
        out.append(group)
    return out


def phonetic_groups(phonetic, japanese):
    series = collections.defaultdict(list)
    for cp in sorted(phonetic):
        for value in phonetic[cp].split():
            m = re.match(r'(\d+)([A-Z]?)', value)
            if m and cp in japanese:
                key = (int(m.group(1)), m.group(2))
                if cp not in series[key]:
                    series[key].append(cp)
    return [series[k] for k in sorted(series)]


def variant_groups(variants, repertoire):
    parent = {}

    def find(x):
        while parent.setdefault(x, x) != x:
            x = parent[x]
        return x

    for key in ('kSemanticVariant', 'kZVariant'):
        for cp, value in variants[key].items():
            for other in re.findall(r'U\+([0-9A-F]+)', value):
                o = int(other, 16)
                if cp in repertoire and o in repertoire and o != cp:
                    parent[find(cp)] = find(o)
    sets = collections.defaultdict(list)
    for cp in sorted(parent):
        sets[find(cp)].append(cp)
    return sorted((s for s in sets.values() if 2 <= len(s) <= 3), key=lambda s: s[0])


def compat_groups(irg, japanese):
    by_unified = collections.defaultdict(list)
    for cp, value in sorted(irg['kCompatibilityVariant'].items()):
        if cp in irg['kIRG_JSource'] or cp in japanese:   # one that Japanese standards or fonts carry
            by_unified[int(value[2:], 16)].append(cp)
    return [[u] + by_unified[u] for u in sorted(by_unified)]


def radical_records(irg, adobe_rs):
    radicals = []
    with open(os.path.join(UCD, 'CJKRadicals.txt'), encoding='utf-8') as fh:
        for line in fh:
            line = line.split('#', 1)[0].strip()
            if not line:
                continue
            number, _, unified = [p.strip() for p in line.split(';')]
            if not number.isdigit():
                continue   # a simplified form ("120'"): its characters stay with the radical
            radicals.append((int(number), int(unified, 16)))

    def strokes_of(cp):
        return int(irg['kTotalStrokes'][cp].split()[0])

    main_strokes = {number: strokes_of(unified) for number, unified in radicals}
    # Adobe-Japan1 filing: radical -> form strokes -> characters; the form radical character.
    filed = collections.defaultdict(lambda: collections.defaultdict(set))
    form_char = {}
    for cp, value in adobe_rs.items():
        for entry in value.split():
            m = re.match(r'[CV]\+\d+\+(\d+)\.(\d+)\.(\d+)', entry)
            number, form, residual = int(m.group(1)), int(m.group(2)), int(m.group(3))
            filed[number][form].add(cp)
            # The form's own character: one of the unified block before any other.
            if residual == 0:
                key = (not 0x4E00 <= cp <= 0x9FFF, cp)
                if (number, form) not in form_char or key < form_char[(number, form)][0]:
                    form_char[(number, form)] = (key, cp)
    unicode_rs = collections.defaultdict(set)
    for cp, value in irg['kRSUnicode'].items():
        if cp <= 0xFFFF and not is_cjk_compat(cp):
            m = re.match(r"(\d+)'*\.", value.split()[0])
            unicode_rs[int(m.group(1))].add(cp)

    records = []
    for number, unified in radicals:
        main = main_strokes[number]
        forms = {}
        for form, chars in filed[number].items():
            # A form written with the radical's own character differs only in how
            # Japanese type counts its strokes: it stays with the radical.
            if (form != main and len(chars) >= VARIANT_FORM_MIN and (number, form) in form_char
                    and form_char[(number, form)][1] != unified):
                forms[form] = chars
        in_variant = set().union(*forms.values()) if forms else set()
        main_chars = (unicode_rs[number] | filed[number].get(main, set())
                      | set().union(*[c for f, c in filed[number].items() if f != main and f not in forms])
                      ) - in_variant
        records.append((main, number, 0, unified, main_chars))
        for form in sorted(forms):
            records.append((form, number, form, form_char[(number, form)][1], forms[form]))
    records.sort(key=lambda r: (r[0], r[1], r[2]))
    out = []
    for strokes, number, _, radical, chars in records:
        ranges, members, extras = [], [], []
        for cp in sorted(chars):
            if is_cjk_compat(cp):
                extras.append(cp)
            elif ranges and ranges[-1][1] + 1 == cp:
                ranges[-1][1] = cp
            else:
                ranges.append([cp, cp])
        singles = [r[0] for r in ranges if r[0] == r[1]]
        ranges = [r for r in ranges if r[0] != r[1]]
        members = singles
        out.append((strokes, number, radical, members, ranges, extras))
    return out


def utf16_units(cps):
    units = []
    for cp in cps:
        if cp > 0xFFFF:
            v = cp - 0x10000
            units += [0xD800 + (v >> 10), 0xDC00 + (v & 0x3FF)]
        else:
            units.append(cp)
    return units


def literal(cps):
    return 'u"' + ''.join('\\x%04X' % u for u in utf16_units(cps)) + '"'


def comment_text(cps):
    return ''.join(chr(c) for c in cps)


def build():
    names, decomp, numeric = read_unicode_data()
    irg = read_unihan('Unihan_IRGSources.txt.bz2')
    rs = read_unihan('Unihan_RadicalStrokeCounts.txt.bz2')
    variants = read_unihan('Unihan_Variants.txt.bz2')
    dictionary = read_unihan('Unihan_DictionaryLikeData.txt.bz2')
    cp932 = cp932_repertoire()
    adobe = rs['kRSAdobe_Japan1_6']
    japanese = set(adobe)

    kanji_numeral_groups, numeral_bases, digit_groups = numeral_groups(decomp, numeric)
    groups = Groups()
    groups.section('hiragana', kana_groups(names, decomp, 'HIRAGANA'))
    groups.section('katakana', kana_groups(names, decomp, 'KATAKANA'))
    groups.section('enclosed ideographs', enclosed_ideograph_groups(names, decomp, numeral_bases, cp932))
    groups.section('dashes', dash_group(names, cp932))
    groups.section('vertical repeat marks', repeat_mark_groups(names))
    groups.section('numerals', kanji_numeral_groups + digit_groups)
    groups.section('latin letters', latin_groups(names, decomp))
    groups.section('phonetic series', phonetic_groups(dictionary['kPhonetic'], japanese))
    groups.section('variant kanji', variant_groups(variants, cp932))
    groups.section('compatibility ideographs', compat_groups(irg, japanese))
    return groups, radical_records(irg, adobe)


def render(groups, radicals, version):
    out = []
    w = out.append
    w('// Generated by tools/gen_related_chars.py from the Unicode Character Database and the')
    w('// Unicode Han Database %s (Debian\'s unicode-data: UnicodeData.txt, CJKRadicals.txt,' % version)
    w('// Unihan_IRGSources, Unihan_RadicalStrokeCounts, Unihan_Variants, Unihan_DictionaryLikeData),')
    w('// under the Unicode License v3. Do not edit: change the script and run it again.')
    w('')
    w('#include "document/relatedchars.h"')
    w('')
    w('namespace relatedchars {')
    w('')
    w('const char16_t* const kRelatedGroups[] = {')
    count = 0
    for title, section in groups.sections:
        w('    // %s: entries %d-%d' % (title, count, count + len(section) - 1))
        for g in section:
            w('    %s,   // %s' % (literal(g), comment_text(g)))
            count += 1
    w('};')
    w('const size_t kRelatedGroupCount = %d;' % count)
    w('')
    for i, (strokes, number, radical, members, ranges, extras) in enumerate(radicals):
        if ranges:
            body = ', '.join('0x%04X, 0x%04X' % (a, b) for a, b in ranges)
            w('static const uint32_t kRanges%03d[] = {%s, 0, 0};' % (i, body))
        if extras:
            w('static const uint32_t kExtras%03d[] = {%s, 0};' % (i, ', '.join('0x%04X' % e for e in extras)))
    w('static const uint32_t kNoValues[] = {0, 0};')
    w('')
    w('const BushuRadicalEntry kBushuRadicals[] = {')
    for i, (strokes, number, radical, members, ranges, extras) in enumerate(radicals):
        w('    {%d, 0x%04X, %s, %s, %s},   // %s (radical %d)' % (
            strokes, radical, literal(members),
            'kRanges%03d' % i if ranges else 'kNoValues',
            'kExtras%03d' % i if extras else 'kNoValues', chr(radical), number))
    w('};')
    w('const size_t kBushuRadicalCount = %d;' % len(radicals))
    w('')
    w('} // namespace relatedchars')
    return '\n'.join(out) + '\n'


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', 'src', 'document', 'relatedchartable.cpp')
    groups, radicals = build()
    text = render(groups, radicals, data_version())
    with open(target, 'w', encoding='utf-8', newline='\n') as fh:
        fh.write(text)
    for title, section in groups.sections:
        sys.stderr.write('%-26s %5d groups\n' % (title, len(section)))
    sys.stderr.write('radical records %d, ranges %d\n' % (len(radicals), sum(len(r[4]) for r in radicals)))


if __name__ == '__main__':
    main()
