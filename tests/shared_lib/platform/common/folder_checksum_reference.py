#!/usr/bin/env python3
"""Reference folder sums, written apart from the C++ code to check it.

Usage: folder_checksum_reference.py FILTER SEARCH_PATH... [-- FILTER SEARCH_PATH...]...
Each group of arguments is one query: a file filter (a path ending, possibly
empty) and search paths, each a folder followed by "*" (or "*."). For each
query, prints one line "SUM<TAB>PATH" per summed file, in the walk order
(each folder's own files in the order the folder lists them, then each
sub-folder in turn), then a line "total SUM". SUM is a file's CRC-32 (zlib)
over its name followed by its content, XML content without layout bytes and
comments; the total adds the file sums modulo 2**32.
"""
import os
import sys
import zlib

LAYOUT_BYTES = b"\t\n\r "


def xml_reduced(data):
    kept = bytearray()
    in_comment = False
    for i, byte in enumerate(data):
        if in_comment:
            if byte == ord(">") and i >= 3 and data[i - 2:i] == b"--":
                in_comment = False
            continue
        if byte == ord("<") and i + 4 < len(data) and data[i + 1:i + 4] == b"!--":
            in_comment = True
            continue
        if byte in LAYOUT_BYTES:
            continue
        kept.append(byte)
    return bytes(kept)


def file_sum(path):
    try:
        with open(path, "rb") as f:
            content = f.read()
    except OSError:
        return 0
    if path.endswith(".xml"):
        content = xml_reduced(content)
    name = path.replace("\\", "/").rsplit("/", 1)[-1]
    return zlib.crc32(name.encode("utf-8") + content)


def walk(folder, file_filter, out):
    # os.listdir keeps the order in which the folder lists its entries.
    names = [n for n in os.listdir(folder) if not n.startswith(".")]
    for name in names:
        path = folder + name
        if os.path.isdir(path):
            continue
        if path.endswith(".") or path.endswith(".git"):
            continue
        if not path.endswith(file_filter):
            continue
        out.append(path)
    for name in names:
        path = folder + name
        if os.path.isdir(path) and not os.path.islink(path):
            walk(path + "/", file_filter, out)


def query(file_filter, search_paths):
    files = []
    for search_path in search_paths:
        if search_path.endswith("*."):
            search_path = search_path[:-1]
        assert search_path.endswith("*"), search_path
        folder = search_path[:-1]
        if os.path.isdir(folder):
            walk(folder, file_filter, files)
    total = 0
    for path in files:
        value = file_sum(path)
        total = (total + value) % 2**32
        print("%d\t%s" % (value, path))
    print("total %d" % total)


def main():
    group = []
    for argument in sys.argv[1:] + ["--"]:
        if argument == "--":
            query(group[0], group[1:])
            group = []
        else:
            group.append(argument)


if __name__ == "__main__":
    main()
