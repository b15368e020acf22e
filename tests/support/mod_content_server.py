#!/usr/bin/env python3
"""The master server's content catalogue and its downloads, for the tests,
on 127.0.0.1. Its first line is "port <n>"; then "GET <path>" for each
request, at once.

  /show...ForZorvan.php?...  the file <root>/catalogue/<script name>.txt
  /files/<path>              the file <root>/files/<path>
  /drop/<path>               half of that file, then the connection is closed
  /png/<rrggbb>/<name>       a 64 x 64 PNG of that one colour
  /hold/<path>               taken and never answered
  /slow/<path>               that file in 20 pieces over about two seconds
  /huge/<path>               2 GiB announced, zeros sent for as long as the
                             client reads (made as they go, never stored)
  /endless/<path>            zeros with no length, for as long as the client reads
  /trickle/<path>            a large length announced, then 64 bytes a second

With --hold every catalogue request is taken and never answered."""
import argparse
import http.server
import os
import struct
import sys
import time
import zlib


def solid_png(rgb, size=64):
    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)
    row = b'\x00' + bytes(rgb) * size
    header = struct.pack('>IIBBBBB', size, size, 8, 2, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(row * size)) +
            chunk(b'IEND', b''))


def make_handler(root, hold):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = 'HTTP/1.1'

        def do_GET(self):
            print('GET %s' % self.path, flush=True)
            path = self.path.split('?', 1)[0]
            if path.endswith('ForZorvan.php'):
                if hold:
                    time.sleep(3600)
                    return
                self.send_file(os.path.join(root, 'catalogue', path.lstrip('/') + '.txt'))
            elif path.startswith('/files/'):
                self.send_file(os.path.join(root, 'files', path[len('/files/'):]))
            elif path.startswith('/drop/'):
                self.send_file(os.path.join(root, 'files', path[len('/drop/'):]), drop=True)
            elif path.startswith('/hold/'):
                time.sleep(3600)
            elif path.startswith('/slow/'):
                self.send_file(os.path.join(root, 'files', path[len('/slow/'):]), slow=True)
            elif path.startswith('/huge/'):
                self.send_stream(2 << 30, 1 << 16, 0)
            elif path.startswith('/endless/'):
                self.send_stream(None, 1 << 16, 0)
            elif path.startswith('/trickle/'):
                self.send_stream(1 << 20, 64, 1.0)
            elif path.startswith('/png/'):
                colour = bytes.fromhex(path.split('/')[2])
                self.send_body(solid_png(colour))
            else:
                self.send_error(404)

        def send_file(self, file_path, drop=False, slow=False):
            real = os.path.realpath(file_path)
            if not real.startswith(os.path.realpath(root) + os.sep) or not os.path.isfile(real):
                self.send_error(404)
                return
            with open(real, 'rb') as source:
                body = source.read()
            self.send_body(body, drop, slow)

        def send_body(self, body, drop=False, slow=False):
            self.send_response(200)
            self.send_header('Content-Length', str(len(body)))
            self.end_headers()
            if drop:
                self.wfile.write(body[:len(body) // 2])
                self.wfile.flush()
                self.close_connection = True
                self.connection.shutdown(2)
                return
            if slow:
                step = max(1, len(body) // 20 + 1)
                try:
                    for start in range(0, len(body), step):
                        self.wfile.write(body[start:start + step])
                        self.wfile.flush()
                        time.sleep(0.1)
                except OSError:
                    pass
                return
            self.wfile.write(body)

        # Zeros in blocks of block bytes, a pause after each, until length
        # bytes (None: no end, the connection's close ends the body) or the
        # client goes.
        def send_stream(self, length, block, pause):
            self.send_response(200)
            if length is None:
                self.close_connection = True
            else:
                self.send_header('Content-Length', str(length))
            self.end_headers()
            zeros = bytes(block)
            sent = 0
            try:
                while length is None or sent < length:
                    self.wfile.write(zeros)
                    self.wfile.flush()
                    sent += block
                    if pause:
                        time.sleep(pause)
            except OSError:
                pass
            print('SENT %s %d' % (self.path, sent), flush=True)

        def log_message(self, *args):
            pass

    return Handler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--root', required=True)
    parser.add_argument('--hold', action='store_true')
    args = parser.parse_args()
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), make_handler(args.root, args.hold))
    server.daemon_threads = True
    print('port %d' % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == '__main__':
    sys.exit(main())
