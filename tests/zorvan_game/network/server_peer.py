#!/usr/bin/env python3
"""A joining player of our own for the game server's tests, speaking the raw
encoding with struct and zlib alone, and able to misbehave on purpose.

server_peer.py HOST PORT [options] [actions...]
Options: --bind ADDR (source address), --version TEXT, --uuid TEXT, --name TEXT,
--key-delta N (answer the greeting with key + N), --out DIR (launch blocks are
written there; without it none is kept), --life SECONDS, --rcvbuf BYTES, --bad N (N connections that each
send a chat text before the handshake; prints "attempt <i> greeted|refused"),
--secret HEX (the rejoin secret returned in the tail of the reply's version
field, bytes 95..126, after the version text's zero), --unterminated (the
version field is the version text followed by "x" up to all its 128 bytes,
without a zero), --spread N (N players one after another, the i-th from
the --bind address with i added to its last number, each answering the
greeting and reading until the host closes; prints "spread <i> closed").
Actions, run in order after the handshake: await:TEXT (until a chat text TEXT
arrives), cmds:R;R;... (a command list, each R 14 comma-separated numbers in the
record's field order), launch12 (a settings change), raw:HEX, stall (stop
reading), leave (close the connection), counttexts:TEXT (until a chat text
TEXT arrives; prints "texts <count of the texts before it>"), sleep:SECONDS, awaitmsg:KIND (until a message of that kind
arrives), ready (the client's Ready of the start barrier), repeat:N:R (a
command list of N copies of the record R), chat:N:TEXT (N chat texts of this
player, "TEXT 1" to "TEXT N"). --factions N: the
match's faction count for F/O in cmds (F this player's faction, O the next one,
UF/UO unit 100 + faction, WF/WO the second unit of a match's faction, its first
worker). Then reads until the host closes.
Prints: "greeted <key> <index>", "rejoin <secret from the greeting's tail, or
none>", "index <n>", "text <text>", "launch <type>
<file>", "msg <type>", "closed"."""
import os
import socket
import struct
import sys
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from wire_struct import read_fields, write_fields  # noqa: E402

INTRO = 'l128s32shcLL60sc60s60s'
COMMAND = '<hihhhhibbHbbii'
BODY_SIZES = {2: 12, 3: 4, 6: 562, 7: 0, 10: 268, 13: 401, 14: 2, 15: 4, 16: 506, 17: 5, 18: 5}
LAUNCH_BLOCK = 4536
# A match's unit ids: each faction's range starts at its index times this.
UNIT_IDS_PER_FACTION = 100000


SECRET_AT = 95
SECRET_LENGTH = 32


def version_field(version, secret, unterminated=False):
    """The reply's 128-byte version field: the text, its zero, and the secret
    (if any) in the field's tail."""
    if unterminated:
        return (version.encode() + b'x' * 128)[:128]
    field = bytearray(version.encode()[:SECRET_AT - 1].ljust(128, b'\0'))
    field[SECRET_AT:SECRET_AT + len(secret)] = secret.encode()
    return bytes(field)


def answer_greeting(sock, deadline, name, uuid, version=None, key_delta=0, secret='', unterminated=False):
    """Reads the host's greeting and answers it as the player of that name and
    unique id (with the host's own version unless one is given); the
    greeting's fields and its body."""
    kind, body = read_message(sock, deadline)
    if kind != 1:
        # The host spoke before it greeted: this is no game host's stream.
        print('before the greeting: msg %d' % kind, flush=True)
        raise Closed()
    intro = unpack(INTRO, body)
    head = pack('cl', [1, intro[0] + key_delta])
    others = pack('32shcLL60sc60s60s', [name, -1, 1, 0, intro[6], 'english', 0, uuid, 'Linux-test'])
    sock.sendall(head + version_field(intro[1] if version is None else version, secret, unterminated) + others)
    return intro, body


def pack(fmt, values):
    return write_fields(fmt, values, False)


def unpack(fmt, data):
    return read_fields(fmt, data, False)[0]


class Closed(Exception):
    pass


def read_exact(sock, size, deadline):
    data = b''
    while len(data) < size:
        if time.time() > deadline:
            raise Closed()
        sock.settimeout(max(0.05, deadline - time.time()))
        try:
            chunk = sock.recv(size - len(data))
        except socket.timeout:
            raise Closed()
        except OSError:
            raise Closed()
        if not chunk:
            raise Closed()
        data += chunk
    return data


def read_message(sock, deadline):
    kind = read_exact(sock, 1, deadline)[0]
    if kind == 1:
        return kind, read_exact(sock, struct.calcsize('<i') + 128 + 32 + 2 + 1 + 4 + 4 + 60 + 1 + 60 + 60, deadline)
    if kind in (4, 12):
        size = struct.unpack('<i', read_exact(sock, 4, deadline))[0]
        if size == 0:
            return kind, read_exact(sock, LAUNCH_BLOCK, deadline)
        return kind, zlib.decompress(read_exact(sock, size, deadline))
    if kind == 5:
        header = read_exact(sock, 38, deadline)
        count = struct.unpack_from('<H', header, 0)[0]
        return kind, header + read_exact(sock, 32 * count, deadline)
    if kind in BODY_SIZES:
        return kind, read_exact(sock, BODY_SIZES[kind], deadline)
    raise Closed()


def connect(host, port, bind, rcvbuf):
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    if rcvbuf:
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
    if bind:
        sock.bind((bind, 0))
    sock.settimeout(5)
    sock.connect((host, port))
    return sock


def command_records(spec, own, factions):
    # F: this player's faction (its slot), O: another one; UF, UO: a unit of each.
    other = (own + 1) % factions
    names = {'F': own, 'O': other, 'UF': 100 + own, 'UO': 100 + other,
             'WF': own * UNIT_IDS_PER_FACTION + 1, 'WO': other * UNIT_IDS_PER_FACTION + 1}
    records = [[names[v] if v in names else int(v) for v in r.split(',')] for r in spec.split(';') if r]
    return [struct.pack(COMMAND, *r) for r in records]


def send_command_list(sock, records, frame):
    sock.sendall(struct.pack('<bHi8I', 5, len(records), frame, *([0] * 8)) + b''.join(records))


def send_commands(sock, spec, frame, own, factions):
    send_command_list(sock, command_records(spec, own, factions), frame)


def send_repeated(sock, value, frame, own, factions):
    count, _, spec = value.partition(':')
    send_command_list(sock, command_records(spec, own, factions) * int(count), frame)


def bad_attempts(host, port, bind, count):
    text = bytes([6]) + pack('500scc60s', ['before the handshake', -1, 0, ''])
    for attempt in range(1, count + 1):
        try:
            sock = connect(host, port, bind, 0)
            kind, _ = read_message(sock, time.time() + 3)
            sock.sendall(text)
            try:
                read_message(sock, time.time() + 3)
            except Closed:
                pass
            print('attempt %d greeted' % attempt, flush=True)
        except (Closed, OSError):
            print('attempt %d refused' % attempt, flush=True)
        finally:
            try:
                sock.close()
            except Exception:
                pass


def spread(host, port, bind, count, opts):
    first = bind.rsplit('.', 1)
    for number in range(count):
        address = '%s.%d' % (first[0], int(first[1]) + number)
        sock = None
        try:
            sock = connect(host, port, address, 0)
            deadline = time.time() + 10
            answer_greeting(sock, deadline, opts['--name'], opts['--uuid'], opts['--version'])
            while True:
                read_message(sock, deadline)
        except (Closed, OSError):
            pass
        finally:
            if sock is not None:
                sock.close()
        print('spread %d closed' % number, flush=True)


def main():
    args = sys.argv[1:]
    host, port = args[0], int(args[1])
    opts = {'--bind': '', '--version': '', '--uuid': 'peer-uuid', '--name': 'peer', '--key-delta': '0',
            '--out': '', '--life': '15', '--rcvbuf': '0', '--bad': '0', '--factions': '3', '--secret': '',
            '--unterminated': '', '--spread': '0'}
    actions = []
    rest = args[2:]
    while rest:
        item = rest.pop(0)
        if item == '--unterminated':
            opts[item] = 'yes'
        elif item in opts:
            opts[item] = rest.pop(0)
        else:
            actions.append(item)
    if int(opts['--spread']):
        spread(host, port, opts['--bind'], int(opts['--spread']), opts)
        return
    if int(opts['--bad']):
        bad_attempts(host, port, opts['--bind'], int(opts['--bad']))
        return
    deadline = time.time() + float(opts['--life'])
    sock = connect(host, port, opts['--bind'], int(opts['--rcvbuf']))
    launches = 0
    texts = 0
    try:
        intro, body = answer_greeting(sock, deadline, opts['--name'], opts['--uuid'], opts['--version'],
                                      int(opts['--key-delta']), opts['--secret'], bool(opts['--unterminated']))
        key, index = intro[0], intro[3]
        print('greeted %d %d' % (key, index), flush=True)
        tail = body[4 + SECRET_AT:4 + SECRET_AT + SECRET_LENGTH].split(b'\0')[0].decode()
        print('rejoin %s' % (tail or 'none'), flush=True)
        for action in actions:
            name, _, value = action.partition(':')
            if name == 'await':
                while True:
                    kind, body = read_message(sock, deadline)
                    if kind == 6 and unpack('500scc60s', body)[0] == value:
                        break
            elif name == 'cmds':
                send_commands(sock, value, 1, index, int(opts['--factions']))
            elif name == 'repeat':
                send_repeated(sock, value, 1, index, int(opts['--factions']))
            elif name == 'chat':
                count, _, text = value.partition(':')
                for line in range(1, int(count) + 1):
                    sock.sendall(bytes([6]) + pack('500scc60s', ['%s %d' % (text, line), -1, index, '']))
            elif name == 'awaitmsg':
                while read_message(sock, deadline)[0] != int(value):
                    pass
            elif name == 'ready':
                sock.sendall(struct.pack('<bI', 3, 0))
            elif name == 'launch12':
                block = zlib.compress(bytes(LAUNCH_BLOCK))
                sock.sendall(struct.pack('<bi', 12, len(block)) + block)
            elif name == 'raw':
                sock.sendall(bytes.fromhex(value))
            elif name == 'sleep':
                time.sleep(float(value))
            elif name == 'stall':
                time.sleep(max(0, deadline - time.time()))
                return
            elif name == 'leave':
                sock.close()
                break
            elif name == 'counttexts':
                counted = 0
                while True:
                    kind, body = read_message(sock, deadline)
                    if kind == 6 and unpack('500scc60s', body)[0] == value:
                        break
                    counted += kind == 6
                print('texts %d' % counted, flush=True)
            print('sent %s' % name, flush=True)
        while True:
            kind, body = read_message(sock, deadline)
            if kind == 14:
                print('index %d' % struct.unpack('<h', body)[0], flush=True)
            elif kind == 6:
                texts += 1
                # Only the first few: a test that floods the peer must not
                # fill the pipe and so stop its reading.
                if texts <= 8:
                    print('text %s' % unpack('500scc60s', body)[0], flush=True)
            elif kind in (4, 12):
                launches += 1
                # Written only into the folder the test gave: never into
                # the folder the peer was started in, which may be a checkout.
                path = '-'
                if opts['--out']:
                    path = os.path.join(opts['--out'], '%s-%d-%d.bin' % (opts['--uuid'], kind, launches))
                    with open(path, 'wb') as out:
                        out.write(body)
                print('launch %d %s' % (kind, path), flush=True)
            else:
                print('msg %d' % kind, flush=True)
    except (Closed, OSError):
        # A host that closed the connection while this end still sent.
        pass
    print('closed', flush=True)


if __name__ == '__main__':
    main()
