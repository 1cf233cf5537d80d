"""Input devices for compositors on their headless backends, which have
none of their own. Speaks the Wayland wire protocol itself (a few
requests), as no tool here offers these.

  virtual_input.py hold SOCKET
      For a wlroots compositor: a virtual pointer and a virtual keyboard
      made through its virtual-pointer and virtual-keyboard protocols, held
      for as long as this program runs (until standard input closes),
      driven by commands on standard input, each answered "ok":
        move X Y WIDTH HEIGHT  puts the pointer at (X, Y) of a WIDTH x
                               HEIGHT screen (any unit: a fraction of the
                               layout)
        button CODE 1|0        presses or releases a button (evdev code)
        key CODE 1|0           presses or releases a key (evdev code; the
                               compositor keeps the modifiers' state)

While the seat has no pointer and no keyboard it tells its clients so,
and GTK then takes no pointer events at all and takes a keyboard only once
one appears, missing the first keys typed on it: with these two held the
seat has both from the start, and wtype reaches the windows. sway's own
`seat - cursor` commands move its pointer but not a window being moved,
which follows pointer devices only: so the pointer is this one.

  virtual_input.py kwin SOCKET
      kwin's fake-input device (kwin started with its permission checks
      off lets any client have it), driven by commands on standard input,
      one a line, each answered "ok":
        move X Y         puts the pointer at (X, Y), logical pixels
        button CODE 1|0  presses or releases a button (evdev code)
        key CODE 1|0     presses or releases a key (evdev code)

Each prints "ready" once its devices exist."""

import socket
import struct
import sys
import tempfile
import time

# The keyboard's keymap: the US layout on evdev key codes, the one a
# compositor and its clients assume (cage reads keys by it whatever a
# keyboard says); compiled from the system's XKB files.
KEYMAP = b"""xkb_keymap {
xkb_keycodes { include "evdev+aliases(qwerty)" };
xkb_types { include "complete" };
xkb_compatibility { include "complete" };
xkb_symbols { include "pc+us+inet(evdev)" };
};
\0"""


# Modifier keys' evdev codes and their masks in that keymap: Shift, Control.
MODIFIERS = {42: 1, 54: 1, 29: 4, 97: 4}


def _string(text):
    data = text.encode() + b"\0"
    return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)


class Connection:
    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.next_id = 2
        self.buffer = b""

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def request(self, obj, opcode, body=b"", fds=()):
        header = struct.pack("<II", obj, (8 + len(body)) << 16 | opcode)
        ancillary = [(socket.SOL_SOCKET, socket.SCM_RIGHTS, struct.pack("%di" % len(fds), *fds))] if fds else []
        self.sock.sendmsg([header + body], ancillary)

    def events(self):
        """The events read so far and newly, as (object, opcode, body)."""
        while True:
            if len(self.buffer) >= 8:
                obj, word = struct.unpack("<II", self.buffer[:8])
                size = word >> 16
                if len(self.buffer) >= size:
                    body, self.buffer = self.buffer[8:size], self.buffer[size:]
                    yield obj, word & 0xffff, body
                    continue
            chunk = self.sock.recv(65536)
            if not chunk:
                return
            self.buffer += chunk

    def roundtrip(self, on_event):
        """Sends wl_display.sync and hands each event to on_event until its
        answer comes."""
        callback = self.new_id()
        self.request(1, 0, struct.pack("<I", callback))
        for obj, opcode, body in self.events():
            if obj == callback:
                return
            if obj == 1 and opcode == 0:  # wl_display.error
                raise RuntimeError("protocol error: %r" % body)
            on_event(obj, opcode, body)
        raise RuntimeError("the compositor closed the connection")


def _fixed(value):
    return struct.pack("<i", int(round(float(value) * 256)))


def connect(path):
    """The connection, its registry and the globals it names, and a
    function binding one of those."""
    conn = Connection(path)
    registry = conn.new_id()
    conn.request(1, 1, struct.pack("<I", registry))  # wl_display.get_registry
    globals_ = {}

    def on_global(obj, opcode, body):
        if obj == registry and opcode == 0:
            name, length = struct.unpack("<II", body[:8])
            interface = body[8:8 + length - 1].decode()
            version = struct.unpack("<I", body[8 + length + (-length % 4):][:4])[0]
            globals_.setdefault(interface, (name, version))
    conn.roundtrip(on_global)

    def bind(interface, version):
        if interface not in globals_:
            raise RuntimeError("the compositor has no " + interface)
        name, offered = globals_[interface]
        version = min(version, offered)
        obj = conn.new_id()
        conn.request(registry, 0, struct.pack("<I", name) + _string(interface) + struct.pack("<II", version, obj))
        return obj, version
    return conn, bind


def _now():
    """An event's time: milliseconds of the monotonic clock, as a
    compositor stamps its own input; never 0. The host sway passes the
    time on to its windows, and cage (nested in it) tells the window
    under its pointer of a motion only when the motion's time is not 0:
    with time 0 cage's pointer moved but the window was only told where
    the pointer entered it, and took every later press there. (GTK also
    reads the times: with all of them 0, two clicks near one place at any
    pace were a double click.)"""
    return (int(time.monotonic() * 1000) & 0xffffffff) or 1


def hold(path):
    conn, bind = connect(path)
    seat, _ = bind("wl_seat", 1)
    pointers, _ = bind("zwlr_virtual_pointer_manager_v1", 1)
    keyboards, _ = bind("zwp_virtual_keyboard_manager_v1", 1)
    pointer = conn.new_id()
    conn.request(pointers, 0, struct.pack("<II", seat, pointer))   # create_virtual_pointer
    keyboard = conn.new_id()
    conn.request(keyboards, 0, struct.pack("<II", seat, keyboard))       # create_virtual_keyboard
    with tempfile.TemporaryFile() as keymap:
        keymap.write(KEYMAP)
        keymap.flush()
        conn.request(keyboard, 0, struct.pack("<II", 1, len(KEYMAP)), fds=[keymap.fileno()])  # keymap, xkb v1
        conn.roundtrip(lambda *event: None)
    print("ready", flush=True)
    held = 0
    for line in sys.stdin:
        words = line.split()
        if words[0] == "move":
            # motion_absolute: the point as a fraction of the extent, over
            # the whole layout; then frame.
            conn.request(pointer, 1, struct.pack("<IIIII", _now(), *(int(w) for w in words[1:5])))
            conn.request(pointer, 4)  # frame
        elif words[0] == "button":
            conn.request(pointer, 2, struct.pack("<III", _now(), int(words[1]), int(words[2])))
            conn.request(pointer, 4)  # frame
        elif words[0] == "key":
            code, down = int(words[1]), int(words[2])
            conn.request(keyboard, 1, struct.pack("<III", _now(), code, down))
            if code in MODIFIERS:
                # The compositor keeps no modifier state for a virtual
                # keyboard: it is told.
                held = (held | MODIFIERS[code]) if down else (held & ~MODIFIERS[code])
                conn.request(keyboard, 2, struct.pack("<IIII", held, 0, 0, 0))
        else:
            print("error: unknown command " + words[0], flush=True)
            continue
        conn.roundtrip(lambda *event: None)
        print("ok", flush=True)

def kwin(path):
    conn, bind = connect(path)
    fake, version = bind("org_kde_kwin_fake_input", 4)
    if version < 4:
        raise RuntimeError("kwin's fake input is version %d; absolute moves and keys need 4" % version)
    conn.request(fake, 0, _string("quorin tests") + _string("end-to-end tests"))  # authenticate
    conn.roundtrip(lambda *event: None)
    print("ready", flush=True)
    held = 0
    for line in sys.stdin:
        words = line.split()
        if words[0] == "move":
            conn.request(fake, 9, _fixed(words[1]) + _fixed(words[2]))  # pointer_motion_absolute
        elif words[0] == "button":
            conn.request(fake, 2, struct.pack("<II", int(words[1]), int(words[2])))
        elif words[0] == "key":
            conn.request(fake, 10, struct.pack("<II", int(words[1]), int(words[2])))  # keyboard_key
        else:
            print("error: unknown command " + words[0], flush=True)
            continue
        conn.roundtrip(lambda *event: None)
        print("ok", flush=True)


def main():
    (kwin if sys.argv[1] == "kwin" else hold)(sys.argv[2])


if __name__ == "__main__":
    main()
