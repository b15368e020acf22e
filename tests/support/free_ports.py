"""Loopback ports for the process tests' game programs."""
import fcntl
import os
import random
import socket
import tempfile

# Each run of ports comes out of a block of its own below the system's range
# for the local ends of outgoing connections: a port from that range can be
# taken by any connection a process makes before the game binds it (a file
# server that then cannot listen turns downloads off). The block is held by a
# lock file for the life of this process, so that scripts running side by
# side never share ports.
BLOCK_SIZE = 128
LOWEST_PORT = 10000
LOCK_FOLDER = os.path.join(tempfile.gettempdir(), "zorvan-test-ports")
_held_blocks = []


def _lowest_outgoing_port():
    try:
        with open("/proc/sys/net/ipv4/ip_local_port_range") as ports:
            return int(ports.read().split()[0])
    except (OSError, ValueError, IndexError):
        return 32768


def _bindable(port):
    probe = socket.socket()
    try:
        probe.bind(("127.0.0.1", port))
        return True
    except OSError:
        return False
    finally:
        probe.close()


def _hold_block(block):
    """The lock of that block, or None when another script holds it."""
    os.makedirs(LOCK_FOLDER, exist_ok=True)
    handle = open(os.path.join(LOCK_FOLDER, "block-%d" % block), "w")
    try:
        fcntl.flock(handle, fcntl.LOCK_EX | fcntl.LOCK_NB)
        return handle
    except OSError:
        handle.close()
        return None


def free_port_run(offsets=(1, 2)):
    """A first port that nothing listens on now, nor on the ports at the
    given offsets above it (the game's status port, its content transfers),
    all in a block no other script of the tests holds."""
    if max(offsets) >= BLOCK_SIZE:
        raise ValueError("offsets beyond a block of %d ports" % BLOCK_SIZE)
    blocks = list(range((_lowest_outgoing_port() - LOWEST_PORT) // BLOCK_SIZE))
    random.SystemRandom().shuffle(blocks)
    for block in blocks:
        base = LOWEST_PORT + block * BLOCK_SIZE
        lock = _hold_block(block)
        if lock is None:
            continue
        if all(_bindable(port) for port in (base,) + tuple(base + offset for offset in offsets)):
            _held_blocks.append(lock)
            return base
        lock.close()
    raise RuntimeError("no free ports in a row")


def port_accepts(port):
    """Whether something listens on that port of 127.0.0.1."""
    try:
        socket.create_connection(("127.0.0.1", port), timeout=5).close()
        return True
    except OSError:
        return False
