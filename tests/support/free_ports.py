"""Loopback ports for the process tests' game programs."""
import socket


def free_port_run(offsets=(1, 2)):
    """A first port that nothing listens on now, nor on the ports at the
    given offsets above it (the game's status port, its content transfers).
    Ports worked out from the process id met other tests' ports and the
    system's outgoing ports now and then; ports the system just handed out
    and took back are the least likely to be taken again soon."""
    for _ in range(100):
        probes = []
        try:
            first = socket.socket()
            first.bind(("127.0.0.1", 0))
            probes.append(first)
            base = first.getsockname()[1]
            if base + max(offsets) > 65535:
                continue
            for offset in offsets:
                probe = socket.socket()
                probes.append(probe)
                probe.bind(("127.0.0.1", base + offset))
            return base
        except OSError:
            continue
        finally:
            for probe in probes:
                probe.close()
    raise RuntimeError("no free ports in a row")


def port_accepts(port):
    """Whether something listens on that port of 127.0.0.1."""
    try:
        socket.create_connection(("127.0.0.1", port), timeout=5).close()
        return True
    except OSError:
        return False
