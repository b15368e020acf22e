#!/usr/bin/env python3
"""A lobby member of the tests' own: a plain IRC client on 127.0.0.1 that joins
the channel and prints "joined", then "raw <line>" for every line it gets and
"said <nick> <text>" for every channel message. A message holding "ping-peer"
is answered in the channel with "pong from the peer"; one holding
"part-peer" makes it leave the channel ("parted") and join again
("rejoined") once it sees "join-peer"."""
import socket
import sys


def main():
    port, nick, channel = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    conn = socket.create_connection(('127.0.0.1', port), timeout=60)

    def send(line):
        conn.sendall((line + '\r\n').encode())

    send('NICK ' + nick)
    send('USER %s 0 * :peer' % nick)
    pending = b''
    while True:
        data = conn.recv(4096)
        if not data:
            return
        pending += data
        while b'\r\n' in pending:
            raw, pending = pending.split(b'\r\n', 1)
            line = raw.decode('utf-8', 'replace')
            print('raw ' + line, flush=True)
            words = line.split(' ')
            if words[0] == 'PING':
                send('PONG ' + ' '.join(words[1:]))
            elif len(words) > 1 and words[1] == '001':
                send('JOIN ' + channel)
            elif len(words) > 1 and words[1] == '366':
                print('joined', flush=True)
            elif len(words) > 3 and words[1] == 'PRIVMSG':
                sender = words[0][1:].split('!')[0]
                text = ' '.join(words[3:])[1:]
                print('said %s %s' % (sender, text), flush=True)
                if 'ping-peer' in text:
                    send('PRIVMSG %s :pong from the peer' % channel)
                elif 'part-peer' in text:
                    send('PART ' + channel)
                    print('parted', flush=True)
                elif 'join-peer' in text:
                    send('JOIN ' + channel)
                    print('rejoined', flush=True)


if __name__ == '__main__':
    main()
