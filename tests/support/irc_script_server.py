#!/usr/bin/env python3
"""An IRC server of the tests' own on 127.0.0.1 that says what a script tells
it: it takes one client, welcomes it, and once the client joins a channel it
confirms the join (the first time with the client and "peer" as the
channel's names), then
sends every line of the script file (bytes as they stand, each ended by CR
LF) and last ":peer!p@h PRIVMSG <channel> :script done". PINGs are answered,
NAMES gets the two names again (or the lines of a second file), QUIT
closes. Its first line is "port <n>";
it prints "joined" on the join, "done" after the script and "said <text>" for
each line the client says in the channel."""
import socket
import sys


def lines_of(path):
    lines = open(path, 'rb').read().split(b'\n')
    if lines and lines[-1] == b'':
        lines.pop()
    return lines


def received_lines(conn):
    """The client's lines without their ends, until it closes."""
    pending = b''
    for data in iter(lambda: conn.recv(4096), b''):
        pending += data
        *lines, pending = pending.split(b'\r\n')
        yield from lines


def main():
    script = lines_of(sys.argv[1])
    names_reply = lines_of(sys.argv[2]) if len(sys.argv) > 2 else []
    listener = socket.socket()
    listener.bind(('127.0.0.1', 0))
    listener.listen(1)
    print('port %d' % listener.getsockname()[1], flush=True)
    conn, _ = listener.accept()
    nick = b'*'
    sent_script = False

    def send(line):
        conn.sendall(line + b'\r\n')

    def names(channel):
        send(b':s 353 ' + nick + b' = ' + channel + b' :' + nick + b' peer')
        send(b':s 366 ' + nick + b' ' + channel + b' :End of NAMES list')

    for line in received_lines(conn):
        words = line.split(b' ')
        command = words[0].upper()
        if command == b'NICK':
            nick = words[1]
        elif command == b'USER':
            send(b':s 001 ' + nick + b' :Welcome')
        elif command == b'PING':
            send(b':s PONG s ' + b' '.join(words[1:]))
        elif command == b'NAMES':
            if names_reply:
                for reply in names_reply:
                    send(reply)
            else:
                names(words[1])
        elif command == b'QUIT':
            conn.close()
            return
        elif command == b'PRIVMSG' and len(words) > 2:
            print('said ' + b' '.join(words[2:])[1:].decode('utf-8', 'replace'), flush=True)
        elif command == b'JOIN':
            channel = words[1]
            send(b':' + nick + b'!u@h JOIN :' + channel)
            print('joined', flush=True)
            # A welcome without parameters in the script makes the
            # client join again: the script is sent once.
            if not sent_script:
                sent_script = True
                names(channel)
                for scripted in script:
                    send(scripted)
                send(b':peer!p@h PRIVMSG ' + channel + b' :script done')
                print('done', flush=True)


if __name__ == '__main__':
    main()
