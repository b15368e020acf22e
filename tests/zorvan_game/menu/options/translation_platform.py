#!/usr/bin/env python3
"""A translation platform on loopback for the custom-translation tests.

usage: translation_platform.py FOLDER MODE LANGUAGE_NAME

Makes a test authority and a certificate for 127.0.0.1 with openssl in
FOLDER, then serves https on a free port of 127.0.0.1 and prints
"READY <port> <authority file>". MODE "answer" replies to
/details/<file> with the language details (code pt_BR, name LANGUAGE_NAME)
and to /content/<language>/<file> with a file text; MODE "silent" takes
the connection and never answers; MODE "redirect" answers /details/<file>
with a redirection to the same path on 127.0.0.2, where a second server
with the same certificate answers as "answer" does; MODE "broken-fonts"
answers as "answer" does with a file whose font keys a font cannot be made
from (a size that is no number, a huge count, a flag that is no boolean). Each request's host,
path and whether it came with the expected basic authentication ("tester"
/ "s3cret-pw") is appended to FOLDER/requests.log.
"""
import base64
import http.server
import os
import socket
import ssl
import subprocess
import sys
import threading

folder, mode, language_name = sys.argv[1:4]


def openssl(*arguments):
    subprocess.run(["openssl"] + list(arguments), check=True, cwd=folder,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Test Authority",
        "-keyout", "ca.key", "-out", "ca.pem")
with open(os.path.join(folder, "san.ext"), "w") as ext:
    ext.write("subjectAltName=IP:127.0.0.1,IP:127.0.0.2\nbasicConstraints=CA:FALSE\n")
openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=127.0.0.1", "-keyout", "server.key",
        "-out", "server.csr")
openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
        "-days", "2", "-extfile", "san.ext", "-out", "server.pem")

expected = "Basic " + base64.b64encode(b"tester:s3cret-pw").decode()


class Platform(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        authorised = self.headers.get("Authorization") == expected
        with open(os.path.join(folder, "requests.log"), "a") as log:
            log.write("%s %s %s\n" % (self.server.server_address[0], self.path, "auth" if authorised else "noauth"))
        if mode == "redirect" and self.server.server_address[0] == "127.0.0.1" and self.path.startswith("/details/"):
            self.send_response(302)
            self.send_header("Location", "https://127.0.0.2:%d%s" % (self.server.server_address[1], self.path))
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if self.path.startswith("/details/"):
            body = '{"languages": [{"code": "pt_BR", "name": "%s", "x": 1}]}' % language_name
        elif self.path.startswith("/content/") and mode == "broken-fonts":
            body = ('{"content": "Ok=Tudo bem\\nFONT_BASE_SIZE=abc\\nFONT_CHARCOUNT=2000000000\\n'
                    'FONT_MULTIBYTE=talvez\\n"}')
        elif self.path.startswith("/content/"):
            body = '{"x": 2, "content": "Ok=Tudo bem\\nSave=Salvar\\nLine=a\\\\nb\\n",\n"y": 3}'
        else:
            self.send_response(404)
            self.end_headers()
            return
        data = body.encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def log_message(self, *arguments):
        pass


if mode == "silent":
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print("READY %d %s" % (listener.getsockname()[1], os.path.join(folder, "ca.pem")), flush=True)
    held = []
    while True:
        connection, _ = listener.accept()
        held.append(connection)
else:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(folder, "server.pem"), os.path.join(folder, "server.key"))

    def secure_server(address, port):
        made = http.server.HTTPServer((address, port), Platform)
        made.socket = context.wrap_socket(made.socket, server_side=True)
        return made

    server = secure_server("127.0.0.1", 0)
    if mode == "redirect":
        other = secure_server("127.0.0.2", server.server_address[1])
        threading.Thread(target=other.serve_forever, daemon=True).start()
    print("READY %d %s" % (server.server_address[1], os.path.join(folder, "ca.pem")), flush=True)
    server.serve_forever()
