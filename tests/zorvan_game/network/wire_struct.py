#!/usr/bin/env python3
"""An independent writer and reader of the game's network messages, built on
struct and zlib alone. "write" prints one line per case and encoding:
"<case> <raw|packed> <hex>"; "check <file>" reads lines of the same form,
decodes each and prints "<case> <encoding> ok" or what differs."""
import struct
import sys
import zlib

LETTERS = {'c': 'b', 'C': 'B', 'h': 'h', 'H': 'H', 'l': 'i', 'L': 'I', 'q': 'q', 'Q': 'Q'}


def items(fmt):
    """(letter, width) of every field of a pack format text."""
    out, digits = [], ''
    for ch in fmt:
        if ch.isdigit():
            digits += ch
            continue
        out.append((ch, int(digits) if digits else 0))
        digits = ''
    return out


def write_fields(fmt, values, packed):
    data = b''
    for (letter, width), value in zip(items(fmt), values):
        if letter == 's':
            text = (value if isinstance(value, bytes) else value.encode())[:width - 1]
            if packed:
                data += struct.pack('>H', width - 1) + text.ljust(width - 1, b'\0')
            else:
                data += text.ljust(width, b'\0')
        else:
            data += struct.pack(('>' if packed else '<') + LETTERS[letter], value)
    return data


def read_fields(fmt, data, packed):
    values, at = [], 0
    for letter, width in items(fmt):
        if letter == 's':
            if packed:
                (length,) = struct.unpack_from('>H', data, at)
                if length != width - 1:
                    raise ValueError('text length %d for width %d' % (length, width))
                raw = data[at + 2:at + 2 + length]
                at += 2 + length
            else:
                raw = data[at:at + width]
                at += width
            values.append(raw.split(b'\0')[0].decode())
        else:
            code = ('>' if packed else '<') + LETTERS[letter]
            (value,) = struct.unpack_from(code, data, at)
            values.append(value)
            at += struct.calcsize(code)
    return values, at


# ---- the canned messages (the C++ test builds the same ones) ----

def launch_block_fields():
    texts60 = lambda prefix: ['%s%d' % (prefix, i) for i in range(8)]
    faction_names = ['faction%d' % i for i in range(3)] + [''] * 17
    faction_crcs = [0x11111111 * (i + 1) for i in range(3)] + [0] * 17
    block = [('256s', 'A match of ours'), ('60s', 'mountains'), ('60s', 'forest'), ('60s', 'oldtech')]
    block += [('60s', t) for t in texts60('type')]
    block += [('60s', t) for t in texts60('player')]
    block += [('60s', t) for t in texts60('os')]
    block += [('l', v) for v in [0, 1, 2, 3, 0, 0, 1, 2]]
    block += [('60s', t) for t in texts60('lang')]
    block += [('L', 0xA1B2C3D4), ('c', -2), ('L', 0x01020304), ('L', 0xFFFFFFFF)]
    block += [('60s', n) for n in faction_names] + [('L', v) for v in faction_crcs]
    block += [('c', v) for v in [7, 5, 2, 0, 0, 0, 0, 0]]          # controls
    block += [('c', v) for v in [5, 5, 6, 7, 0, 0, 0, 0]]          # multipliers
    block += [('c', 1), ('c', 4)]                                  # this faction, count
    block += [('c', v) for v in [0, 1, 0, 1, 0, 0, 0, 0]]          # teams
    block += [('c', v) for v in [3, 2, 1, 0, 4, 5, 6, 7]]          # start locations
    block += [('c', v) for v in [1, 0, 1, 1, 0, 1, 0]]             # seven flags
    block += [('C', 40), ('c', 1), ('c', 1), ('L', 0x7F), ('c', 30), ('c', 12), ('l', 77), ('l', -1)]
    block += [('256s', 'scenarioname')] + [('60s', 'uuid%d' % i) for i in range(8)]
    block += [('c', 1), ('60s', 'game-uuid-1')]
    return block


def launch_packed_fields(message_type):
    block = launch_block_fields()
    # the map filter moves in front of the three CRCs
    crc_at = 4 + 8 * 3 + 8 + 8
    block[crc_at], block[crc_at + 1] = block[crc_at + 1], block[crc_at]
    return [('c', message_type)] + block


def fmt_and_values(fields):
    return ''.join(f[0] for f in fields), [f[1] for f in fields]


def command_records():
    return [
        [0, 1001, 12, 3, 40, 50, -1, 1, 2, 77, 2, 1, -1, 55],
        [1, -7, -1, -1, 0, 0, -1, 0, 0, 0, 0, 0, -1, -1],
        [5, 1, 1, 1, -32768, 32767, 2147483647, 1, 7, 65535, -128, 127, -2147483648, 9],
    ]


COMMAND_FORMAT = 'hlhhhhlccHccll'
FIXED = {
    'intro': ('cl128s32shcLL60sc60s60s',
              [1, -123456789, 'v1.2.3-dev', 'Host name', 3, 1, 0xC0A80001, 61358, 'english', 1, 'uuid-abc',
               'Linux-x86_64']),
    'ping': ('clq', [2, 5, 0x0102030405060708]),
    'ready': ('cL', [3, 0xDEADBEEF]),
    'loadingStatus': ('cL', [15, 0x1009]),
    'playerIndex': ('ch', [14, -2]),
    'quit': ('c', [7]),
    'text': ('c500scc60s', [6, 'hello all', -1, 2, 'german']),
    'markCell': ('chhcc500s', [16, 300, 4464, 1, 5, 'look here']),
    'unMarkCell': ('chhc', [17, -5, 12, 2]),
    'highlightCell': ('chhc', [18, 40, -3, 7]),
    'switchSetupRequest': ('c256sccc80scc60s', [13, 'tech/faction', 2, -1, 3, 'Player Two', 3, 16, 'english']),
    'fileCRCCheck': ('cLLL256s', [10, 10, 3, 0xCAFEBABE, 'techs/a/b.xml']),
    'fileGet': ('c256s', [11, 'maps/x.qvm']),
}
SYNCH_ENTRIES = {
    'synchData': [('file%02d.xml' % i, i * 7 + 1) for i in range(26)],
    'synchStatus': [('a.xml', 1), ('b.xml', 2), ('c.xml', 0xFFFFFFFF)],
}
SYNCH_HEADERS = {
    'synchData': ('c255s255s255sLLLL', [8, 'map one', 'tileset one', 'tech one', 11, 22, 33]),
    'synchStatus': ('cLLLL', [9, 44, 55, 66]),
}


def command_list(packed):
    order = '>' if packed else '<'
    crcs = [0x01010101 * (i + 1) for i in range(8)]
    records = command_records()
    data = struct.pack(order + 'bHi8I', 5, len(records), 1234, *crcs)
    for record in records:
        data += write_fields(COMMAND_FORMAT, record, packed)
    return data


def read_command_list(data, packed):
    order = '>' if packed else '<'
    kind, count, frame, *crcs = struct.unpack_from(order + 'bHi8I', data, 0)
    at = 39
    records = []
    for _ in range(count):
        values, used = read_fields(COMMAND_FORMAT, data[at:], packed)
        records.append(values)
        at += used
    expected = [5, 3, 1234] + [0x01010101 * (i + 1) for i in range(8)]
    return [kind, count, frame] + crcs == expected and records == command_records() and at == len(data)


def synch(name):
    fmt, values = SYNCH_HEADERS[name]
    entries = SYNCH_ENTRIES[name]
    data = write_fields(fmt, values + [len(entries)], False)
    for first in range(0, len(entries), 25):
        packet = entries[first:first + 25]
        data += b''.join(n.encode().ljust(255, b'\0') for n, _ in packet)
        data += b''.join(struct.pack('<I', c) for _, c in packet)
    return data


def launch(message_type, packed):
    if packed:
        fmt, values = fmt_and_values(launch_packed_fields(message_type))
        return write_fields(fmt, values, True)
    fmt, values = fmt_and_values(launch_block_fields())
    block = write_fields(fmt, values, False)
    assert len(block) == 4536
    compressed = zlib.compress(block, 5)
    return struct.pack('<bi', message_type, len(compressed)) + compressed


def read_launch(message_type, data, packed):
    if packed:
        fmt, values = fmt_and_values(launch_packed_fields(message_type))
        got, used = read_fields(fmt, data, True)
        return got == values and used == len(data) == 4603
    kind, size = struct.unpack_from('<bi', data, 0)
    block = zlib.decompress(data[5:])
    fmt, values = fmt_and_values(launch_block_fields())
    got, used = read_fields(fmt, block, False)
    return kind == message_type and size == len(data) - 5 and len(block) == 4536 and got == values


def cases():
    for name, (fmt, values) in FIXED.items():
        for packed in (False, True):
            yield name, packed, write_fields(fmt, values, packed)
    for packed in (False, True):
        yield 'commandList', packed, command_list(packed)
        yield 'launch', packed, launch(4, packed)
        yield 'broadCastSetup', packed, launch(12, packed)
        for name in SYNCH_ENTRIES:
            yield name, packed, synch(name)


def check(name, packed, data):
    if name in FIXED:
        fmt, values = FIXED[name]
        got, used = read_fields(fmt, data, packed)
        return got == values and used == len(data)
    if name == 'commandList':
        return read_command_list(data, packed)
    if name in ('launch', 'broadCastSetup'):
        return read_launch(4 if name == 'launch' else 12, data, packed)
    return data == synch(name)


def main():
    if sys.argv[1] == 'write':
        for name, packed, data in cases():
            print(name, 'packed' if packed else 'raw', data.hex())
        return
    with open(sys.argv[2]) as lines:
        for line in lines:
            name, encoding, text = line.split()
            try:
                ok = check(name, encoding == 'packed', bytes.fromhex(text))
            except Exception as error:  # a decoding error is a mismatch
                ok = False
                print(name, encoding, 'error', error)
            print(name, encoding, 'ok' if ok else 'mismatch')


if __name__ == '__main__':
    main()
