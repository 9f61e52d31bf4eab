#!/usr/bin/python3
"""The page's files for installing and working offline, made at build time:

  offline_files.py icon IN.png OUT.png FACTOR
      the program's icon (an 8-bit RGB or RGBA PNG, as the native build draws it) with each pixel
      made FACTOR x FACTOR, for the sizes an app's manifest asks for beyond those drawn;
  offline_files.py worker TEMPLATE OUT.js DIR FILE...
      the service worker from its template, its cache named by a hash of the page's files (DIR's
      FILEs) and of the template, so that every change of the page is a new cache.
"""
import hashlib
import json
import os
import struct
import sys
import zlib


def chunks(data):
    pos = 8
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        yield kind, data[pos + 8:pos + 8 + length]
        pos += 12 + length


def unfilter(raw, width, height, bpp):
    stride, rows, prev = width * bpp, [], bytearray(width * bpp)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = row[x - bpp] if x >= bpp else 0
            b = prev[x]
            c = prev[x - bpp] if x >= bpp else 0
            if kind == 1:
                row[x] = (row[x] + a) & 255
            elif kind == 2:
                row[x] = (row[x] + b) & 255
            elif kind == 3:
                row[x] = (row[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[x] = (row[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(row))
        prev = row
    return rows


def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def scaled_icon(source, target, factor):
    data = open(source, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("offline_files.py: %s is not a PNG" % source)
    idat, header = b"", None
    for kind, body in chunks(data):
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    width, height, depth, colour, _, _, interlace = header
    bpp = {2: 3, 6: 4}.get(colour)
    if depth != 8 or bpp is None or interlace != 0:
        sys.exit("offline_files.py: %s is not an 8-bit RGB or RGBA PNG" % source)
    out = bytearray()
    for row in unfilter(zlib.decompress(idat), width, height, bpp):
        wide = b"".join(row[x:x + bpp] * factor for x in range(0, len(row), bpp))
        out += (b"\x00" + wide) * factor
    ihdr = struct.pack(">IIBBBBB", width * factor, height * factor, 8, colour, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(out), 9)) + chunk(b"IEND", b"")
    open(target, "wb").write(png)


def worker(template, target, directory, files):
    text = open(template).read()
    digest = hashlib.sha256(text.encode())
    for name in files:
        digest.update(name.encode() + b"\0")
        digest.update(open(os.path.join(directory, name), "rb").read())
    text = text.replace("@VERSION@", digest.hexdigest()[:16]).replace("@FILES@", json.dumps(files))
    open(target, "w").write(text)


def main():
    if len(sys.argv) == 5 and sys.argv[1] == "icon":
        scaled_icon(sys.argv[2], sys.argv[3], int(sys.argv[4]))
    elif len(sys.argv) >= 6 and sys.argv[1] == "worker":
        worker(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5:])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
