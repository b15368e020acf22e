#!/usr/bin/env python3
"""A host's side of the file transfer that misbehaves on purpose.

transfer_host.py PORT CONTENT_FILE MODE...
Listens on 127.0.0.1:PORT, prints "listening", then serves one request per
MODE in turn with the bytes of CONTENT_FILE, printing "done MODE" after each.
The checksum is worked out here from
the format alone: CRC-32 of the requested name's last step, then the bytes.
MODE: ok | size=N (announce N bytes) | cut (send half, then close) |
badcrc (announce a wrong checksum).
"""
import socket
import struct
import sys
import zlib

RECORD = 256
CHUNK = 512


def receive_exactly(connection, count):
    data = b""
    while len(data) < count:
        part = connection.recv(count - len(data))
        if not part:
            raise EOFError("peer went")
        data += part
    return data


def record(code, name, size, crc):
    encoded = name.encode()[:242]
    return bytes([code]) + encoded + b"\0" * (243 - len(encoded)) + struct.pack("<qI", size, crc)


def serve(listener, mode, content):
    connection, _ = listener.accept()
    connection.settimeout(10)
    request = receive_exactly(connection, RECORD)
    name = request[1:244].split(b"\0", 1)[0].decode()
    connection.sendall(bytes([71]) + request[1:])
    last_step = name.replace("\\", "/").rsplit("/", 1)[-1]
    crc = zlib.crc32(content, zlib.crc32(last_step.encode())) & 0xFFFFFFFF
    size = len(content)
    if mode.startswith("size="):
        size = int(mode[5:])
    if mode == "badcrc":
        crc = (crc + 1) & 0xFFFFFFFF
    connection.sendall(record(32, name, size, crc))
    try:
        receive_exactly(connection, RECORD)
        if mode == "cut":
            connection.sendall(content[: len(content) // 2])
            connection.close()
            return
        for offset in range(0, len(content) + 1, CHUNK):
            connection.sendall(content[offset : offset + CHUNK])
            receive_exactly(connection, RECORD)
    except (EOFError, OSError):
        pass
    connection.close()


def main():
    port, content_file, modes = int(sys.argv[1]), sys.argv[2], sys.argv[3:]
    content = open(content_file, "rb").read()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(1)
    listener.settimeout(20)
    print("listening", flush=True)
    for mode in modes:
        serve(listener, mode, content)
        print("done " + mode, flush=True)


if __name__ == "__main__":
    main()
