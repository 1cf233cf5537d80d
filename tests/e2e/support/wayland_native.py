"""Native Wayland sessions for the end-to-end tests: a compositor on its
headless backend whose clients are Wayland clients (no X server at all),
with the screen read and the pointer and keyboard driven through what
each compositor offers a client or its owner:

  sway     grim reads the screen; a virtual pointer and keyboard
           (virtual_input.py) move and press the pointer and press keys;
           wtype types text; `swaymsg -t get_tree` names each window's
           place. The headless seat has no
           pointer or keyboard of its own: the virtual pointer and a
           virtual keyboard are held for the session's life, or the
           windows would get no pointer events and miss the first keys.
           (`swaymsg seat - cursor` moves sway's pointer too, but a window
           being moved follows pointer devices only.)
  cage     grim reads the screen. cage offers no protocol to move its
           pointer or type (no virtual pointer or keyboard, no output
           management), so it runs on its Wayland backend as the one
           fullscreen window of a headless sway of the same size
           (1280 x 720), whose pointer and keyboard it receives as any
           window does. It reads the keys by its own keymap (US): the
           virtual keyboard's codes are typed in it.
  weston   its headless backend, drawn with pixman (its default draws
           nothing): weston-screenshooter reads the screen (weston started
           with --debug lets any client do so); weston has no way for a
           client to move its pointer or type.
  mutter   mutter --headless with a virtual monitor: its remote-desktop
           D-Bus interface moves the pointer (relatively), presses its
           buttons and types keysyms (compositor_bus.py); it shows its
           screen only through a PipeWire screen cast, not run here.
  kwin     kwin_wayland --virtual with its Wayland permission checks off:
           its fake-input protocol moves and presses the pointer and types
           (virtual_input.py); its ScreenShot2 D-Bus interface reads the
           screen for a program that a desktop file grants it to.

Where no compositor names a window's place, a test finds it on a
screenshot. Points and sizes given to and answered by a session are in the
screenshot's pixels (device pixels: logical pixels times the output's
scale). What a session cannot do is in its `cannot` mapping, what -> the
reason, for a test to skip that check with; a compositor that cannot
start raises unittest.SkipTest with its last lines of output."""

import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from desktop import end_with_parent
from wayland import _read
from waiting import wait_until

HERE = os.path.dirname(os.path.abspath(__file__))
# The system's Python, with GObject's bindings (compositor_bus.py).
SYSTEM_PYTHON = "/usr/bin/python3"
# The keys the tests press by name: keysyms (mutter) and evdev key codes
# of the US layout (the virtual keyboards of wlroots and kwin).
KEYSYMS = {"Escape": 0xff1b, "Return": 0xff0d, "Tab": 0xff09, "BackSpace": 0xff08, "End": 0xff57,
           "ctrl": 0xffe3, "shift": 0xffe1, "a": 0x61}
KEYCODES = {"Escape": 1, "Return": 28, "Tab": 15, "BackSpace": 14, "End": 107, "ctrl": 29, "shift": 42}
# Text typed as key codes: letters, digits, "-" and "_" (Shift and "-").
for _row, _keys in ((16, "qwertyuiop"), (30, "asdfghjkl"), (44, "zxcvbnm")):
    KEYCODES.update((k, _row + i) for i, k in enumerate(_keys))
KEYCODES.update((str((i + 1) % 10), 2 + i) for i in range(10))
KEYCODES["-"] = 12
TEXT_KEYS = dict({k: [k] for k in KEYCODES if len(k) == 1}, _=["shift", "-"])

# Compositors that refuse to run as root (sway, cage) run as this user; root
# may still talk to their sockets.
UNPRIVILEGED = 65534

SCREEN, POINTER, KEYS, PLACE, MINIMISE, MOVE = "screen", "pointer", "keys", "place", "minimise", "move"


def read_ppm(data):
    """(width, height, RGB bytes) of a binary PPM (P6, 8 bits)."""
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    if fields[0] != b"P6" or int(fields[3]) != 255:
        raise ValueError("not an 8-bit binary PPM")
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:pos + 1 + width * height * 3]


class Screenshot:
    """One screenshot's pixels: pixel(x, y) is (r, g, b)."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    @classmethod
    def of_file(cls, path):
        data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, stdout=subprocess.PIPE,
                              timeout=60).stdout
        return cls(*read_ppm(data))

    def __call__(self, x, y):
        return self.pixel(x, y)

    def pixel(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            return None
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def crop(self, left, top, width, height):
        """The rows of a rectangle as lists of (r, g, b)."""
        return [[self.pixel(x, y) for x in range(left, left + width)] for y in range(top, top + height)]


def fine_detail(shot, left, top, width, height):
    """How much fine detail a rectangle of a screenshot holds: the root
    mean square, over its 2 x 2 cells and their colour channels, of each
    pixel's difference from its cell's mean. A picture doubled from half
    the resolution pixel by pixel has cells of four equal pixels and scores
    0; one doubled smoothly scores well below the same picture drawn at the
    full resolution (a page of text here: 56% bilinear, 83% Lanczos), whose
    edges fall inside the cells at full strength."""
    total, count = 0.0, 0
    rgb, stride = shot.rgb, shot.width * 3
    for y in range(top, top + height - 1, 2):
        row = y * stride
        for x in range(left, left + width - 1, 2):
            i = row + x * 3
            for c in range(3):
                a, b, d, e = rgb[i + c], rgb[i + 3 + c], rgb[i + stride + c], rgb[i + stride + 3 + c]
                mean = (a + b + d + e) / 4.0
                total += (a - mean) ** 2 + (b - mean) ** 2 + (d - mean) ** 2 + (e - mean) ** 2
            count += 12
    return (total / count) ** 0.5 if count else 0.0


class NativeWaylandSession:
    """A compositor on its headless backend with a runtime folder of its
    own, stopped on close. `env` is for Wayland clients: WAYLAND_DISPLAY
    and XDG_RUNTIME_DIR set, DISPLAY and GDK_BACKEND removed."""

    def __init__(self, compositor, scale=1, width=1920, height=1080):
        self.compositor_name = compositor
        self.scale = scale
        self.width, self.height = width * scale, height * scale  # the screenshot's size
        self.procs = []
        self.cannot = {}
        self.socket = None        # the compositor's Wayland socket (a full path)
        self.host_socket = None   # cage's: the sway it runs in
        self.sway_ipc = None
        self.bus = None           # mutter's and kwin's D-Bus session bus
        self.dir = tempfile.mkdtemp(prefix="wayland-native-%s-" % compositor)
        os.chmod(self.dir, 0o755)
        self.logs = []
        start = getattr(self, "_start_" + compositor)
        try:
            start()
        except AssertionError as e:
            reason = "%s: %s" % (compositor, e) if self.running() else \
                "%s cannot start here: %s" % (compositor, self.log_tail())
            self.close()
            raise unittest.SkipTest(reason)
        except BaseException:
            self.close()
            raise
        # The socket by its name in the runtime folder, as a session names
        # it: WebKit's sandbox lets its web process reach the socket at
        # that name and no other (a full path in WAYLAND_DISPLAY leaves it
        # without a display).
        self.env = dict(os.environ, WAYLAND_DISPLAY=os.path.basename(self.socket),
                        XDG_RUNTIME_DIR=os.path.dirname(self.socket))
        for name in ("DISPLAY", "GDK_BACKEND", "XAUTHORITY"):
            self.env.pop(name, None)

    # Starting.

    def _folder(self, name, owner=None):
        path = os.path.join(self.dir, name)
        os.makedirs(path, mode=0o700)
        if owner is not None:
            os.chown(path, owner, owner)
        return path

    def _spawn(self, args, env, user=None, name="compositor"):
        log_path = os.path.join(self.dir, name + ".log")
        log = open(log_path, "wb")
        self.logs.append((log, log_path))
        if user is not None:
            # Changing user drops the signal that ends a child with this
            # process; setpriv sets it again for the compositor.
            args = ["setpriv", "--reuid=%d" % user, "--regid=%d" % user, "--clear-groups", "--pdeathsig", "TERM"] + args
        proc = subprocess.Popen(args, env=env, stdout=log, stderr=subprocess.STDOUT, cwd=self.dir,
                                start_new_session=True, preexec_fn=end_with_parent)
        self.procs.append(proc)
        return proc

    def _base_env(self, runtime):
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime, HOME=runtime)
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "GDK_BACKEND",
                     "SWAYSOCK", "WAYLAND_SOCKET"):
            env.pop(name, None)
        return env

    def _needs(self, *programs):
        missing = [p for p in programs if not shutil.which(p)]
        if missing:
            self.close()
            raise unittest.SkipTest("%s: not installed: %s" % (self.compositor_name, " ".join(missing)))

    def _wait_socket(self, runtime, name, what):
        path = os.path.join(runtime, name)
        self.wait(lambda: os.path.exists(path), 30, what)
        return path

    def _start_sway(self, runtime=None, config_lines=(), width=None, height=None):
        self._needs("sway", "swaymsg", "setpriv", "grim", "wtype")
        self.runtime = runtime or self._folder("runtime", UNPRIVILEGED)
        config = os.path.join(self.runtime, "config")
        with open(config, "w") as f:
            f.write("output HEADLESS-1 mode %dx%d scale %d\n" % (width or self.width, height or self.height, self.scale))
            for line in config_lines:
                f.write(line + "\n")
        env = dict(self._base_env(self.runtime), WLR_BACKENDS="headless", WLR_RENDERER="pixman",
                   WLR_LIBINPUT_NO_DEVICES="1")
        self.sway = self._spawn(["sway", "-c", config], env, user=UNPRIVILEGED, name="sway")
        # sway names its socket after its own pid.
        self.sway_ipc = self.wait(lambda: next((os.path.join(self.runtime, f) for f in os.listdir(self.runtime)
                                                if f.startswith("sway-ipc.")), None), 30, "sway's IPC socket")
        # It takes the first free name, wayland-0 in its own runtime folder.
        self.socket = self.wait(lambda: next((os.path.join(self.runtime, f) for f in sorted(os.listdir(self.runtime))
                                              if f.startswith("wayland-") and not f.endswith(".lock")), None),
                                30, "sway's Wayland socket")
        self.wait(lambda: self.swaymsg("-t", "get_outputs", check=False).returncode == 0, 30, "sway's outputs")
        self._hold_input_devices()
        self.grim_socket = self.socket
        self.cannot[MINIMISE] = "sway keeps no minimised windows: it leaves a window that asks to be minimised"

    def _hold_input_devices(self):
        """Gives the wlroots compositor's seat a pointer and a keyboard
        (virtual_input.py) for the session's whole life."""
        self._input_helper("hold")

    def _input_helper(self, mode):
        """Starts virtual_input.py in that mode on the session's socket."""
        self.input_helper = subprocess.Popen(
            [sys.executable, os.path.join(HERE, "virtual_input.py"), mode, self.socket], stdin=subprocess.PIPE,
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, start_new_session=True,
            preexec_fn=end_with_parent)
        self.procs.append(self.input_helper)
        line = self.input_helper.stdout.readline().strip()
        if line != "ready":
            raise AssertionError("no virtual input devices: " + (line or "no output"))

    def _input(self, *words):
        """A command to virtual_input.py."""
        self.input_helper.stdin.write(" ".join(str(w) for w in words) + "\n")
        self.input_helper.stdin.flush()
        answer = self.input_helper.stdout.readline().strip()
        if answer != "ok":
            raise AssertionError("virtual input: " + (answer or "no answer"))

    def _start_cage(self):
        self._needs("cage", "sway", "swaymsg", "setpriv", "grim")
        # The host: a sway of cage's size whose one window, cage's output,
        # fills its screen; cage then gets sway's pointer and keyboard.
        width, height = self.width, self.height
        self._start_sway(config_lines=[
            "default_border none", "default_floating_border none", "focus_follows_mouse no",
            'for_window [app_id="^wlroots$"] fullscreen enable'], width=width, height=height)
        self.host_socket = self.socket
        runtime = self.runtime
        # cage runs one program: a shell that stays until the session ends,
        # from which the clients are started by path; the test's clients
        # connect by socket path instead.
        env = dict(self._base_env(runtime), WLR_BACKENDS="wayland", WLR_RENDERER="pixman",
                   WLR_LIBINPUT_NO_DEVICES="1", WAYLAND_DISPLAY=self.host_socket)
        marker = os.path.join(runtime, "cage-socket")
        self.cage = self._spawn(["cage", "-d", "--", "sh", "-c", 'echo "$WAYLAND_DISPLAY" > %s.new && mv %s.new %s'
                                 ' && exec sleep 100000' % (marker, marker, marker)], env, user=UNPRIVILEGED,
                                name="cage")
        name = self.wait(lambda: _read(marker), 30, "cage's Wayland socket")
        self.socket = os.path.join(runtime, name)
        self.grim_socket = self.socket
        # cage's output: sway's fullscreen window, 1280 x 720.
        self.wait(lambda: self.output_size() == (width, height), 30, "cage's output at %dx%d" % (width, height))
        self.cannot[MOVE] = "cage shows one maximised window and moves none"
        self.cannot[MINIMISE] = "cage keeps no minimised windows"
        self.cannot[PLACE] = "cage names no window's place; found from the screenshot"

    def _start_weston(self):
        self._needs("weston")
        self.runtime = self._folder("runtime")
        self.screenshooter = shutil.which("weston-screenshooter") or \
            "/usr/lib/x86_64-linux-gnu/weston/weston-screenshooter"
        env = self._base_env(self.runtime)
        args = ["weston", "--backend=headless-backend.so", "--use-pixman", "--socket=wayland-native", "--idle-time=0",
                "--width=%d" % self.width, "--height=%d" % self.height, "--debug"]
        if self.scale != 1:
            args.append("--scale=%d" % self.scale)
        self._spawn(args, env, name="weston")
        self.socket = self._wait_socket(self.runtime, "wayland-native", "weston's Wayland socket")
        self.cannot[POINTER] = "weston gives clients no way to move or press its pointer"
        self.cannot[KEYS] = "weston gives clients no way to type (no virtual keyboard)"
        self.cannot[PLACE] = "weston names no window's place; found from the screenshot"
        if not os.path.exists(self.screenshooter):
            self.cannot[SCREEN] = "weston-screenshooter is not installed"

    def _start_mutter(self):
        self._needs("mutter", "dbus-run-session", SYSTEM_PYTHON)
        self.runtime = self._folder("runtime")
        env = self._base_env(self.runtime)
        bus_file = os.path.join(self.runtime, "bus")
        self._spawn(["dbus-run-session", "--", "sh", "-c",
                     'echo "$DBUS_SESSION_BUS_ADDRESS" > %s; exec mutter --wayland --headless --no-x11 '
                     '--wayland-display=wayland-native --virtual-monitor %dx%d' % (
                         bus_file, self.width // self.scale, self.height // self.scale)], env, name="mutter")
        self.bus = self.wait(lambda: _read(bus_file), 30, "mutter's session bus")
        self.socket = self._wait_socket(self.runtime, "wayland-native", "mutter's Wayland socket")
        self.cannot[SCREEN] = "mutter shows its screen only through a PipeWire screen cast, not run here"
        self.cannot[PLACE] = "mutter without GNOME Shell names no window's place"
        self.mutter_input, self.pointer_at = None, None
        # Its virtual pointer and keyboard exist from the start: a client
        # takes no pointer and misses the first keys of a keyboard that
        # appears after it. mutter makes each device on its first use: the
        # pointer is pushed into the screen's top left corner, a Shift
        # pressed and released.
        self._mutter_move(0, 0)
        for down in (1, 0):
            self._mutter_call("keysym", 0xffe1, down)
        self.cannot[MINIMISE] = "mutter without GNOME Shell has no way to show a minimised window again"

    def _start_kwin(self):
        self._needs("kwin_wayland", "dbus-run-session", SYSTEM_PYTHON)
        self.runtime = self._folder("runtime")
        env = dict(self._base_env(self.runtime), KWIN_WAYLAND_NO_PERMISSION_CHECKS="1",
                   QT_QPA_PLATFORM="offscreen")
        # The installed binary carries file capabilities that a container
        # may refuse to run; a plain copy has none.
        kwin = os.path.join(self.dir, "kwin_wayland")
        shutil.copy(shutil.which("kwin_wayland"), kwin)
        # kwin lets a program take screenshots when a desktop file of its
        # executable names the screenshot interface: compositor_bus.py runs
        # under this Python.
        applications = os.path.join(self.runtime, ".local", "share", "applications")
        os.makedirs(applications)
        with open(os.path.join(applications, "quorin-e2e-screenshots.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Screenshots for tests\nExec=%s\nNoDisplay=true\n"
                    "X-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n" % os.path.realpath(SYSTEM_PYTHON))
        env["XDG_DATA_HOME"] = os.path.join(self.runtime, ".local", "share")
        bus_file = os.path.join(self.runtime, "bus")
        self._spawn(["dbus-run-session", "--", "sh", "-c",
                     'echo "$DBUS_SESSION_BUS_ADDRESS" > %s; exec %s --virtual --no-lockscreen '
                     '--no-global-shortcuts --socket wayland-native --width %d --height %d' % (
                         bus_file, kwin, self.width // self.scale, self.height // self.scale)], env, name="kwin")
        self.bus = self.wait(lambda: _read(bus_file), 30, "kwin's session bus")
        self.socket = self._wait_socket(self.runtime, "wayland-native", "kwin's Wayland socket")
        self._input_helper("kwin")
        # kwin finds the desktop file once its application cache is built,
        # a moment after it starts.
        self.wait(lambda: self._kwin_shot(check=False), 60, "kwin to allow screenshots")
        self.cannot[PLACE] = "kwin tells a window's place only to its scripts; found from the screenshot"

    # Running.

    def running(self):
        return bool(self.procs) and all(p.poll() is None for p in self.procs)

    def wait(self, predicate, timeout, what):
        """predicate's first true answer; gives up at once when the
        compositor has ended."""
        def answer():
            if not self.running():
                raise AssertionError("the compositor ended")
            return predicate()
        return wait_until(answer, timeout=timeout, what=what)

    def log_tail(self, lines=6):
        out = []
        for log, path in self.logs:
            log.flush()
            text = (_read(path) or "").splitlines()
            out.append("%s: %s" % (os.path.basename(path), " | ".join(text[-lines:]) or "no output"))
        return "; ".join(out) or "no output"

    def close(self):
        for proc in reversed(self.procs):
            for sig in (signal.SIGTERM, signal.SIGKILL):
                try:
                    os.killpg(proc.pid, sig)
                    proc.wait(10)
                    break
                except ProcessLookupError:
                    break
                except subprocess.TimeoutExpired:
                    pass
        for log, _ in self.logs:
            log.close()
        self.procs, self.logs = [], []
        shutil.rmtree(self.dir, ignore_errors=True)

    def run(self, *args, check=True, env=None, timeout=30):
        return subprocess.run(list(args), env=env or self.env, check=check, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=timeout)

    def swaymsg(self, *args, check=True):
        return subprocess.run(["swaymsg", "-s", self.sway_ipc] + list(args), check=check, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, timeout=30)

    def can(self, what):
        return what not in self.cannot

    def require(self, test, what):
        """Skips the calling check (test.skipTest) when the session cannot
        do what."""
        if what in self.cannot:
            test.skipTest(self.cannot[what])

    def output_size(self):
        """The screen's size in pixels as a screenshot shows it (None while
        it cannot be read)."""
        out = self.run("grim", "-t", "ppm", "-", env=dict(self._base_env(self.runtime), WAYLAND_DISPLAY=self.grim_socket),
                       check=False)
        return read_ppm(out.stdout)[:2] if out.returncode == 0 else None

    # The screen.

    def screenshot(self, path):
        """Saves the whole screen as a PNG at path."""
        return self.write_png(self.shot(), path)

    @staticmethod
    def write_png(shot, path):
        """Saves a Screenshot as a PNG at path."""
        subprocess.run(["convert", "ppm:-", path], input=b"P6\n%d %d\n255\n" % (shot.width, shot.height) + shot.rgb,
                       check=True, timeout=60)
        return path

    def shot(self):
        """The screen now, as a Screenshot."""
        if SCREEN in self.cannot:
            raise unittest.SkipTest(self.cannot[SCREEN])
        if self.compositor_name in ("sway", "cage"):
            data = self.run("grim", "-t", "ppm", "-", env=dict(self.env, WAYLAND_DISPLAY=self.grim_socket)).stdout
            return Screenshot(*read_ppm(data))
        if self.compositor_name == "weston":
            folder = tempfile.mkdtemp(dir=self.dir)
            subprocess.run([self.screenshooter], env=self.env, cwd=folder, check=True, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=30)
            name = wait_until(lambda: next(iter(os.listdir(folder)), None), what="weston's screenshot")
            shot = Screenshot.of_file(os.path.join(folder, name))
            shutil.rmtree(folder)
            return shot
        if self.compositor_name == "kwin":
            return self._kwin_shot(check=True)
        raise unittest.SkipTest("%s: no screenshot" % self.compositor_name)

    def _kwin_shot(self, check):
        """kwin's screen through compositor_bus.py; None when it refuses
        and check is false."""
        path = tempfile.mktemp(suffix=".ppm", dir=self.dir)
        out = subprocess.run([SYSTEM_PYTHON, os.path.join(HERE, "compositor_bus.py"), "kwin-screenshot", path],
                             env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.bus), timeout=60,
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if out.returncode != 0:
            if check:
                raise AssertionError("kwin's screenshot: " + out.stdout.strip().splitlines()[-1])
            return None
        with open(path, "rb") as f:
            shot = Screenshot(*read_ppm(f.read()))
        os.unlink(path)
        return shot

    def pixels(self, path=None):
        """One screenshot (kept at path when given) as a function of
        (x, y) answering (r, g, b)."""
        if path:
            self.screenshot(path)
            return Screenshot.of_file(path)
        return self.shot()

    def pixel(self, x, y, shot=None):
        return (Screenshot.of_file(shot) if shot else self.shot()).pixel(x, y)

    # The windows.

    def _sway_windows(self):
        """sway's shown windows as dicts: pid, app_id, title, rect (the
        place of their contents) and frame (with what sway draws around
        them), places as (x, y, width, height) in screenshot pixels."""
        if PLACE in self.cannot:
            raise unittest.SkipTest(self.cannot[PLACE])
        found, stack = [], [json.loads(self.swaymsg("-t", "get_tree").stdout)]
        while stack:
            node = stack.pop()
            if node.get("pid") and node.get("visible", True):
                rect, inner = node["rect"], node["window_rect"]
                found.append(dict(pid=node["pid"], app_id=node.get("app_id"), title=node.get("name"), rect=tuple(
                    self.scale * v for v in (rect["x"] + inner["x"], rect["y"] + inner["y"], inner["width"],
                                             inner["height"])),
                    frame=tuple(self.scale * rect[k] for k in ("x", "y", "width", "height"))))
            stack += node.get("nodes", []) + node.get("floating_nodes", [])
        return found

    def window_rect(self, app_id=None, title=None):
        """The place of a shown window with that app id or title, as (x, y,
        width, height) in screenshot pixels, or None."""
        return next((w["rect"] for w in self._sway_windows()
                     if (app_id and w["app_id"] == app_id) or (title and w["title"] == title)), None)

    def windows_of(self, pid):
        """The shown windows of a process, as _sway_windows gives them."""
        return [w for w in self._sway_windows() if w["pid"] == pid]

    def windows(self, name):
        """ShellScreen's view of the windows titled name: [name] while one
        is shown (its place is found by geometry)."""
        return [name] if self.window_rect(title=name) else []

    def geometry(self, name):
        return self.window_rect(title=name)

    def restore(self, app_id):
        """Shows the minimised windows of app_id again and activates them,
        as a task bar would (kwin: through a script of its own)."""
        if self.compositor_name != "kwin":
            raise unittest.SkipTest("%s: no way to show a minimised window again" % self.compositor_name)
        script = tempfile.mktemp(suffix=".js", dir=self.dir)
        with open(script, "w") as f:
            f.write("for (const c of workspace.clientList()) if (String(c.resourceClass) == %s)"
                    " { c.minimized = false; workspace.activeClient = c; }\n" % json.dumps(app_id))
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.bus)

        def gdbus(path, method, *args):
            return subprocess.run(["gdbus", "call", "--session", "--dest", "org.kde.KWin", "--object-path", path,
                                   "--method", method] + list(args), env=env, check=True, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True, timeout=30).stdout
        # Loaded scripts run once kwin is told to start them.
        gdbus("/Scripting", "org.kde.kwin.Scripting.loadScript", script, os.path.basename(script))
        gdbus("/Scripting", "org.kde.kwin.Scripting.start")

    # The pointer and the keyboard.

    def _logical(self, x, y):
        return x / self.scale, y / self.scale

    def move(self, x, y):
        if POINTER in self.cannot:
            raise unittest.SkipTest(self.cannot[POINTER])
        if self.compositor_name in ("sway", "cage"):
            self._input("move", int(x), int(y), self.width, self.height)
        elif self.compositor_name == "mutter":
            self._mutter_move(x, y)
        elif self.compositor_name == "kwin":
            self._input("move", *self._logical(x, y))

    def press(self, down):
        if self.compositor_name in ("sway", "cage"):
            self._input("button", 272, 1 if down else 0)
        elif self.compositor_name == "mutter":
            self._mutter_call("button", 272, 1 if down else 0)
        elif self.compositor_name == "kwin":
            self._input("button", 272, 1 if down else 0)

    def click(self, x, y):
        self.move(x, y)
        self.press(True)
        self.press(False)

    def drag(self, x0, y0, x1, y1, steps=8, pause=0.03):
        """Press, move in steps, release. The pauses between the steps are
        part of the input: a hand's pace, not a wait for anything."""
        self.move(x0, y0)
        self.press(True)
        # A compositor moves a window by the pointer's way from where it
        # was when the client asked it to (on the press): a hand that
        # rests a moment after pressing moves it the whole way.
        time.sleep(0.5)
        for i in range(1, steps + 1):
            time.sleep(pause)
            self.move(x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps)
        time.sleep(0.1)
        self.press(False)

    def key(self, name):
        """Presses and releases one key by its name (Escape, BackSpace,
        End), or with modifiers held ("ctrl+a")."""
        if KEYS in self.cannot:
            raise unittest.SkipTest(self.cannot[KEYS])
        self._keys(name.split("+"))

    def _keys(self, keys):
        """Presses the keys in order and releases them the other way."""
        if self.compositor_name == "mutter":
            send, codes, command = self._mutter_call, KEYSYMS, "keysym"
        else:
            send, codes, command = self._input, KEYCODES, "key"
        for key in keys:
            send(command, codes[key], 1)
        for key in reversed(keys):
            send(command, codes[key], 0)

    def type(self, text):
        """Types text: sway through wtype, mutter by keysyms, cage and kwin
        by the US layout's key codes (letters, digits, "-" and "_")."""
        if KEYS in self.cannot:
            raise unittest.SkipTest(self.cannot[KEYS])
        if self.compositor_name == "sway":
            self.run("wtype", text)
        elif self.compositor_name == "mutter":
            for c in text:  # printable ASCII characters are their own keysyms
                for down in (1, 0):
                    self._mutter_call("keysym", ord(c), down)
        else:
            for c in text:
                self._keys(TEXT_KEYS[c])

    # mutter's remote desktop: a session held by compositor_bus.py; the
    # pointer is moved relatively from where it was last put (first pushed
    # into the screen's top left corner by a move far up and left).

    def _mutter_call(self, *words):
        if not self.mutter_input:
            self.mutter_input = subprocess.Popen(
                [SYSTEM_PYTHON, os.path.join(HERE, "compositor_bus.py"), "mutter-input"],
                env=dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.bus), stdin=subprocess.PIPE,
                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, start_new_session=True,
                preexec_fn=end_with_parent)
            self.procs.append(self.mutter_input)
            self._mutter_answer()
        self.mutter_input.stdin.write(" ".join(str(w) for w in words) + "\n")
        self.mutter_input.stdin.flush()
        self._mutter_answer()

    def _mutter_answer(self):
        answer = self.mutter_input.stdout.readline().strip()
        if answer != "ok":
            raise AssertionError("mutter's remote desktop: " + (answer or "no answer"))

    def _mutter_move(self, x, y):
        lx, ly = self._logical(x, y)
        if self.pointer_at is None:
            self._mutter_call("motion", -100000, -100000)
            self.pointer_at = (0.0, 0.0)
        self._mutter_call("motion", lx - self.pointer_at[0], ly - self.pointer_at[1])
        self.pointer_at = (lx, ly)
