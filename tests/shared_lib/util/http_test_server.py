#!/usr/bin/env python3
"""HTTP server for the HTTP client tests, on 127.0.0.1 only.

Binds a free port, prints it on the first line of standard output and serves
until it is killed, or by itself after a minute at most.
"""
import http.server
import socketserver
import sys
import threading
import time
import urllib.parse

LIFETIME_SECONDS = 60


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def send_text(self, status, body, headers=()):
        data = body.encode()
        self.send_response(status)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(len(data)))
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        self.wfile.write(data)

    def redirect(self, location):
        self.send_text(302, "moved", [("Location", location)])

    def do_GET(self):
        url = urllib.parse.urlparse(self.path)
        query = urllib.parse.parse_qs(url.query)
        port = self.server.server_address[1]
        if url.path == "/ok":
            self.send_text(200, "hello from the test server")
        elif url.path == "/missing":
            self.send_text(404, "no such page")
        elif url.path == "/agent":
            self.send_text(200, self.headers.get("User-Agent", ""))
        elif url.path == "/redirect":
            self.redirect("http://127.0.0.1:%d/ok" % port)
        elif url.path == "/redirect-file":
            self.redirect("file:///etc/hostname")
        elif url.path == "/redirect-ftp":
            self.redirect("ftp://127.0.0.1:%d/ok" % port)
        elif url.path == "/loop":
            self.redirect("/loop")
        elif url.path == "/big":
            self.send_text(200, "x" * int(query["n"][0]))
        elif url.path == "/stall":
            # Accepts the request and never answers; the client has to give up.
            time.sleep(LIFETIME_SECONDS)
        else:
            self.send_text(400, "unknown test path")


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    threading.Timer(LIFETIME_SECONDS, server.shutdown).start()
    server.serve_forever()
    return 0


if __name__ == "__main__":
    sys.exit(main())
