#!/usr/bin/env python3
"""slot_watcher.py PORT NAME LIFE_SECONDS: a joining player of our own on
127.0.0.1:PORT that speaks the raw wire form (server_peer.py's functions) and
only watches: for every settings or launch block the host sends it prints

  settings <kind> <map> <own slot> <slot>:<control>:<name> ...

one entry per faction below the block's faction count, in slot order (spaces
in names become "_"). A launch (kind 4) is answered with the client's Ready of
the start barrier. It prints "greeted <key> <index>" after the greeting and
"closed" at the end."""
import os
import queue
import struct
import sys
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "network"))
import server_peer  # noqa: E402
from wire_struct import launch_block_fields, read_fields, write_fields  # noqa: E402

FIELDS = launch_block_fields()
FORMAT = "".join(field[0] for field in FIELDS)
# Places in the block: after description, map, tileset, tech come the eight
# faction types and the eight player names; the controls, multipliers, this
# faction, count, teams and start locations follow the faction checksums.
NAMES_AT = 4 + 8
CONTROLS_AT = 4 + 8 * 3 + 8 + 8 + 4 + 20 + 20
THIS_AT = CONTROLS_AT + 16
COUNT_AT = THIS_AT + 1
LOCATIONS_AT = COUNT_AT + 1 + 8


def describe(kind, values):
    count = values[COUNT_AT]
    rows = []
    for faction in range(max(0, min(count, 8))):
        rows.append((values[LOCATIONS_AT + faction], values[CONTROLS_AT + faction], values[NAMES_AT + faction]))
    rows.sort()
    own = values[THIS_AT]
    own_slot = values[LOCATIONS_AT + own] if 0 <= own < 8 else -1
    return "settings %d %s %d %s" % (kind, values[1], own_slot,
                                  " ".join("%d:%d:%s" % (s, c, n.replace(" ", "_")) for s, c, n in rows))


def main():
    port, name, life = int(sys.argv[1]), sys.argv[2], float(sys.argv[3])
    deadline = time.time() + life
    sock = server_peer.connect("127.0.0.1", port, "", 0)
    try:
        kind, body = server_peer.read_message(sock, deadline)
        intro = server_peer.unpack(server_peer.INTRO, body)
        key, index, version = intro[0], intro[3], intro[1]
        head = server_peer.pack("cl", [1, key])
        others = server_peer.pack("32shcLL60sc60s60s",
                                  [name, -1, 1, 0, intro[6], "english", 0, name.lower() + "-uuid", "Linux-test"])
        sock.sendall(head + server_peer.version_field(version, "") + others)
        print("greeted %d %d" % (key, index), flush=True)
        # A reader of its own: a message is read whole or not at all.
        messages = queue.Queue()

        def read():
            try:
                while True:
                    messages.put(server_peer.read_message(sock, deadline))
            except (server_peer.Closed, OSError):
                messages.put((None, None))

        threading.Thread(target=read, daemon=True).start()
        last_ping = 0
        while time.time() < deadline:
            # A silent client looks lost to the host: ping as the game does.
            if time.time() - last_ping > 2:
                sock.sendall(write_fields("clq", [2, 5, int(time.time() * 1000)], False))
                last_ping = time.time()
            try:
                kind, body = messages.get(timeout=1)
            except queue.Empty:
                continue
            if kind is None:
                break
            if kind in (4, 12) and len(body) == server_peer.LAUNCH_BLOCK:
                print(describe(kind, read_fields(FORMAT, body, False)[0]), flush=True)
                if kind == 4:
                    sock.sendall(struct.pack("<bI", 3, 0))
    except (server_peer.Closed, OSError):
        pass
    print("closed", flush=True)


if __name__ == "__main__":
    main()
