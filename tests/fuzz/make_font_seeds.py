#!/usr/bin/env python3
# Writes the seed fonts of fuzz_font into corpus/font: tiny TrueType files
# made here from nothing (two outline glyphs, a Unicode map, kerning), so
# that the seeds are a few hundred bytes and need no font package.
import os, struct

def table_checksum(data):
    data += b'\0' * (-len(data) % 4)
    return sum(struct.unpack('>%dI' % (len(data) // 4), data)) & 0xffffffff

def glyph(contours):  # contours of on-curve points
    points = [p for c in contours for p in c]
    xs, ys = [p[0] for p in points], [p[1] for p in points]
    out = struct.pack('>hhhhh', len(contours), min(xs), min(ys), max(xs), max(ys))
    end = -1
    for c in contours:
        end += len(c)
        out += struct.pack('>H', end)
    out += struct.pack('>H', 0)  # no instructions
    out += bytes([1] * len(points))  # on curve, 16-bit deltas
    for axis in (0, 1):
        last = 0
        for p in points:
            out += struct.pack('>h', p[axis] - last)
            last = p[axis]
    return out + b'\0' * (-len(out) % 2)

def font(upem, ascender, descender, kern, advancing=True):
    glyphs = [b'', glyph([[(100, 0), (100, 700), (500, 700), (500, 0)]]),
              glyph([[(50, 700), (300, 0), (550, 700)], [(250, 500), (350, 500), (300, 300)]])]
    glyf, loca = b'', []
    for g in glyphs:
        loca.append(len(glyf))
        glyf += g
    loca.append(len(glyf))
    tables = {}
    tables['glyf'] = glyf
    tables['loca'] = struct.pack('>%dI' % len(loca), *loca)
    tables['head'] = struct.pack('>IIIIHHqqhhhhHHhhh', 0x10000, 0x10000, 0, 0x5F0F3CF5, 0,
                                 upem, 0, 0, 0, 0, 600, 700, 0, 8, 2, 1, 0)
    tables['hhea'] = struct.pack('>IhhhHhhhhhhhhhhhH', 0x10000, ascender, descender, 0, 650,
                                 0, 0, 600, 1, 0, 0, 0, 0, 0, 0, 0, 3)
    tables['maxp'] = struct.pack('>IHHHHHHHHHHHHHH', 0x10000, 3, 8, 2, 0, 0, 2, 0, 0, 0, 0, 0,
                                 0, 0, 0)
    # Glyphs that do not advance pile up on one spot, however long the text.
    advances = (500, 650, 650) if advancing else (0, 0, 0)
    tables['hmtx'] = struct.pack('>HhHhHh', advances[0], 0, advances[1], 100, advances[2], 50)
    # cmap format 4: 'A' and 'a' to glyph 1, 'V' to glyph 2.
    segments = [(0x41, 0x41, 1), (0x56, 0x56, 2), (0x61, 0x61, 1), (0xFFFF, 0xFFFF, 0)]
    n = len(segments)
    sub = struct.pack('>HHHHHHH', 4, 16 + 8 * n, 0, 2 * n, 4, 1, 2 * n - 4)
    sub += b''.join(struct.pack('>H', s[1]) for s in segments) + b'\0\0'
    sub += b''.join(struct.pack('>H', s[0]) for s in segments)
    sub += b''.join(struct.pack('>h', (s[2] - s[0]) if s[2] else 1) for s in segments)
    sub += b'\0\0' * n
    tables['cmap'] = struct.pack('>HHHHI', 0, 1, 3, 1, 12) + sub
    if kern:  # 'A' 'V' pair moved together
        tables['kern'] = struct.pack('>HHHHHHHHHHHh', 0, 1, 0, 20, 1, 1, 6, 0, 0, 1, 2, -120)
    tags = sorted(tables)
    offset = 12 + 16 * len(tags)
    directory = struct.pack('>IHHHH', 0x10000, len(tags), 32, 1, 16 * len(tags) - 32)
    body = b''
    for tag in tags:
        data = tables[tag]
        directory += struct.pack('>4sIII', tag.encode(), table_checksum(data), offset + len(body),
                                 len(data))
        body += data + b'\0' * (-len(data) % 4)
    return directory + body

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus', 'font')
os.makedirs(here, exist_ok=True)
seeds = {'plain.ttf': font(1000, 800, -200, True), 'tiny-em.ttf': font(16, 800, -200, False),
         'huge-ascender.ttf': font(1000, 32767, -32768, True),
         'tiny-em-no-advance.ttf': font(16, 800, -200, True, advancing=False)}
for name, data in seeds.items():
    with open(os.path.join(here, name), 'wb') as out:
        out.write(data)
