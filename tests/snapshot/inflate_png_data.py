#!/usr/bin/env python3
"""Checks a PNG's image data with Python's zlib alone: the IDAT chunks joined
inflate (zlib.decompress checks the Adler-32) to height x (1 + row bytes)."""
import struct
import sys
import zlib


def chunks(data):
    at = 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        yield kind, data[at + 8:at + 8 + length]
        at += 12 + length


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        print("not a PNG")
        return 1
    found = list(chunks(data))
    width, height, depth = struct.unpack(">IIB", found[0][1][:9])
    stream = b"".join(body for kind, body in found if kind == b"IDAT")
    try:
        rows = zlib.decompress(stream)
    except zlib.error as e:
        print("zlib:", e)
        return 1
    expected = height * (1 + width * 3 * depth // 8)
    print(len(rows), expected)
    return 0 if len(rows) == expected else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
