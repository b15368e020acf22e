#!/usr/bin/env python3
"""A master server of the tests' own on 127.0.0.1: answers every GET with "OK"
(or the text given with --reply, or the contents of --reply-file as it is at
the request) and prints "GET <path as received>" for each request, at once.
--route PREFIX=FILE answers the paths that begin with PREFIX with that file
as it is at the request (404 while it does not exist, with the text of
--missing-page as its error page); the first matching route wins. With
--list-announced, "/addServerInfo.php?..." records the announced game (by its uuid) and "/showServersForZorvan.php" lists the games
recorded, one line of the browser's 14 fields each, at the address the
announcement came from. --delay SECONDS waits that long before each
answer and prints "answered" after it. With --silent it takes connections, prints
"accepted" for each and never answers. Its first line is "port <n>"."""
import argparse
import http.server
import socket
import threading
import time
import urllib.parse


def file_text(path):
    try:
        with open(path, 'rb') as f:
            return f.read()
    except OSError:
        return None


def announced_line(fields, address):
    def get(name, default=''):
        return fields.get(name, [default])[0]
    return '|'.join([get('zorvanVersion'), get('platform'), get('binaryCompileDate'), get('serverTitle'),
                     address, get('tech'), get('map'), get('tileset'), get('activeSlots', '0'),
                     get('networkSlots', '0'), get('connectedClients', '0'), get('externalconnectport', '0'),
                     get('country', ''), get('gameStatus', '0')])


def serve(reply, reply_file, routes, list_announced, delay, missing_page=''):
    games = {}
    lock = threading.Lock()

    def body_for(path):
        if list_announced and path.startswith('/addServerInfo.php'):
            fields = urllib.parse.parse_qs(urllib.parse.urlsplit(path).query, keep_blank_values=True)
            with lock:
                key = fields.get('gameUUID', fields.get('uuid', ['']))[0]
                if fields.get('gameCmd', [''])[0] == 'gameOver':
                    games.pop(key, None)
                else:
                    games[key] = fields
            return b'OK'
        if list_announced and path.startswith('/showServersForZorvan.php'):
            with lock:
                return ''.join(announced_line(f, '127.0.0.1') + '\n' for f in games.values()).encode()
        for prefix, route_file in routes:
            if path.startswith(prefix):
                return file_text(route_file)
        if reply_file is not None:
            return file_text(reply_file)
        return reply.encode()

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_GET(self):
            print('GET %s' % self.path, flush=True)
            time.sleep(delay)
            body = body_for(self.path)
            if body is None:
                page = missing_page.encode()
                self.send_response(404)
                self.send_header('Content-Length', str(len(page)))
                self.end_headers()
                self.wfile.write(page)
                return
            self.send_response(200)
            self.send_header('Content-Length', str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            if delay > 0:
                print('answered', flush=True)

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
    parser.add_argument('--reply-file')
    parser.add_argument('--route', action='append', default=[])
    parser.add_argument('--list-announced', action='store_true')
    parser.add_argument('--delay', type=float, default=0.0)
    parser.add_argument('--silent', action='store_true')
    parser.add_argument('--missing-page', default='')
    args = parser.parse_args()
    if args.silent:
        serve_silently()
    else:
        routes = [tuple(route.split('=', 1)) for route in args.route]
        serve(args.reply, args.reply_file, routes, args.list_announced, args.delay, args.missing_page)


if __name__ == '__main__':
    main()
