#!/usr/bin/env python3
"""A host of our own that greets one joining player and then sends it hostile
lobby settings in the raw wire form (wire_struct.py): content names that climb
out of the data folders ("../../x" for map, tileset and tech tree, faction
"a"), a faction whose start location is past the rows, and then a faction
count of 9.

hostile_host.py PORT VERSION NEXTFILE
Prints "listening"; sends the count-9 settings once NEXTFILE exists (the test
makes it when the player has taken in the first ones) and then prints "sent";
reads and drops what the player sends until it closes (or 120 s)."""
import os
import socket
import struct
import sys
import threading
import time
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'network'))
from wire_struct import fmt_and_values, launch_block_fields, write_fields  # noqa: E402

INTRO = 'cl128s32shcLL60sc60s60s'
CLIMBING = '../../x'


def settings_block(faction_count, start_locations):
    block = launch_block_fields()

    def put(at, values):
        for offset, value in enumerate(values):
            block[at + offset] = (block[at + offset][0], value)

    put(1, [CLIMBING, CLIMBING, CLIMBING])                       # map, tileset, tech tree
    put(4, ['a'] * 8)                                            # faction types
    put(12, ['hostile host', 'joiner'] + [''] * 6)               # player names
    put(28, [3] * 8)                                             # player statuses
    put(36, ['english'] * 8)                                     # languages
    put(44, [0x1234, 0, 0x2345, 0x3456])                         # map CRC, map group, tileset and tech CRCs
    put(48, ['a'] + [''] * 19)                                   # faction CRC names
    put(68, [0x4567] + [0] * 19)
    put(88, [5, 5, 0, 0, 0, 0, 0, 0])                            # controls: two network players
    put(96, [5] * 8)                                             # multipliers
    put(104, [1, faction_count])                                 # this faction, faction count
    put(106, [0, 1, 0, 0, 0, 0, 0, 0])                           # teams
    put(114, start_locations)
    fmt, values = fmt_and_values(block)
    compressed = zlib.compress(write_fields(fmt, values, False), 5)
    return struct.pack('<bi', 12, len(compressed)) + compressed


def drain(conn, done):
    conn.settimeout(1)
    deadline = time.time() + 120
    while time.time() < deadline:
        try:
            if not conn.recv(65536):
                break
        except socket.timeout:
            continue
        except OSError:
            break
    done.set()


def main():
    port, version, next_file = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(('127.0.0.1', port))
    server.listen(1)
    print('listening', flush=True)
    server.settimeout(120)
    conn, _ = server.accept()
    conn.sendall(write_fields(INTRO, [1, 77, version, 'hostile host', 1, 1, 0, 0, 'english', 0, 'hostile-uuid',
                                      'Linux-x86_64'], False))
    done = threading.Event()
    threading.Thread(target=drain, args=(conn, done), daemon=True).start()
    conn.sendall(settings_block(2, [0, 12, 2, 3, 4, 5, 6, 7]))
    print('first', flush=True)
    deadline = time.time() + 120
    while not os.path.exists(next_file) and time.time() < deadline:
        time.sleep(0.05)
    conn.sendall(settings_block(9, [0, 1, 2, 3, 4, 5, 6, 7]))
    print('sent', flush=True)
    done.wait(120)


if __name__ == '__main__':
    main()
