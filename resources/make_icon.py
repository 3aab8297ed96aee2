#!/usr/bin/env python3
"""Draws the saver's icon: a round plasma disc in the 16 standard colours.

Writes Glimmora.ico (one 32 x 32 image, 4 bits per pixel, with its mask).
Run it again after changing the drawing and commit both files:
    python3 resources/make_icon.py resources/Glimmora.ico
"""
import math
import struct
import sys

SIZE = 32

# The 16 colours of the standard palette, as (red, green, blue).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]

# A colour band from deep blue through green and yellow to red and magenta,
# as indices into PALETTE.
BAND = [4, 12, 6, 14, 2, 10, 11, 3, 1, 9, 13, 5]


def pixel(x, y):
    """Palette index of a pixel, or None where the icon is transparent."""
    cx = x - (SIZE - 1) / 2
    cy = y - (SIZE - 1) / 2
    radius = math.hypot(cx, cy)
    if radius > 15.5:
        return None
    if radius > 14.3:
        return 0  # a black rim
    value = (math.sin(x / 3.1) + math.sin(y / 4.3)
             + math.sin((x + y) / 5.2) + math.sin(radius / 2.2))
    band = int((value + 4) / 8 * len(BAND) * 2) % len(BAND)
    return BAND[band]


def icon_bytes():
    rows = [[pixel(x, y) for x in range(SIZE)] for y in range(SIZE)]
    colour_rows = []
    mask_rows = []
    for row in reversed(rows):  # bitmaps are stored bottom-up
        nibbles = [0 if p is None else p for p in row]
        colour_rows.append(bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, SIZE, 2)))
        bits = 0
        for p in row:
            bits = (bits << 1) | (1 if p is None else 0)
        mask_rows.append(bits.to_bytes(SIZE // 8, "big"))  # rows of 32 bits are 4-byte aligned
    colours = b"".join(colour_rows)
    mask = b"".join(mask_rows)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0,
                         len(colours) + len(mask), 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    image = header + palette + colours + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "Glimmora.ico"
    with open(out, "wb") as f:
        f.write(icon_bytes())


if __name__ == "__main__":
    main()
