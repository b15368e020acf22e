#!/usr/bin/env python3
"""A master server of the tests' own on 127.0.0.1: answers every GET with "OK"
and prints "GET <path as received>" for each request, at once. Its first line
is "port <n>"."""
import http.server


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        print('GET %s' % self.path, flush=True)
        body = b'OK'
        self.send_response(200)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def main():
    server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
    print('port %d' % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == '__main__':
    main()
