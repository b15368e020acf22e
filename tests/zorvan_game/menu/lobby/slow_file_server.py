#!/usr/bin/env python3
"""A host's file server that hands out one file in thirds, for the lobby's
download bar to be read while the transfer runs.

Usage: slow_file_server.py PORT FILE GATE

It speaks just enough FTP for one download over a passive data connection on
127.0.0.1, and tells the file's size before the data as the game's own file
server does (SIZE, and in the opening reply "150 ... (N bytes)"). It prints "listening", then "sent 1" once
the first third is out and waits until the file GATE.1 exists, "sent 2" after
the second third (waiting for GATE.2), then sends the rest and ends.
"""
import os
import socket
import sys
import time


def reply(conn, text):
    conn.sendall((text + '\r\n').encode())


def wait_for(path, deadline):
    while not os.path.exists(path):
        if time.time() > deadline:
            sys.exit('no gate ' + path)
        time.sleep(0.05)


def serve(conn, data, gate):
    deadline = time.time() + 120
    passive = None
    reader = conn.makefile('rb')
    reply(conn, '220 ready')
    while True:
        line = reader.readline()
        if not line:
            return
        command = line.decode(errors='replace').strip()
        verb = command.split(' ')[0].upper()
        if verb == 'USER':
            reply(conn, '331 password please')
        elif verb == 'PASS':
            reply(conn, '230 logged in')
        elif verb == 'PWD':
            reply(conn, '257 "/"')
        elif verb == 'CWD':
            reply(conn, '250 ok')
        elif verb == 'TYPE':
            reply(conn, '200 ok')
        elif verb == 'SIZE':
            reply(conn, '213 %d' % len(data))
        elif verb == 'PASV':
            passive = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            passive.bind(('127.0.0.1', 0))
            passive.listen(1)
            port = passive.getsockname()[1]
            reply(conn, '227 Entering Passive Mode (127,0,0,1,%d,%d)' % (port // 256, port % 256))
        elif verb == 'RETR' and passive is not None:
            reply(conn, '150 Sending file (%d bytes)' % len(data))
            data_conn, _ = passive.accept()
            third = len(data) // 3
            data_conn.sendall(data[:third])
            print('sent 1', flush=True)
            wait_for(gate + '.1', deadline)
            data_conn.sendall(data[third:2 * third])
            print('sent 2', flush=True)
            wait_for(gate + '.2', deadline)
            data_conn.sendall(data[2 * third:])
            data_conn.close()
            reply(conn, '226 done')
        elif verb == 'QUIT':
            reply(conn, '221 bye')
            return
        else:
            reply(conn, '502 not here')


def main():
    port, path, gate = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    with open(path, 'rb') as f:
        data = f.read()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(('127.0.0.1', port))
    listener.listen(1)
    print('listening', flush=True)
    conn, _ = listener.accept()
    serve(conn, data, gate)


if __name__ == '__main__':
    main()
