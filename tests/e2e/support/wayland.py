"""Wayland sessions for the end-to-end tests: a compositor on its headless
backend, with the Xwayland server the shell (an X11 program) and xdotool
talk to. The screen is read with grim where the compositor lets a client
capture it (sway); elsewhere from the X windows' own pixels, laid over
each other in the window manager's stacking order.

A compositor that cannot start on this machine raises unittest.SkipTest
with the reason (its last lines of output)."""

import os
import shutil
import signal
import struct
import subprocess
import tempfile
import unittest

from desktop import Display, descendants, end_with_parent, wait_until

# sway refuses to run as root: it runs as this user, and lets root's X
# clients in.
SWAY_USER = 65534


def _sway(session):
    os.chown(session.dir, SWAY_USER, SWAY_USER)
    config = os.path.join(session.dir, "config")
    with open(config, "w") as f:
        f.write("output HEADLESS-1 mode %dx%d\n" % (session.width, session.height))
        # The tests' stand-in for another program's window floats, as a
        # dialog would; tiled windows stay below floating ones.
        f.write('for_window [class="Xmessage"] floating enable\n')
        # Starting an X client starts Xwayland; the addresses go to a file.
        f.write("exec sh -c 'xhost +si:localuser:root >/dev/null && echo \"$WAYLAND_DISPLAY $DISPLAY\" > %s.new"
                " && mv %s.new %s'\n" % ((session.found,) * 3))
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": session.dir, "XDG_RUNTIME_DIR": session.dir,
           "WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1", "WLR_RENDERER": "pixman"}
    session.start(["setpriv", "--reuid=%d" % SWAY_USER, "--regid=%d" % SWAY_USER, "--clear-groups",
                   "sway", "-c", config], env)
    wayland, display = session.wait(lambda: _read(session.found), 30, "sway's Xwayland").split()
    session.grim_display = os.path.join(session.dir, wayland)
    return display, None


def _mutter(session):
    session.start(["dbus-run-session", "--", "mutter", "--wayland", "--headless", "--virtual-monitor",
                   "%dx%d" % (session.width, session.height)], session.base_env())
    return session.xwayland_display()


def _kwin(session):
    # The installed binary carries file capabilities that a container may
    # refuse to run; a plain copy has none.
    kwin = os.path.join(session.dir, "kwin_wayland")
    shutil.copy(shutil.which("kwin_wayland") or "kwin_wayland", kwin)
    session.start(["dbus-run-session", "--", kwin, "--virtual", "--xwayland", "--no-lockscreen",
                   "--no-global-shortcuts", "--width", str(session.width), "--height", str(session.height)],
                  session.base_env())
    return session.xwayland_display()


# The table's Wayland rows: name -> (the programs it needs, how it starts).
WAYLAND_SESSIONS = {
    "sway": (["sway", "setpriv", "grim", "xhost"], _sway),
    "mutter_wayland": (["mutter", "dbus-run-session"], _mutter),
    "kwin_wayland": (["kwin_wayland", "dbus-run-session"], _kwin),
}


def _read(path):
    try:
        with open(path) as f:
            return f.read().strip()
    except FileNotFoundError:
        return None


class WaylandSession(Display):
    """A compositor with Xwayland, stopped on close; used as a Display of
    the Xwayland server."""

    def __init__(self, name, width=1920, height=1080):
        self.name, self.proc, self.compositor, self.manager = None, None, None, None
        self.session_name = name
        self.width, self.height = width, height
        self.dir = tempfile.mkdtemp(prefix="wayland-%s-" % name)
        os.chmod(self.dir, 0o700)
        self.found = os.path.join(self.dir, "displays")
        self.log_path = os.path.join(self.dir, "compositor.log")
        self.grim_display = None
        self.last_pixels = {}
        needs, start = WAYLAND_SESSIONS[name]
        missing = [p for p in needs if not shutil.which(p)]
        if missing:
            self.close()
            raise unittest.SkipTest("%s: not installed: %s" % (name, " ".join(missing)))
        try:
            display, authority = start(self)
            self.env = dict(os.environ, DISPLAY=display)
            self.env.pop("WAYLAND_DISPLAY", None)
            self.env.pop("GDK_BACKEND", None)
            if authority:
                self.env["XAUTHORITY"] = authority
            self.name = display
            # Its window manager is up once it names itself on the root.
            self.wait(lambda: "window id" in self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False).stdout,
                      30, "%s's window manager" % name)
        except AssertionError as e:
            reason = "%s: %s" % (name, e) if self.running() else "%s cannot start here: %s" % (name, self.log_tail())
            self.close()
            raise unittest.SkipTest(reason)
        except BaseException:
            self.close()
            raise

    def base_env(self):
        env = dict(os.environ, XDG_RUNTIME_DIR=self.dir, HOME=self.dir)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "GDK_BACKEND"):
            env.pop(name, None)
        return env

    def start(self, args, env):
        self.log = open(self.log_path, "wb")
        self.compositor = subprocess.Popen(args, env=env, stdout=self.log, stderr=subprocess.STDOUT, cwd=self.dir,
                                           start_new_session=True, preexec_fn=end_with_parent)

    def running(self):
        return self.compositor is not None and self.compositor.poll() is None

    def wait(self, predicate, timeout, what):
        """predicate's first true answer; gives up at once when the
        compositor has ended."""
        def answer():
            if not self.running():
                raise AssertionError("the compositor ended")
            return predicate()
        return wait_until(answer, timeout=timeout, what=what)

    def log_tail(self):
        text = (_read(self.log_path) or "").splitlines()
        return " | ".join(text[-6:]) or "no output"

    def xwayland_display(self):
        """The display (and authority file) of the Xwayland the compositor
        started, read from its command line."""
        def xwayland():
            for pid in descendants(self.compositor.pid, "Xwayland"):
                with open("/proc/%d/cmdline" % pid, "rb") as f:
                    args = f.read().decode(errors="replace").split("\0")
                display = next((a for a in args if a.startswith(":")), None)
                if display:
                    authority = args[args.index("-auth") + 1] if "-auth" in args else None
                    return display, authority
            return None
        return self.wait(xwayland, 60, "Xwayland")

    def close(self):
        if self.compositor and self.compositor.poll() is None:
            for sig in (signal.SIGTERM, signal.SIGKILL):
                try:
                    os.killpg(self.compositor.pid, sig)
                    self.compositor.wait(10)
                    break
                except (ProcessLookupError, subprocess.TimeoutExpired):
                    pass
        if getattr(self, "log", None):
            self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)

    def raise_window(self, window):
        """Has the compositor raise and focus the window, as it does for a
        click on it: sway through its own command (it takes an
        application's request to activate a window as a request for
        attention), the others through the window manager's activation."""
        if self.session_name == "sway":
            socket = next(f for f in os.listdir(self.dir) if f.startswith("sway-ipc."))
            subprocess.run(["swaymsg", "-s", os.path.join(self.dir, socket), "[id=%d] focus" % window], check=True,
                           stdout=subprocess.DEVNULL, timeout=30)
        else:
            self.run("xdotool", "windowactivate", str(window))

    # The screen.

    def screenshot(self, path):
        if self.grim_display:
            subprocess.run(["grim", path], env=dict(os.environ, WAYLAND_DISPLAY=self.grim_display), check=True,
                           timeout=30, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            return path
        layers = self.layers()
        args = ["convert", "-size", "%dx%d" % (self.width, self.height), "xc:black"]
        for x, y, w, h, rgba in layers:
            raw = tempfile.NamedTemporaryFile(dir=self.dir, suffix=".rgba", delete=False)
            raw.write(rgba)
            raw.close()
            args += ["(", "-size", "%dx%d" % (w, h), "-depth", "8", "rgba:" + raw.name, ")", "-geometry",
                     "%+d%+d" % (x, y), "-composite"]
        subprocess.run(args + [path], check=True, timeout=60)
        return path

    def pixels(self, path=None):
        if self.grim_display or path:
            return super().pixels(path or self.screenshot(tempfile.mktemp(suffix=".png", dir=self.dir)))
        layers = self.layers()

        def at(x, y):
            # The topmost window with a pixel there that is not see-through.
            for left, top, w, h, rgba in reversed(layers):
                if left <= x < left + w and top <= y < top + h:
                    i = ((y - top) * w + (x - left)) * 4
                    if rgba[i + 3]:
                        return tuple(rgba[i:i + 3])
            return (0, 0, 0)
        return at

    def pixel(self, x, y, shot=None):
        if shot or self.grim_display:
            return super().pixel(x, y, shot)
        return self.pixels()(x, y)

    def layers(self):
        """The mapped managed windows, bottom first, as (x, y, width,
        height, RGBA bytes) from their own pixels."""
        out = self.run("xprop", "-root", "_NET_CLIENT_LIST_STACKING", check=False).stdout
        ids = [int(w.strip(), 16) for w in out.split("#", 1)[1].split(",")] if "#" in out else []
        layers = []
        for window in ids:
            if not self.is_mapped(window):
                continue
            # Xwayland does not read a window that another one covers; its
            # pixels from when it was last uncovered stand in.
            image = self.window_pixels(window) or self.last_pixels.get(window)
            if image:
                self.last_pixels[window] = image
                x, y = self.geometry(window)[:2]
                layers.append((x, y) + image)
        return layers

    def window_pixels(self, window):
        """(width, height, RGBA bytes) of the window's own contents, from
        xwd; a window without an alpha channel is opaque."""
        data = subprocess.run(["xwd", "-silent", "-id", str(window)], env=self.env, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=30).stdout
        if len(data) < 100:
            return None
        fields = struct.unpack(">25I", data[:100])
        header_size, depth, width, height = fields[0], fields[3], fields[4], fields[5]
        byte_order, bits_per_pixel, bytes_per_line, ncolors = fields[7], fields[11], fields[12], fields[19]
        if bits_per_pixel != 32:
            return None
        pixels = data[header_size + 12 * ncolors:]
        out = bytearray(width * height * 4)
        for row in range(height):
            line = pixels[row * bytes_per_line:row * bytes_per_line + width * 4]
            # 0xAARRGGBB words, least significant byte first (byte order 0)
            # or most significant first.
            b, g, r, a = (0, 1, 2, 3) if byte_order == 0 else (3, 2, 1, 0)
            dst = row * width * 4
            out[dst:dst + width * 4:4] = line[r::4]
            out[dst + 1:dst + width * 4:4] = line[g::4]
            out[dst + 2:dst + width * 4:4] = line[b::4]
            out[dst + 3:dst + width * 4:4] = line[a::4] if depth == 32 else b"\xff" * width
        return width, height, bytes(out)
