#!/usr/bin/env python3
"""An update server of the tests' own on 127.0.0.1: serves the files of the
folder given as its argument by name. A request for "stall" is held for a
minute without an answer; one for "slow/<name>" gets the file in four
parts that end at its quarters, 0.4 seconds apart; one for "hold/<name>"
gets its first half, then nothing more until the client ends the connection
(for up to a minute), which prints "ended <path>"; one for "uneven/<name>"
gets it in pieces of uneven sizes, none of which ends at a quarter, 0.3
seconds apart. Its first line is
"port <n>"; each request prints "GET <path>"."""
import http.server
import math
import os
import select
import sys
import time

FOLDER = sys.argv[1]


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        print('GET %s' % self.path, flush=True)
        name = self.path.lstrip('/')
        if name == 'stall':
            time.sleep(60)
            return
        slow = name.startswith('slow/')
        hold = name.startswith('hold/')
        uneven = name.startswith('uneven/')
        path = os.path.join(FOLDER, os.path.basename(name))
        if not os.path.isfile(path):
            self.send_error(404)
            return
        with open(path, 'rb') as f:
            body = f.read()
        self.send_response(200)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        if hold:
            self.wfile.write(body[:len(body) // 2])
            self.wfile.flush()
            self.waitForTheClientToEnd()
            return
        if uneven:
            self.send_pieces(body, [0.13, 0.31, 0.46, 0.58, 0.71, 0.88, 1.0], 0.3)
        elif slow:
            self.send_pieces(body, [0.25, 0.5, 0.75, 1.0], 0.4)
        else:
            self.wfile.write(body)

    # The body in pieces that end at these shares of it, a pause after each.
    def send_pieces(self, body, shares, pause):
        start = 0
        for share in shares:
            end = min(len(body), math.ceil(len(body) * share))
            self.wfile.write(body[start:end])
            self.wfile.flush()
            start = end
            time.sleep(pause)

    # The client sends nothing after its request: the socket reads as ready
    # only once the client has closed (or reset) it.
    def waitForTheClientToEnd(self):
        readable, _, _ = select.select([self.connection], [], [], 60)
        if not readable:
            return
        try:
            ended = not self.connection.recv(1)
        except ConnectionError:
            ended = True
        if ended:
            print('ended %s' % self.path, flush=True)

    def log_message(self, *args):
        pass


def main():
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
    server.daemon_threads = True
    print('port %d' % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == '__main__':
    main()
