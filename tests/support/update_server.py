#!/usr/bin/env python3
"""An update server of the tests' own on 127.0.0.1: serves the files of the
folder given as its argument by name. A request for "stall" is held for a
minute without an answer; one for "slow/<name>" gets the file in four
parts that end at its quarters, 0.4 seconds apart; one for "hold/<name>"
gets its first half, then nothing more until the client ends the connection
(for up to a minute), which prints "ended <path>". Its first line is
"port <n>"; each request prints "GET <path>"."""
import http.server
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
        if not slow:
            self.wfile.write(body)
            return
        start = 0
        for quarter in range(1, 5):
            end = -(-len(body) * quarter // 4)
            self.wfile.write(body[start:end])
            self.wfile.flush()
            start = end
            time.sleep(0.4)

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
