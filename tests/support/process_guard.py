"""Processes a test script starts end with the script, whatever way it ends.

A script that returns, raises or is ended by SIGTERM or SIGINT ends what it
registered on the way out (`end_at_exit`); one that is killed outright takes
its children with it through the kernel's parent-death signal, which
`outliving_nothing` asks for on each command it wraps."""

import atexit
import shutil
import signal
import sys

_SETPRIV = shutil.which("setpriv")
_to_end = []


def outliving_nothing(argv, signame="TERM"):
    """argv run so that the process gets SIGTERM when this script dies. The
    signal follows the thread that started it: start such processes from the
    script's main thread."""
    return ([_SETPRIV, "--pdeathsig", signame] if _SETPRIV else []) + list(argv)


def end_at_exit(ender):
    """ender() is called once at the script's exit, the latest first."""
    _to_end.append(ender)


def _end_all():
    while _to_end:
        ender = _to_end.pop()
        try:
            ender()
        except Exception as error:  # the others must still end
            print("ending a test process failed:", error, file=sys.stderr)


def _exit_on_signal(number, _frame):
    sys.exit(128 + number)


atexit.register(_end_all)
for _number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
    signal.signal(_number, _exit_on_signal)
