#!/usr/bin/env python3
"""Stands in for the shim process that owns the Steam connection: it holds the
parent's ends of the game's two pipes, prints every command frame the game
sends, and sends the event bytes the test asks for.

Arguments: the file descriptor the game's commands arrive on, the one the
events go out on, and the one the test's control lines arrive on; then, with
"--answer", the platform it plays: "user=NAME", "language=NAME",
"stat=NAME=VALUE" (a value with a "." is a float statistic) and
"achievement=NAME".

Printed lines: "READY" once; "CMD <hex>" per command frame; "SENT" after each
"SEND <hex>" control line; "STATE <json>" after a "STATE" control line;
"EOF" when the game closes its command end. "EXIT" ends the parent, closing
both pipe ends, as does the end of the control lines.
"""

import json
import os
import select
import struct
import sys


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


def text_at(payload, offset):
    return payload[offset:].split(b"\0", 1)[0].decode("latin-1")


def frame(code, payload=b""):
    return bytes([len(payload) + 1, code]) + payload


def name_bytes(name):
    return name.encode("latin-1") + b"\0"


class Platform:
    def __init__(self, settings):
        self.user = ""
        self.language = ""
        self.stats = {}
        self.achievements = {}
        for setting in settings:
            kind, _, rest = setting.partition("=")
            if kind == "user":
                self.user = rest
            elif kind == "language":
                self.language = rest
            elif kind == "stat":
                name, _, value = rest.partition("=")
                self.stats[name] = float(value) if "." in value else int(value)
            elif kind == "achievement":
                self.achievements[rest] = True

    def answer(self, code, payload):
        """The event frames the platform sends for one command."""
        if code == 2:
            return frame(1, b"\1")
        if code == 3:
            return frame(2, b"\1")
        if code == 4:
            name = text_at(payload, 1)
            self.achievements[name] = payload[0] != 0
            return frame(3, bytes([payload[0], 1]) + name_bytes(name))
        if code == 5:
            name = text_at(payload, 0)
            value = 1 if self.achievements.get(name, False) else 0
            return frame(4, bytes([value]) + struct.pack("<Q", 1700000000 * value) + name_bytes(name))
        if code == 6:
            self.stats = {}
            if payload[0]:
                self.achievements = {}
            return frame(5, bytes([payload[0], 1]))
        if code in (7, 9):
            name = text_at(payload, 4)
            if code == 7:
                self.stats[name] = struct.unpack("<i", payload[:4])[0]
            else:
                self.stats[name] = struct.unpack("<f", payload[:4])[0]
            return frame(code - 1, b"\1" + payload[:4] + name_bytes(name))
        if code == 8:
            name = text_at(payload, 0)
            return frame(7, b"\1" + struct.pack("<i", int(self.stats.get(name, 0))) + name_bytes(name))
        if code == 10:
            name = text_at(payload, 0)
            return frame(9, b"\1" + struct.pack("<f", float(self.stats.get(name, 0.0))) + name_bytes(name))
        if code == 11:
            return frame(10, name_bytes(self.user))
        if code == 12:
            return frame(11, name_bytes(self.language))
        return b""

    def state(self):
        return {"stats": self.stats, "achievements": self.achievements}


def main():
    commands_fd, events_fd, control_fd = (int(value) for value in sys.argv[1:4])
    platform = Platform(sys.argv[5:]) if sys.argv[4:5] == ["--answer"] else None
    say("READY")
    received = b""
    control = b""
    watched = [commands_fd, control_fd]
    while True:
        ready, _, _ = select.select(watched, [], [])
        if commands_fd in ready:
            data = os.read(commands_fd, 4096)
            if not data:
                say("EOF")
                watched.remove(commands_fd)
            received += data
            while received and len(received) > received[0]:
                length = received[0]
                command, received = received[: length + 1], received[length + 1 :]
                say("CMD " + command.hex())
                if platform is not None and length > 0:
                    reply = platform.answer(command[1], command[2:])
                    if reply:
                        os.write(events_fd, reply)
        if control_fd in ready:
            data = os.read(control_fd, 4096)
            if not data:
                return
            control += data
            while b"\n" in control:
                line, control = control.split(b"\n", 1)
                words = line.decode().split()
                if words[:1] == ["SEND"]:
                    os.write(events_fd, bytes.fromhex("".join(words[1:])))
                    say("SENT")
                elif words == ["STATE"]:
                    say("STATE " + json.dumps(platform.state() if platform else {}, sort_keys=True))
                elif words == ["EXIT"]:
                    return


if __name__ == "__main__":
    main()
