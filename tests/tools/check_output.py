#!/usr/bin/env python3
"""Checks an output file against its format, independently of the C++ code.

Usage: check_output.py OUTPUT [VIEWER_SIZE] [--dump DIR]
Prints one line per entry (number, name, content size) and exits 1 on the first fault.
"""
import io
import sys
import zipfile
import zlib

KEY = 6394


def unscramble(data: bytes) -> bytes:
    key, out = KEY, bytearray()
    for c in data:
        out.append(c ^ (key >> 8))
        key = ((key + c) * 71674 + 68077) % 65536
    return bytes(out)


def checksum(data: bytes) -> bytes:
    return b"%08X" % zlib.adler32(data)


def fail(message: str) -> None:
    print("FAULT: " + message)
    sys.exit(1)


def main() -> None:
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    dump = sys.argv[sys.argv.index("--dump") + 1] if "--dump" in sys.argv else None
    if dump:
        args.remove(dump)
    data = open(args[0], "rb").read()
    v = int(args[1]) if len(args) > 1 else 0
    block = data[v:v + 404]
    if block[:7] != b"*M2E*7A":
        fail("no settings block marker at %d" % v)
    d, t = int(block[7:17]), int(block[17:27])
    if t != len(data):
        fail("T %d is not the file size %d" % (t, len(data)))
    if checksum(block[27:396]) != block[396:404]:
        fail("settings checksum")
    settings = unscramble(block[27:396])
    if len(settings) != 369 or settings[4:6] != b" 3":
        fail("settings text")
    scrambled, check = data[d:-8], data[-8:]
    if checksum(scrambled) != check:
        fail("directory checksum")
    fields = unscramble(scrambled).split(b"|")
    if fields[-1] != b"" or (len(fields) - 1) % 3:
        fail("directory rows")
    rows = [fields[i:i + 3] for i in range(0, len(fields) - 1, 3)]
    if rows[-1][1:] != [b"STOP", b"00000000"] or int(rows[-1][0]) != d:
        fail("closing row")
    if int(rows[0][0]) != v + 404:
        fail("first entry does not follow the settings block")
    for n, (row, following) in enumerate(zip(rows, rows[1:]), start=1):
        start, end = int(row[0]), int(following[0])
        archive = data[start:end]
        if end < start or checksum(archive) != row[2]:
            fail("entry %d checksum" % n)
        with zipfile.ZipFile(io.BytesIO(archive)) as z:
            infos = z.infolist()
            if len(infos) != 1 or infos[0].filename != "...hs4tda.":
                fail("entry %d must hold the one member ...hs4tda." % n)
            if infos[0].flag_bits & 1:
                fail("entry %d is encrypted" % n)
            content = z.read(infos[0])  # checks the CRC
        print("%d\t%s\t%d" % (n, row[1].decode("utf-8", "replace"), len(content)))
        if dump:
            with open("%s/%04d" % (dump, n), "wb") as f:
                f.write(content)


main()
