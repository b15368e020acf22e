#!/usr/bin/env python3
"""The master server's content catalogue and its downloads, for the tests,
on 127.0.0.1. Its first line is "port <n>"; then "GET <path>" for each
request, at once.

  /show...ForZorvan.php?...  the file <root>/catalogue/<script name>.txt
  /files/<path>              the file <root>/files/<path>
  /drop/<path>               half of that file, then the connection is closed
  /png/<rrggbb>/<name>       a 64 x 64 PNG of that one colour
  /hold/<path>               taken and never answered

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
            elif path.startswith('/png/'):
                colour = bytes.fromhex(path.split('/')[2])
                self.send_body(solid_png(colour))
            else:
                self.send_error(404)

        def send_file(self, file_path, drop=False):
            real = os.path.realpath(file_path)
            if not real.startswith(os.path.realpath(root) + os.sep) or not os.path.isfile(real):
                self.send_error(404)
                return
            with open(real, 'rb') as source:
                body = source.read()
            self.send_body(body, drop)

        def send_body(self, body, drop=False):
            self.send_response(200)
            self.send_header('Content-Length', str(len(body)))
            self.end_headers()
            if drop:
                self.wfile.write(body[:len(body) // 2])
                self.wfile.flush()
                self.close_connection = True
                self.connection.shutdown(2)
                return
            self.wfile.write(body)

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
