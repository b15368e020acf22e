#!/usr/bin/env python3
"""An archive tool of the tests' own that unpacks a zip archive slowly, one
entry every 20 ms, so that a test can cut the game in the middle of an
install whatever the machine's speed. Called as the game calls its archive
tool: "x -y -o<folder> <archive>"; without arguments it exits with 0, as
the game's check of the tool expects. It prints nothing while it works:
a tool whose output nobody reads any more would end at its next line."""
import os
import sys
import time
import zipfile

if len(sys.argv) == 1:
    sys.exit(0)
output = next(argument[2:] for argument in sys.argv[1:] if argument.startswith("-o"))
with zipfile.ZipFile(sys.argv[-1]) as archive:
    for entry in archive.infolist():
        archive.extract(entry, output)
        time.sleep(0.02)
