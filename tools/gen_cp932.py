#!/usr/bin/python3
"""Generates src/platform/cp932table.cpp, the program's own code page 932 table.

Run by hand with Debian's interpreter when the table must change; the output is
committed as source and nothing runs this at build time:

    /usr/bin/python3 tools/gen_cp932.py [output path]

What the table holds
--------------------
Decoding is the one Windows applies to code page 932 (MultiByteToWideChar):

* single bytes: 0x00-0x7F ASCII (0x5C stays U+005C, 0x7E stays U+007E),
  0x80 -> U+0080, 0xA0 -> U+F8F0, 0xA1-0xDF -> U+FF61-U+FF9F (half-width
  katakana), 0xFD/0xFE/0xFF -> U+F8F1/U+F8F2/U+F8F3;
* lead bytes 0x81-0x9F and 0xE0-0xFC with trail bytes 0x40-0x7E and 0x80-0xFC:
  the JIS X 0208 rows with the Windows choices (0x815F U+FF3C, 0x8160 U+FF5E,
  0x8161 U+2225, 0x817C U+FF0D, 0x8191 U+FFE0, 0x8192 U+FFE1, 0x81CA U+FFE2),
  NEC row 13 (0x87xx), the NEC-selected IBM extensions (0xED40-0xEEFC), the
  user-defined area 0xF040-0xF9FC -> U+E000-U+E757 in code order, and the IBM
  extensions (0xFA40-0xFC4B). Every other pair is undefined.

Encoding is the preferred inverse, with no best fit. The table holds only the
decoding; src/platform/codepage932.cpp builds the inverse from it when first
needed, walking the groups in this order and keeping the first code it meets
for each character: JIS X 0208 rows (lead bytes 0x81-0x84, 0x88-0x9F,
0xE0-0xEA), NEC row 13 (0x87), IBM extensions (0xFA-0xFC), NEC-selected IBM
extensions (0xED-0xEE), the user-defined area; within a group the lower code.
So U+2252 -> 0x81E0 (not 0x8790), U+2170 -> 0xFA40 (not 0xEEEF), U+FFE2 ->
0x81CA, U+2160 -> 0x8754 (not 0xFA4A). Characters that no code decodes to have
no code: U+00A5 and U+203E (best-fitted to 0x5C and 0x7E elsewhere), and
U+301C, U+2016, U+2212, U+00A2, U+00A3, U+00AC (which some converters also
accept for 0x8160, 0x8161, 0x817C, 0x8191, 0x8192, 0x81CA) are refused.

Source and fix-ups
------------------
* The double-byte pairs come from Python's "cp932" decoder (CJKCodecs), which
  decodes the vendor rows as Windows does; the user-defined area is computed
  (188 codes per lead byte, trail 0x7F skipped) and checked against Python.
* The single bytes are written out from the rule above, not taken from any
  converter (glibc refuses 0x80, 0xA0 and 0xFD-0xFF).
* Python's and glibc's own encoders are not used (Python picks 0xEEEF for
  U+2170, 0xEEFA for U+FFE4 and 0xED40 for U+7E8A, and accepts U+301C, U+2016
  and U+2212; glibc best-fits U+00A5 and U+203E).
* Cross-check: every double-byte pair is also decoded with glibc iconv "CP932"
  (through ctypes). The two must agree on every pair; the script stops when
  they do not, so a change in either converter is noticed before the table
  changes. The rows that differ between glibc "SHIFT_JIS" and the table
  (0x815F, 0x8160, 0x8161, 0x817C, 0x8191, 0x8192, 0x81CA) are asserted too.
"""

import codecs
import ctypes
import ctypes.util
import os
import sys

TRAIL_BYTES = [t for t in range(0x40, 0xFD) if t != 0x7F]   # 188 trail bytes
TRAIL_SLOTS = 0xFD - 0x40                                     # 189 slots, 0x7F kept empty
LEAD_BYTES = list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))

# Rows where Windows differs from the plain JIS X 0208 mapping.
WINDOWS_ROWS = {
    0x815F: 0xFF3C, 0x8160: 0xFF5E, 0x8161: 0x2225, 0x817C: 0xFF0D,
    0x8191: 0xFFE0, 0x8192: 0xFFE1, 0x81CA: 0xFFE2,
}


def single_byte(b):
    """Decoding of a single byte, or None for a lead byte."""
    if b <= 0x80:
        return b
    if b == 0xA0:
        return 0xF8F0
    if 0xA1 <= b <= 0xDF:
        return 0xFF61 + (b - 0xA1)
    if b >= 0xFD:
        return 0xF8F1 + (b - 0xFD)
    return None


def is_user_defined(lead):
    return 0xF0 <= lead <= 0xF9


def user_defined(lead, trail):
    index = (lead - 0xF0) * 188 + (trail - 0x40 if trail < 0x7F else trail - 0x41)
    return 0xE000 + index


class GlibcDecoder:
    """Decodes one byte string with glibc iconv; None when iconv refuses it."""

    def __init__(self, charset):
        self.libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        self.libc.iconv_open.restype = ctypes.c_void_p
        self.libc.iconv_open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        self.libc.iconv.restype = ctypes.c_size_t
        self.libc.iconv.argtypes = [ctypes.c_void_p,
                                    ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(ctypes.c_size_t),
                                    ctypes.POINTER(ctypes.c_void_p), ctypes.POINTER(ctypes.c_size_t)]
        self.cd = self.libc.iconv_open(b"UTF-32LE", charset.encode())
        if self.cd in (None, ctypes.c_void_p(-1).value):
            raise SystemExit(f"iconv cannot open {charset}")

    def decode(self, data):
        self.libc.iconv(self.cd, None, None, None, None)   # reset the shift state
        inbuf = ctypes.create_string_buffer(data, len(data))
        outbuf = ctypes.create_string_buffer(64)
        inptr = ctypes.c_void_p(ctypes.addressof(inbuf))
        outptr = ctypes.c_void_p(ctypes.addressof(outbuf))
        inleft = ctypes.c_size_t(len(data))
        outleft = ctypes.c_size_t(64)
        r = self.libc.iconv(self.cd, ctypes.byref(inptr), ctypes.byref(inleft),
                            ctypes.byref(outptr), ctypes.byref(outleft))
        if r == ctypes.c_size_t(-1).value or inleft.value != 0:
            return None
        out = outbuf.raw[:64 - outleft.value]
        return [int.from_bytes(out[i:i + 4], "little") for i in range(0, len(out), 4)]


def build_decoding():
    """Returns {code: unicode} for every defined double-byte code."""
    python_cp932 = codecs.lookup("cp932")
    table = {}
    for lead in LEAD_BYTES:
        for trail in TRAIL_BYTES:
            raw = bytes([lead, trail])
            try:
                text = python_cp932.decode(raw)[0]
            except UnicodeDecodeError:
                text = None
            if is_user_defined(lead):
                expected = chr(user_defined(lead, trail))
                if text != expected:
                    raise SystemExit(f"Python decodes {raw.hex()} as {text!r}, expected {expected!r}")
            if text is None:
                continue
            if len(text) != 1:
                raise SystemExit(f"Python decodes {raw.hex()} to {len(text)} characters")
            table[(lead << 8) | trail] = ord(text)
    for code, unicode in WINDOWS_ROWS.items():
        if table.get(code) != unicode:
            raise SystemExit(f"0x{code:04X} decodes to {table.get(code)!r}, expected U+{unicode:04X}")
    return table


def cross_check_glibc(table):
    cp932 = GlibcDecoder("CP932")
    shift_jis = GlibcDecoder("SHIFT_JIS")
    mismatches = []
    for lead in LEAD_BYTES:
        for trail in TRAIL_BYTES:
            code = (lead << 8) | trail
            glibc = cp932.decode(bytes([lead, trail]))
            ours = table.get(code)
            if (glibc or None) != ([ours] if ours is not None else None):
                mismatches.append((code, ours, glibc))
    if mismatches:
        for code, ours, glibc in mismatches[:20]:
            print(f"0x{code:04X}: table {ours!r}, glibc CP932 {glibc!r}", file=sys.stderr)
        raise SystemExit(f"{len(mismatches)} double-byte codes differ from glibc CP932")
    # glibc's plain SHIFT_JIS differs on the Windows rows (0x815F aside, which it also maps to
    # U+FF3C): had it stopped differing, the CP932 module would have changed with it.
    differing = {c for c in WINDOWS_ROWS if shift_jis.decode(bytes([c >> 8, c & 0xFF])) != [WINDOWS_ROWS[c]]}
    if differing != set(WINDOWS_ROWS) - {0x815F}:
        raise SystemExit(f"glibc SHIFT_JIS differs on {sorted(hex(c) for c in differing)}: check the table")
    # Single bytes: glibc agrees on ASCII and katakana and refuses the Windows extras.
    for b in range(0x100):
        ours = single_byte(b)
        if ours is None:
            continue
        glibc = cp932.decode(bytes([b]))
        if glibc != [ours] and b not in (0x80, 0xA0, 0xFD, 0xFE, 0xFF):
            raise SystemExit(f"single byte 0x{b:02X}: table U+{ours:04X}, glibc {glibc!r}")


def emit(table, path):
    leads = [lead for lead in LEAD_BYTES if any(((lead << 8) | t) in table for t in TRAIL_BYTES)]
    out = []
    w = out.append
    w("// Generated by tools/gen_cp932.py: do not edit by hand; change the script and run it again.")
    w("// The code page 932 table: Windows' decoding and its preferred inverse (see the script for")
    w("// the sources, the fix-ups and the preference order).")
    w("")
    w('#include "platform/codepage932.h"')
    w("")
    w("namespace cp932table {")
    w("")
    w("// Single bytes: the character of each byte, kLeadByte for the lead bytes of double-byte codes.")
    w("const uint16_t kSingleByte[256] = {")
    for row in range(0, 256, 8):
        vals = []
        for b in range(row, row + 8):
            u = single_byte(b)
            vals.append("kLeadByte" if u is None else f"0x{u:04X}")
        w("    " + ", ".join(vals) + ",")
    w("};")
    w("")
    w("// Row of kDoubleByte for each lead byte; kNoRow for a byte that leads no defined code.")
    w("const uint8_t kLeadRow[256] = {")
    row_of = {lead: i for i, lead in enumerate(leads)}
    for start in range(0, 256, 16):
        vals = [("kNoRow" if b not in row_of else f"{row_of[b]}") for b in range(start, start + 16)]
        w("    " + ", ".join(vals) + ",")
    w("};")
    w("")
    w(f"const size_t kRowCount = {len(leads)};")
    w("")
    w("// One row per lead byte, indexed by trail byte - 0x40 (0x40..0xFC); 0 marks an undefined code.")
    w(f"const uint16_t kDoubleByte[{len(leads)}][kTrailSlots] = {{")
    for lead in leads:
        w(f"    {{   // lead byte 0x{lead:02X}")
        cells = [table.get((lead << 8) | t, 0) for t in range(0x40, 0x40 + TRAIL_SLOTS)]
        for i in range(0, len(cells), 12):
            w("        " + ", ".join(f"0x{c:04X}" for c in cells[i:i + 12]) + ",")
        w("    },")
    w("};")
    w("")
    w("} // namespace cp932table")
    w("")
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(out))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "src", "platform", "cp932table.cpp")
    table = build_decoding()
    cross_check_glibc(table)
    emit(table, path)
    print(f"{len(table)} double-byte codes -> {os.path.normpath(path)}")


if __name__ == "__main__":
    main()
