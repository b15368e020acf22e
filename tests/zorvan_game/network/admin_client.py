#!/usr/bin/env python3
"""admin_client.py PORT WAIT_SECONDS: connects to 127.0.0.1:PORT, sends nothing,
and prints what arrives until the other end closes, then "closed"; "timeout"
when nothing more came within WAIT_SECONDS, "refused" when the connection was
refused."""
import socket
import sys


def main():
    port, wait = int(sys.argv[1]), float(sys.argv[2])
    try:
        sock = socket.create_connection(('127.0.0.1', port), 3)
    except OSError:
        print('refused', flush=True)
        return
    sock.settimeout(wait)
    data = b''
    end = 'closed'
    try:
        while True:
            chunk = sock.recv(65536)
            if not chunk:
                break
            data += chunk
    except socket.timeout:
        end = 'timeout'
    sys.stdout.write(data.decode(errors='replace'))
    print('\n' + end, flush=True)


if __name__ == '__main__':
    main()
