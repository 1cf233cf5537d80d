"""Input devices for a wlroots compositor on its headless backend, which
has none of its own: a virtual pointer and a virtual keyboard made through
the compositor's virtual-pointer and virtual-keyboard protocols, held for
as long as this program runs (until standard input closes).

While the seat has no pointer and no keyboard it tells its clients so,
and GTK then takes no pointer events at all and takes a keyboard only once
one appears, missing the first keys typed on it: with these two held the
seat has both from the start, and `swaymsg seat - cursor` and wtype reach
the windows. Speaks the Wayland wire protocol itself (a few requests).

Usage: virtual_input.py SOCKET_PATH; prints "ready" once both exist."""

import os
import socket
import struct
import sys
import tempfile

# A keymap with one key: enough for the compositor to accept the keyboard.
KEYMAP = b"""xkb_keymap {
xkb_keycodes "held" { minimum = 8; maximum = 9; <K1> = 9; };
xkb_types "held" { include "complete" };
xkb_compatibility "held" { include "complete" };
xkb_symbols "held" { key <K1> { [ Escape ] }; };
};
\0"""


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


def hold(path):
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
        name, _ = globals_[interface]
        obj = conn.new_id()
        conn.request(registry, 0, struct.pack("<I", name) + _string(interface) + struct.pack("<II", version, obj))
        return obj

    seat = bind("wl_seat", 1)
    pointers = bind("zwlr_virtual_pointer_manager_v1", 1)
    keyboards = bind("zwp_virtual_keyboard_manager_v1", 1)
    conn.request(pointers, 0, struct.pack("<II", seat, conn.new_id()))   # create_virtual_pointer
    keyboard = conn.new_id()
    conn.request(keyboards, 0, struct.pack("<II", seat, keyboard))       # create_virtual_keyboard
    with tempfile.TemporaryFile() as keymap:
        keymap.write(KEYMAP)
        keymap.flush()
        conn.request(keyboard, 0, struct.pack("<II", 1, len(KEYMAP)), fds=[keymap.fileno()])  # keymap, xkb v1
        conn.roundtrip(lambda *event: None)
    return conn


def main():
    conn = hold(sys.argv[1])
    print("ready", flush=True)
    # Held until the caller closes standard input or ends this program; the
    # compositor's few events meanwhile are read and dropped.
    while sys.stdin.read(1):
        pass
    conn.sock.close()


if __name__ == "__main__":
    main()
