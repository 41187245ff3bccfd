#!/usr/bin/env python3
# Writes the seed files of fuzz_bmp and fuzz_tga that ImageMagick does not
# write on its own: bit-field layouts, V4 headers, top-down rows, 16-bit and
# colour-map entries of 15/16 bits, run-length grey and 16-bit TGA. Each is a
# 5x3 picture of arbitrary pixels, a few hundred bytes.
import os, random, struct

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus')
W, H = 5, 3
rand = random.Random(5)

def noise(n):
    return bytes(rand.randrange(256) for _ in range(n))

def bmp(bits, header, masks=None, height=H, compression=3):
    row = (W * bits + 31) // 32 * 4
    pixels = noise(row * abs(height))
    after = b''
    info = struct.pack('<IiiHHIIiiII', header, W, height, 1, bits, compression, len(pixels),
                       2835, 2835, 0, 0)
    if masks is not None:
        words = struct.pack('<4I', *masks)
        if header == 40:
            after = words[:12]
        else:
            info += words[:header - 40]
    info += b'\0' * (header - len(info))
    offset = 14 + len(info) + len(after)
    return b'BM' + struct.pack('<IHHI', offset + len(pixels), 0, 0, offset) + info + after + pixels

def tga(kind, bits, pixels, map_bits=0, map_length=0, top=False):
    header = struct.pack('<BBBHHBHHHHBB', 0, 1 if map_length else 0, kind, 0, map_length, map_bits,
                         0, 0, W, H, bits, (0x20 if top else 0) | (8 if 32 in (bits, map_bits) else 0))
    return header + noise(map_length * ((map_bits + 7) // 8)) + pixels

def rle(pixel_bytes, count, low=0, span=256):
    out = b''
    n = 0
    while count:
        run = min(count, 1 + n * 3 % 5)
        one = lambda: bytes([low + rand.randrange(span)]) + noise(pixel_bytes - 1)
        if n % 2 == 0:
            out += bytes([0x80 | (run - 1)]) + one()
        else:
            out += bytes([run - 1]) + b''.join(one() for _ in range(run))
        count -= run
        n += 1
    return out

seeds = {
    'bmp/argb1555-v5.bmp': bmp(16, 124, (0x7C00, 0x03E0, 0x001F, 0x8000)),
    'bmp/bgr565-fields.bmp': bmp(16, 40, (0x001F, 0x07E0, 0xF800, 0)),
    'bmp/rgb555.bmp': bmp(16, 40, compression=0),
    'bmp/abgr32-v4.bmp': bmp(32, 108, (0xFF, 0xFF00, 0xFF0000, 0xFF000000)),
    'bmp/xrgb32-top.bmp': bmp(32, 40, (0xFF0000, 0xFF00, 0xFF, 0), height=-H),
    'bmp/rgb32-plain.bmp': bmp(32, 40, compression=0),
    'tga/colourmap16.tga': tga(1, 8, bytes(rand.randrange(9) for _ in range(W * H)), 16, 9),
    'tga/colourmap32-top.tga': tga(1, 8, bytes(rand.randrange(9) for _ in range(W * H)), 32, 9,
                                   top=True),
    'tga/rgb16.tga': tga(2, 16, noise(W * H * 2)),
    'tga/rle16.tga': tga(10, 16, rle(2, W * H)),
    'tga/rle-grey-top.tga': tga(11, 8, rle(1, W * H), top=True),
}
for name, data in seeds.items():
    with open(os.path.join(here, name), 'wb') as f:
        f.write(data)
