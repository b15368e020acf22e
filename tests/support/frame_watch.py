"""The frames a program draws into its X window, as the X server sees them:
each drawing into the window raises a Damage event with the server's time.
A watch keeps those times, so that a test can ask for the longest gap
between drawn frames over a stretch of time. Only libX11 and libXdamage
(through ctypes) are needed."""
import ctypes
import select
import threading

# XDamageReportRawRectangles: an event for every drawing, none merged.
_REPORT_RAW = 0
_DAMAGE_NOTIFY = 0
# The server's time of an XDamageNotifyEvent (type, serial, send_event,
# display, drawable, damage, level, more, timestamp on a 64-bit system).
_TIMESTAMP_OFFSET = 56


class FrameWatch:
    """The server times (in seconds) of the drawings into one window of the
    display, gathered by a thread of its own until closed."""

    def __init__(self, display_name, window):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.damage = ctypes.CDLL("libXdamage.so.1")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.x11.XPending.argtypes = [ctypes.c_void_p]
        self.x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                                      ctypes.POINTER(ctypes.c_int)]
        self.damage.XDamageCreate.restype = ctypes.c_ulong
        self.damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]
        self.display = self.x11.XOpenDisplay(display_name.encode())
        if not self.display:
            raise RuntimeError("cannot open the display " + display_name)
        event_base, error_base = ctypes.c_int(), ctypes.c_int()
        if not self.damage.XDamageQueryExtension(self.display, ctypes.byref(event_base), ctypes.byref(error_base)):
            raise RuntimeError("the display has no Damage extension")
        self.notify = event_base.value + _DAMAGE_NOTIFY
        self.damage.XDamageCreate(self.display, int(window), _REPORT_RAW)
        self.x11.XFlush(self.display)
        self.lock = threading.Lock()
        self.times = []
        self.stopping = False
        self.gatherer = threading.Thread(target=self._gather, daemon=True)
        self.gatherer.start()

    def _gather(self):
        event = (ctypes.c_ubyte * 192)()
        connection = self.x11.XConnectionNumber(self.display)
        while not self.stopping:
            # Waits a slice at a time, so that close() ends the thread before
            # the display goes: a lost display would end this process.
            if self.x11.XPending(self.display) == 0:
                select.select([connection], [], [], 0.1)
                continue
            self.x11.XNextEvent(self.display, event)
            if ctypes.c_int.from_buffer(event).value != self.notify:
                continue
            millis = ctypes.c_ulong.from_buffer(event, _TIMESTAMP_OFFSET).value
            with self.lock:
                if not self.times or self.times[-1] != millis / 1000.0:
                    self.times.append(millis / 1000.0)

    def close(self):
        """Before the display ends."""
        self.stopping = True
        self.gatherer.join()
        self.x11.XCloseDisplay(self.display)

    def count(self):
        with self.lock:
            return len(self.times)

    def longest_gap(self, first, last):
        """The longest gap between drawn frames from the first to the last
        frame of that stretch (counts from count()); None with fewer than two
        frames."""
        with self.lock:
            stretch = self.times[first:last]
        if len(stretch) < 2:
            return None
        return max(b - a for a, b in zip(stretch, stretch[1:]))
