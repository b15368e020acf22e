#!/usr/bin/env python3
"""Prints the checksum of the tech tree in the folder given as argument: the
wrapping 32-bit sum of one CRC-32 per definition file (the tree's own file and
the files of its resource, faction, unit and upgrade folders). A file's CRC-32
runs over its name followed by its content with XML comments, blanks, tabs and
line ends left out."""
import glob
import os
import sys
import zlib


def reduced_xml(data):
    out = bytearray()
    i = 0
    while i < len(data):
        if data[i:i + 4] == b'<!--' and i + 4 < len(data):
            end = data.find(b'-->', i + 2)
            i = len(data) if end < 0 else end + 3
            continue
        if data[i] not in (9, 10, 13, 32):
            out.append(data[i])
        i += 1
    return bytes(out)


def file_sum(path):
    with open(path, 'rb') as f:
        data = f.read()
    return zlib.crc32(os.path.basename(path).encode() + reduced_xml(data))


def main():
    tree = sys.argv[1].rstrip('/')
    name = os.path.basename(tree)
    files = [os.path.join(tree, name + '.xml')]
    for pattern in ('resources/*/', 'factions/*/', 'factions/*/units/*/', 'factions/*/upgrades/*/'):
        for folder in glob.glob(os.path.join(tree, pattern)):
            own = os.path.join(folder, os.path.basename(folder.rstrip('/')) + '.xml')
            if os.path.isfile(own):
                files.append(own)
    print(sum(file_sum(f) for f in files) & 0xFFFFFFFF)


main()
