"""Binary PGM pictures (P5) as the test scripts read them from pdftoppm and convert."""


def parse_pgm(data):
    """(magic, width, height, maximum, the pixel bytes) of a PGM file's bytes."""
    fields, pos = [], 0
    while len(fields) < 4:                        # magic, width, height, maximum
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    return fields[0], int(fields[1]), int(fields[2]), int(fields[3]), data[pos + 1:]
