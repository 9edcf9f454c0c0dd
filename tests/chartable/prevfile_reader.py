#!/usr/bin/python3
"""Decodes a glyph preview file (.prev) from its documented layout, independently of
the program, and prints its frames as JSON: one object per frame with the common
fields (16-bit values as stored, unsigned) and the kind's fields."""
import json
import struct
import sys


def read(path):
    data = open(path, 'rb').read()
    pos = 0

    def take(fmt):
        nonlocal pos
        size = struct.calcsize(fmt)
        if pos + size > len(data):
            raise ValueError('short read at %d' % pos)
        values = struct.unpack_from(fmt, data, pos)
        pos += size
        return values

    magic, version, _reserved, count = take('<4sHII')
    if magic != b'prev' or version != 1:
        raise ValueError('not a version-1 preview file')
    frames = []
    for _ in range(count):
        (kind,) = take('<H')
        part_version, kind2, x, y, w, h, margin, vertical, other, charset, font_kind, length = take('<HHHHHHHBBBBB')
        face = data[pos:pos + 2 * length].decode('utf-16-le')
        pos += 2 * length
        frame = dict(kind=kind, common_version=part_version, common_kind=kind2, x=x, y=y, width=w, height=h,
                     margin=margin, vertical=vertical, other_font=other, charset=charset, font_kind=font_kind,
                     face=face)
        if kind == 1:
            kv, size_count = take('<HI')
            frame['sizes'] = list(take('<%dH' % size_count))
            fixed, code, selector, reserved = take('<BIIh')
            frame.update(part_version=kv, fixed=fixed, code=code, selector=selector, reserved=reserved)
        elif kind == 2:
            kv, points, at_head, fixed, char_count = take('<HHBBH')
            chars = [list(take('<IIH')) for _ in range(char_count)]
            frame.update(part_version=kv, points=points, at_head=at_head, fixed=fixed, chars=chars)
        frames.append(frame)
    if pos != len(data):
        raise ValueError('%d bytes after the last frame' % (len(data) - pos))
    return frames


if __name__ == '__main__':
    print(json.dumps(read(sys.argv[1])))
