#!/usr/bin/env python3
"""Draws the project wizard's side picture, wizard.png (93 x 220).

Three loose pages drift down into one bound book: what a project does with a site.
Only the standard library is used; shapes are sampled 4 x 4 per pixel for smooth edges.
Run it from this folder to make the picture again: python3 make_wizard_picture.py
"""
import struct
import zlib

WIDTH, HEIGHT, SAMPLES = 93, 220, 4


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def background(x, y):
    # A calm sky: light blue at the top to a deeper blue at the bottom.
    return mix((222, 236, 250), (58, 110, 170), y / HEIGHT)


def inside_rotated_rect(x, y, cx, cy, w, h, cos_a, sin_a):
    dx, dy = x - cx, y - cy
    u = dx * cos_a + dy * sin_a
    v = -dx * sin_a + dy * cos_a
    return abs(u) <= w / 2 and abs(v) <= h / 2, u, v


# Pages: centre, size, rotation as (cos, sin).
PAGES = [
    (30, 40, 34, 44, 0.966, -0.259),
    (62, 78, 34, 44, 0.966, 0.259),
    (34, 118, 34, 44, 0.996, -0.087),
]
BOOK = (46.5, 182, 60, 42)  # centre x, centre y, width, height


def colour_at(x, y):
    c = background(x, y)
    for cx, cy, w, h, ca, sa in PAGES:
        # Shadow first, a little below and to the right.
        shadow, _, _ = inside_rotated_rect(x - 2, y - 2, cx, cy, w, h, ca, sa)
        if shadow:
            c = mix(c, (20, 40, 70), 0.35)
        hit, u, v = inside_rotated_rect(x, y, cx, cy, w, h, ca, sa)
        if hit:
            c = (255, 255, 255)
            if abs(u) > w / 2 - 1 or abs(v) > h / 2 - 1:
                c = (120, 140, 170)  # edge
            elif -h / 2 + 6 < v < h / 2 - 5 and abs(u) < w / 2 - 5:
                row = (v + h / 2 - 6) % 5
                line_end = w / 2 - 5 - (8 if int((v + h / 2) / 5) % 3 == 2 else 0)
                if row < 1.6 and u < line_end:
                    c = (150, 170, 200)  # text lines
            if -h / 2 + 1 < v < -h / 2 + 5 and abs(u) < w / 2 - 5:
                c = (215, 120, 60)  # a heading
    bx, by, bw, bh = BOOK
    if abs(x - bx - 2) <= bw / 2 and abs(y - by - 2) <= bh / 2:
        c = mix(c, (20, 40, 70), 0.4)
    if abs(x - bx) <= bw / 2 and abs(y - by) <= bh / 2:
        c = (196, 84, 40)  # cover
        if x - (bx - bw / 2) < 7:
            c = (150, 60, 28)  # spine
        if abs(y - by) > bh / 2 - 1 or abs(x - bx) > bw / 2 - 1:
            c = (120, 45, 20)
        if abs(y - (by - 4)) < 5 and x - (bx - bw / 2) > 14 and x < bx + bw / 2 - 8:
            c = (250, 236, 200)  # label
    # Dots falling from the pages to the book.
    for dx, dy in ((40, 146), (46, 152), (52, 146), (46, 140)):
        if (x - dx) ** 2 + (y - dy) ** 2 <= 2.2:
            c = (255, 255, 255)
    return c


def render():
    rows = []
    for py in range(HEIGHT):
        row = bytearray([0])  # filter: none
        for px in range(WIDTH):
            total = [0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    c = colour_at(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                    for i in range(3):
                        total[i] += c[i]
            row += bytes(min(255, round(t / SAMPLES**2)) for t in total)
        rows.append(bytes(row))
    return b"".join(rows)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def write_png(path, pixels):
    header = struct.pack(">IIBBBBB", WIDTH, HEIGHT, 8, 2, 0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(pixels, 9)))
        out.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    write_png("wizard.png", render())
