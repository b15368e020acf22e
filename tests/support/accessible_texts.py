#!/usr/bin/python3
"""The texts a window shows, as the desktop's accessibility service reads
them to a screen reader: the tests read a tool's boxes this way, as the
user sees them. Needs Debian's python3 with its GObject bindings.

  accessible_texts.py address
      prints the address of the accessibility bus of the session bus in
      DBUS_SESSION_BUS_ADDRESS (started on demand).
  accessible_texts.py texts <bus address> <window name> <seconds>
      waits up to that long for a window of exactly that name among the
      applications on the bus, then prints the text of each of its parts
      that holds one (labels), each followed by a line feed; exits 1 when
      no such window showed."""
import sys
import time

from gi.repository import Gio, GLib

REGISTRY = 'org.a11y.atspi.Registry'
ROOT = '/org/a11y/atspi/accessible/root'
ACCESSIBLE = 'org.a11y.atspi.Accessible'


def call(bus, name, path, interface, method, arguments, reply):
    return bus.call_sync(name, path, interface, method, arguments, GLib.VariantType(reply),
                         Gio.DBusCallFlags.NONE, 5000, None).unpack()


def children(bus, name, path):
    return call(bus, name, path, ACCESSIBLE, 'GetChildren', None, '(a(so))')[0]


def accessible_name(bus, name, path):
    return call(bus, name, path, 'org.freedesktop.DBus.Properties', 'Get',
                GLib.Variant('(ss)', (ACCESSIBLE, 'Name')), '(v)')[0]


def interfaces(bus, name, path):
    return call(bus, name, path, ACCESSIBLE, 'GetInterfaces', None, '(as)')[0]


def texts(bus, name, path):
    found = []
    if 'org.a11y.atspi.Text' in interfaces(bus, name, path):
        found.append(call(bus, name, path, 'org.a11y.atspi.Text', 'GetText',
                          GLib.Variant('(ii)', (0, -1)), '(s)')[0])
    for child_name, child_path in children(bus, name, path):
        found.extend(texts(bus, child_name, child_path))
    return found


def find_window(bus, wanted):
    for application, application_path in children(bus, REGISTRY, ROOT):
        try:
            for window, window_path in children(bus, application, application_path):
                if accessible_name(bus, window, window_path) == wanted:
                    return window, window_path
        except GLib.Error:
            pass  # an application that went away meanwhile
    return None


def main():
    if sys.argv[1:] == ['address']:
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        print(call(session, 'org.a11y.Bus', '/org/a11y/bus', 'org.a11y.Bus', 'GetAddress', None, '(s)')[0])
        return 0
    address, wanted, seconds = sys.argv[2], sys.argv[3], float(sys.argv[4])
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)
    until = time.monotonic() + seconds
    while True:
        window = find_window(bus, wanted)
        if window is not None:
            for text in texts(bus, *window):
                print(text)
            return 0
        if time.monotonic() > until:
            return 1
        time.sleep(0.2)


if __name__ == '__main__':
    sys.exit(main())
