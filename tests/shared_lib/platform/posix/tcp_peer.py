#!/usr/bin/env python3
"""An independent TCP peer for the socket tests, on 127.0.0.1 only.

Listening modes print "PORT <n>" once they listen, then serve one connection:
  echo        echoes everything until the other side closes
  close_mid   sends 40 bytes of a 100-byte message, then closes
  trickle     sends the first 30 bytes one at a time
  no_read     accepts with a tiny receive buffer and never reads
Connecting mode:
  connect <port>   connects, prints "CONNECTED", then "CLOSED" when the
                   server closes the connection (or "OPEN" after 5 seconds)
Every mode ends by itself within 20 seconds.
"""
import socket
import sys
import time

MESSAGE = bytes((i * 7 + 3) % 251 for i in range(100))


def listen(rcvbuf=None):
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    if rcvbuf is not None:
        server.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    server.settimeout(20)
    print("PORT %d" % server.getsockname()[1], flush=True)
    conn, _ = server.accept()
    conn.settimeout(20)
    return conn


def main():
    mode = sys.argv[1]
    if mode == "connect":
        conn = socket.create_connection(("127.0.0.1", int(sys.argv[2])), timeout=5)
        print("CONNECTED", flush=True)
        try:
            data = conn.recv(16)
            print("CLOSED" if not data else "DATA", flush=True)
        except socket.timeout:
            print("OPEN", flush=True)
        except ConnectionResetError:
            print("CLOSED", flush=True)
        return
    if mode == "no_read":
        conn = listen(rcvbuf=4096)
        print("ACCEPTED", flush=True)
        time.sleep(15)
        return
    conn = listen()
    print("ACCEPTED", flush=True)
    if mode == "echo":
        while True:
            data = conn.recv(4096)
            if not data:
                break
            conn.sendall(data)
    elif mode == "close_mid":
        conn.sendall(MESSAGE[:40])
        time.sleep(0.2)
        conn.close()
    elif mode == "trickle":
        for i in range(30):
            conn.sendall(MESSAGE[i:i + 1])
            time.sleep(0.002)
        time.sleep(1)
    conn.close()


if __name__ == "__main__":
    main()
