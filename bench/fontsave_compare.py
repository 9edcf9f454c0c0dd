# Whether two saves of a font wrote the same bytes: a save stamps head's modified
# date (and so head's checksum and the font's checksum adjustment) with the time it
# ran, so both files are compared with those sixteen bytes set to zero; everything
# else must match byte for byte. Used to check by hand that a change to the writers keeps what they write:
# save a font before the change and after it (fontroundtrip --edit-all FONT OUT) and
# compare the two files.
#
# Usage: /usr/bin/python3 bench/fontsave_compare.py BEFORE AFTER
# Exit status 0 when the files match, 1 when they differ (cmp names the first byte).
import os
import struct
import subprocess
import sys
import tempfile

# Offsets inside head.
CHECKSUM_ADJUSTMENT = 8
MODIFIED = 28


def undated(path):
    data = bytearray(open(path, 'rb').read())
    if len(data) < 12:
        sys.exit('%s: not a font' % path)
    num_tables = struct.unpack_from('>H', data, 4)[0]
    for i in range(num_tables):
        record = 12 + 16 * i
        tag, _, offset, length = struct.unpack_from('>4sLLL', data, record)
        if tag == b'head' and length >= 36 and offset + 36 <= len(data):
            data[record + 4:record + 8] = bytes(4)   # the directory's checksum of head
            data[offset + CHECKSUM_ADJUSTMENT:offset + CHECKSUM_ADJUSTMENT + 4] = bytes(4)
            data[offset + MODIFIED:offset + MODIFIED + 8] = bytes(8)
            return bytes(data)
    sys.exit('%s: no head table' % path)


if len(sys.argv) != 3:
    sys.exit('usage: fontsave_compare.py BEFORE AFTER')
with tempfile.TemporaryDirectory() as folder:
    copies = []
    for n, path in enumerate(sys.argv[1:]):
        copy = os.path.join(folder, '%d-%s' % (n, os.path.basename(path)))
        with open(copy, 'wb') as f:
            f.write(undated(path))
        copies.append(copy)
    status = subprocess.call(['cmp'] + copies)
if status == 0:
    print("same bytes (head's date and checksums aside): %s %s" % tuple(sys.argv[1:]))
sys.exit(0 if status == 0 else 1)
