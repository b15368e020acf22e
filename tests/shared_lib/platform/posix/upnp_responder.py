#!/usr/bin/env python3
"""A stand-in internet gateway for the UPnP tests, on loopback only.

Answers SSDP searches that reach it on 127.0.0.1 (group 239.255.255.250, port
1900, joined on the loopback interface) with the location of its root
description, serves that description over HTTP on 127.0.0.1, and answers the
SOAP actions GetExternalIPAddress, AddPortMapping and DeletePortMapping. Prints
"READY <http port>" once it serves, then one line per action:
  CALL <action> <name>=<value> ...   (values percent-encoded)
With --permanent-only it refuses leases other than 0 (UPnP error 725), as some
gateways do. Ends by itself after 60 seconds.
"""
import http.server
import re
import socket
import struct
import sys
import threading
import time
import urllib.parse

GROUP = "239.255.255.250"
PERMANENT_ONLY = "--permanent-only" in sys.argv
ENVELOPE = ('<?xml version="1.0"?><s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/" '
            's:encodingStyle="http://schemas.xmlsoap.org/soap/encoding/"><s:Body>%s</s:Body></s:Envelope>')
SERVICE = "urn:schemas-upnp-org:service:WANIPConnection:1"
lock = threading.Lock()


def say(line):
    with lock:
        print(line, flush=True)


def root_description(port):
    return ("""<?xml version="1.0"?>
<root xmlns="urn:schemas-upnp-org:device-1-0">
<specVersion><major>1</major><minor>0</minor></specVersion>
<URLBase>http://127.0.0.1:%d/</URLBase>
<device>
<deviceType>urn:schemas-upnp-org:device:InternetGatewayDevice:1</deviceType>
<friendlyName>Test gateway</friendlyName>
<deviceList><device>
<deviceType>urn:schemas-upnp-org:device:WANDevice:1</deviceType>
<serviceList><service>
<serviceType>urn:schemas-upnp-org:service:WANCommonInterfaceConfig:1</serviceType>
<serviceId>urn:upnp-org:serviceId:WANCommonIFC1</serviceId>
<controlURL>/ctl/CmnIfCfg</controlURL><eventSubURL>/evt/CmnIfCfg</eventSubURL><SCPDURL>/WANCfg.xml</SCPDURL>
</service></serviceList>
<deviceList><device>
<deviceType>urn:schemas-upnp-org:device:WANConnectionDevice:1</deviceType>
<serviceList><service>
<serviceType>%s</serviceType>
<serviceId>urn:upnp-org:serviceId:WANIPConn1</serviceId>
<controlURL>/ctl/IPConn</controlURL><eventSubURL>/evt/IPConn</eventSubURL><SCPDURL>/WANIPCn.xml</SCPDURL>
</service></serviceList>
</device></deviceList>
</device></deviceList>
</device>
</root>
""" % (port, SERVICE)).encode()


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def reply(self, status, body, content_type="text/xml"):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        if self.path == "/rootDesc.xml":
            self.reply(200, root_description(self.server.server_address[1]))
        else:
            self.reply(404, b"")

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length).decode("utf-8", "replace")
        action = self.headers.get("SOAPAction", "").strip('"').split("#")[-1]
        args = re.findall(r"<(New\w+)>([^<]*)</\1>", body)
        say("CALL %s %s" % (action, " ".join("%s=%s" % (n, urllib.parse.quote(v)) for n, v in args)))
        if action == "GetExternalIPAddress":
            inner = ('<u:GetExternalIPAddressResponse xmlns:u="%s"><NewExternalIPAddress>198.51.100.7'
                     '</NewExternalIPAddress></u:GetExternalIPAddressResponse>' % SERVICE)
        elif action == "AddPortMapping" and PERMANENT_ONLY and dict(args).get("NewLeaseDuration", "0") != "0":
            fault = ('<s:Fault><faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring><detail>'
                     '<UPnPError xmlns="urn:schemas-upnp-org:control-1-0"><errorCode>725</errorCode>'
                     '<errorDescription>OnlyPermanentLeasesSupported</errorDescription></UPnPError>'
                     '</detail></s:Fault>')
            self.reply(500, (ENVELOPE % fault).encode())
            return
        elif action in ("AddPortMapping", "DeletePortMapping"):
            inner = '<u:%sResponse xmlns:u="%s"></u:%sResponse>' % (action, SERVICE, action)
        else:
            self.reply(500, b"")
            return
        self.reply(200, (ENVELOPE % inner).encode())


def answer_searches(http_port):
    ssdp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    ssdp.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    ssdp.bind((GROUP, 1900))
    membership = struct.pack("4s4s", socket.inet_aton(GROUP), socket.inet_aton("127.0.0.1"))
    ssdp.setsockopt(socket.IPPROTO_IP, socket.IP_ADD_MEMBERSHIP, membership)
    while True:
        data, sender = ssdp.recvfrom(4096)
        text = data.decode("utf-8", "replace")
        if not text.startswith("M-SEARCH") or sender[0] != "127.0.0.1":
            continue
        match = re.search(r"(?im)^ST:\s*(\S+)", text)
        target = match.group(1) if match else ""
        say("SEARCH %s" % target)
        if "InternetGatewayDevice" not in target and target != "ssdp:all":
            continue
        response = ("HTTP/1.1 200 OK\r\nCACHE-CONTROL: max-age=120\r\n"
                    "ST: urn:schemas-upnp-org:device:InternetGatewayDevice:1\r\n"
                    "USN: uuid:zorvan-test-gateway::urn:schemas-upnp-org:device:InternetGatewayDevice:1\r\n"
                    "EXT:\r\nSERVER: Test/1.0 UPnP/1.1 Test/1.0\r\n"
                    "LOCATION: http://127.0.0.1:%d/rootDesc.xml\r\n\r\n" % http_port)
        ssdp.sendto(response.encode(), sender)


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    port = server.server_address[1]
    threading.Thread(target=answer_searches, args=(port,), daemon=True).start()
    threading.Thread(target=server.serve_forever, daemon=True).start()
    time.sleep(0.2)
    say("READY %d" % port)
    time.sleep(60)


if __name__ == "__main__":
    main()
