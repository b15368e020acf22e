#!/usr/bin/env python3
"""A master server of the tests' own on 127.0.0.1: answers every GET with "OK"
(or the text given with --reply) and prints "GET <path as received>" for each
request, at once. With --silent it takes connections, prints "accepted" for
each and never answers. Its first line is "port <n>"."""
import argparse
import http.server
import socket
import threading


def serve(reply):
    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            print('GET %s' % self.path, flush=True)
            body = reply.encode()
            self.send_response(200)
            self.send_header('Content-Length', str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *args):
            pass

    server = http.server.HTTPServer(('127.0.0.1', 0), Handler)
    print('port %d' % server.server_address[1], flush=True)
    server.serve_forever()


def serve_silently():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(('127.0.0.1', 0))
    listener.listen(16)
    print('port %d' % listener.getsockname()[1], flush=True)
    held = []
    while True:
        connection, _ = listener.accept()
        held.append(connection)
        print('accepted', flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--reply', default='OK')
    parser.add_argument('--silent', action='store_true')
    args = parser.parse_args()
    if args.silent:
        serve_silently()
    else:
        serve(args.reply)


if __name__ == '__main__':
    main()
