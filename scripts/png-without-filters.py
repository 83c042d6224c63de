#!/usr/bin/env python3
# Rewrites an 8-bit RGBA PNG with the same pixels, every row stored without a filter and
# compressed at zlib level 9. The login screen decodes its two pictures before its first
# paint; undoing the per-row filters that the renderer chose cost about a quarter of that.
#   png-without-filters.py <in.png> <out.png>
import sys, zlib, struct
def chunks(d):
    i = 8
    while i < len(d):
        l, = struct.unpack('>I', d[i:i+4]); t = d[i+4:i+8]; c = d[i+8:i+8+l]
        yield t, c
        i += 12 + l
def paeth(a, b, c):
    p = a + b - c; pa = abs(p - a); pb = abs(p - b); pc = abs(p - c)
    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)
src, dst = sys.argv[1], sys.argv[2]
d = open(src, 'rb').read()
cs = list(chunks(d))
ihdr = [c for t, c in cs if t == b'IHDR'][0]
w, h, bd, ct, comp, flt, inter = struct.unpack('>IIBBBBB', ihdr)
assert bd == 8 and ct == 6 and inter == 0
bpp = 4; stride = w * bpp
raw = zlib.decompress(b''.join(c for t, c in cs if t == b'IDAT'))
prev = bytearray(stride); out = bytearray()
for y in range(h):
    f = raw[y * (stride + 1)]; line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
    for x in range(stride):
        a = line[x - bpp] if x >= bpp else 0; b = prev[x]; c = prev[x - bpp] if x >= bpp else 0
        if f == 1: line[x] = (line[x] + a) & 255
        elif f == 2: line[x] = (line[x] + b) & 255
        elif f == 3: line[x] = (line[x] + ((a + b) >> 1)) & 255
        elif f == 4: line[x] = (line[x] + paeth(a, b, c)) & 255
    out += b'\0' + line; prev = line
def chunk(t, c):
    return struct.pack('>I', len(c)) + t + c + struct.pack('>I', zlib.crc32(t + c) & 0xffffffff)
res = d[:8]
done = False
for t, c in cs:
    if t == b'IDAT':
        if not done:
            res += chunk(b'IDAT', zlib.compress(bytes(out), 9)); done = True
    else:
        res += chunk(t, c)
open(dst, 'wb').write(res)
print(src, len(d), '->', len(res))
