"""What the native Wayland sessions ask mutter and kwin over their D-Bus
session bus, where gdbus alone cannot: it holds no connection between
calls (mutter ends a remote-desktop session when the connection that made
it closes) and passes no file descriptors (kwin writes its screenshots to
one). Runs under the system's Python, which has GObject's bindings.

  compositor_bus.py mutter-input
      Starts a remote-desktop session and reads commands from standard
      input, one a line, answering each with "ok" or "error: ...":
        motion DX DY        moves the pointer by (DX, DY) logical pixels
        button CODE 1|0     presses or releases a button (evdev code)
        keysym SYM 1|0      presses or releases a key by keysym
  compositor_bus.py kwin-screenshot OUT
      Writes kwin's whole screen to OUT as a binary PPM.

The session bus is DBUS_SESSION_BUS_ADDRESS."""

import os
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402


def call(bus, dest, path, interface, method, args=None, reply=None, fds=None):
    if fds is None:
        return bus.call_sync(dest, path, interface, method, args, reply and GLib.VariantType(reply),
                             Gio.DBusCallFlags.NONE, 30000, None)
    result, _ = bus.call_with_unix_fd_list_sync(dest, path, interface, method, args,
                                                reply and GLib.VariantType(reply), Gio.DBusCallFlags.NONE, 30000,
                                                fds, None)
    return result


def mutter_input(bus):
    dest, interface = "org.gnome.Mutter.RemoteDesktop", "org.gnome.Mutter.RemoteDesktop.Session"
    session = call(bus, dest, "/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop",
                   "CreateSession", None, "(o)").unpack()[0]
    call(bus, dest, session, interface, "Start")
    print("ok", flush=True)
    for line in sys.stdin:
        words = line.split()
        try:
            if words[0] == "motion":
                call(bus, dest, session, interface, "NotifyPointerMotionRelative",
                     GLib.Variant("(dd)", (float(words[1]), float(words[2]))))
            elif words[0] == "button":
                call(bus, dest, session, interface, "NotifyPointerButton",
                     GLib.Variant("(ib)", (int(words[1]), words[2] == "1")))
            elif words[0] == "keysym":
                call(bus, dest, session, interface, "NotifyKeyboardKeysym",
                     GLib.Variant("(ub)", (int(words[1], 0), words[2] == "1")))
            else:
                raise ValueError("unknown command " + words[0])
            print("ok", flush=True)
        except Exception as e:  # reported to the caller, which fails the check
            print("error: %s" % e, flush=True)


def kwin_screenshot(bus, out):
    read_end, write_end = os.pipe()
    fds = Gio.UnixFDList.new()
    index = fds.append(write_end)
    os.close(write_end)
    options = {"include-cursor": GLib.Variant("b", False), "native-resolution": GLib.Variant("b", True)}
    result = call(bus, "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureWorkspace",
                  GLib.Variant("(a{sv}h)", (options, index)), "(a{sv})", fds).unpack()[0]
    # The fd list held its own copy of the write end: the pipe ends when it
    # is dropped.
    del fds
    data = b""
    with os.fdopen(read_end, "rb") as f:
        data = f.read()
    width, height, stride = result["width"], result["height"], result["stride"]
    # QImage's 32-bit formats: 0xAARRGGBB words, least significant byte
    # first on this machine, so B, G, R, A in memory.
    rgb = bytearray(width * height * 3)
    for y in range(height):
        row = data[y * stride:y * stride + width * 4]
        rgb[y * width * 3 + 0:(y + 1) * width * 3:3] = row[2::4]
        rgb[y * width * 3 + 1:(y + 1) * width * 3:3] = row[1::4]
        rgb[y * width * 3 + 2:(y + 1) * width * 3:3] = row[0::4]
    with open(out, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (width, height) + bytes(rgb))


def main():
    bus = Gio.DBusConnection.new_for_address_sync(
        os.environ["DBUS_SESSION_BUS_ADDRESS"],
        Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    if sys.argv[1] == "mutter-input":
        mutter_input(bus)
    elif sys.argv[1] == "kwin-screenshot":
        kwin_screenshot(bus, sys.argv[2])
    else:
        sys.exit("unknown command " + sys.argv[1])


if __name__ == "__main__":
    main()
