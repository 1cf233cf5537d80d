"""Helpers for end-to-end tests, the demo and the benchmarks: a private X
display (Xvfb), an optional compositing or window manager, the operator
demo site, the shell itself, pointer input with xdotool, screen pixels read
from screenshots, and waits for what the player would see (the window
mapped, the page shown, the confirmation up, the program ended)."""

import json
import os
import select
import shutil
import signal
import socket
import subprocess
import tempfile
import time

import layout
from shell_screen import ShellScreen
from waiting import wait_until

BINARY_DIR = os.environ.get("QUORIN_BINARY_DIR", "")
SOURCE_DIR = layout.SOURCE_DIR


def free_port():
    """A loopback port nobody listens on (taken and given back)."""
    s = socket.socket()
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def read_text(path):
    """The file's text, or None while it does not exist."""
    try:
        with open(path) as f:
            return f.read()
    except FileNotFoundError:
        return None


# How each window manager runs on a bare X server: metacity, xfwm4 and
# mutter read their settings over a D-Bus session bus, so they get one of
# their own; i3, which tiles, runs with its defaults.
WINDOW_MANAGERS = {
    "openbox": ["openbox"],
    "metacity": ["dbus-run-session", "--", "metacity", "--replace"],
    "xfwm4": ["dbus-run-session", "--", "xfwm4", "--replace"],
    "mutter": ["dbus-run-session", "--", "mutter", "--x11", "--replace", "--sm-disable"],
    "kwin_x11": ["dbus-run-session", "--", "kwin_x11", "--replace"],
    "i3": ["i3", "-c", os.path.join(os.path.dirname(os.path.abspath(__file__)), "wm", "i3.config")],
}


def end_with_parent():
    """For preexec_fn: the child is sent SIGTERM when the process that
    started it ends, even when that one is killed at a time limit."""
    import ctypes
    ctypes.CDLL(None).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def start_xvfb(width, height, outlive=False, randr=True):
    """An Xvfb server on a display number it picks itself (-displayfd), once
    it accepts clients: (process, ":N"). It ends with this process unless
    outlive is set; randr=False leaves the RandR extension out."""
    read_fd, write_fd = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "%dx%dx24" % (width, height),
         "-nolisten", "tcp", "-noreset", "+extension", "Composite"] + (["+extension", "RANDR"] if randr else []),
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
        preexec_fn=None if outlive else end_with_parent)
    os.close(write_fd)
    # The server writes the number once it listens; a server that fails
    # closes the pipe instead.
    number = b""
    deadline = time.monotonic() + 30
    try:
        while not number.endswith(b"\n"):
            remaining = deadline - time.monotonic()
            if remaining <= 0 or not select.select([read_fd], [], [], remaining)[0]:
                break
            chunk = os.read(read_fd, 16)
            if not chunk:
                break
            number += chunk
    finally:
        os.close(read_fd)
    if not number.strip():
        proc.kill()
        proc.wait()
        raise RuntimeError("Xvfb did not start")
    return proc, ":" + number.decode().strip()


class Display:
    """An Xvfb server on a free display number, stopped on close."""

    def __init__(self, width=1920, height=1080, compositor=False, window_manager=False, background=None,
                 existing=None, randr=True):
        """existing: the name of a display that is already running (and is
        left running on close) instead of a new server."""
        if existing:
            self.proc, self.name = None, existing
        else:
            self.proc, self.name = start_xvfb(width, height, randr=randr)
        self.env = dict(os.environ, DISPLAY=self.name)
        # Our own X display, whatever the session around the test uses.
        self.env.pop("WAYLAND_DISPLAY", None)
        self.env.pop("GDK_BACKEND", None)
        if existing:
            width = int(self.run("xdotool", "getdisplaygeometry").stdout.split()[0])
        self.width = width
        self.compositor = None
        self.manager = None
        if window_manager:
            try:
                self.start_window_manager("openbox" if window_manager is True else window_manager)
            except BaseException:
                self.close()
                raise
        if background:
            self.run("xsetroot", "-solid", background)
        if compositor:
            self.start_compositor()

    def start_compositor(self):
        """Starts xcompmgr; answers once it has taken the screen (its
        selection window exists)."""
        self.compositor = subprocess.Popen(["xcompmgr", "-n"], env=self.env,
                                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_until(lambda: self.compositor.poll() is not None or
                   self.run("xwininfo", "-name", "xcompmgr", check=False).returncode == 0,
                   what="the compositing manager")
        if self.compositor.poll() is not None:
            raise RuntimeError("xcompmgr ended with %d" % self.compositor.returncode)

    def stop_compositor(self):
        self.compositor.terminate()
        self.compositor.wait(5)
        self.compositor = None

    def start_window_manager(self, name):
        """Starts one of WINDOW_MANAGERS and waits until it manages the screen."""
        # Each runs in a session of its own with its helpers (a private
        # D-Bus session bus, the settings daemon it starts), all ended
        # together on close.
        self.manager_log = tempfile.TemporaryFile()
        self.manager = subprocess.Popen(WINDOW_MANAGERS[name], env=self.env, stdout=self.manager_log,
                                        stderr=subprocess.STDOUT, start_new_session=True)

        def running():
            if self.manager.poll() is not None:
                self.manager_log.seek(0)
                raise RuntimeError("%s ended with %d: %s" % (name, self.manager.returncode,
                                                             self.manager_log.read().decode(errors="replace")))
            check = self.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False).stdout
            return "window id" in check and "_NET_CLIENT_LIST_STACKING" in self.run(
                "xprop", "-root", "_NET_SUPPORTED", check=False).stdout
        wait_until(running, timeout=30, what="the window manager " + name)

    def close(self):
        if self.manager:
            # The whole session: the manager may have ended and left helpers.
            for sig in (signal.SIGTERM, signal.SIGKILL):
                try:
                    os.killpg(self.manager.pid, sig)
                except ProcessLookupError:
                    break
                try:
                    self.manager.wait(5)
                    break
                except subprocess.TimeoutExpired:
                    pass
            self.manager = None
            self.manager_log.close()
        for p in (self.compositor, self.proc):
            if p and p.poll() is None:
                p.terminate()
                try:
                    p.wait(5)
                except subprocess.TimeoutExpired:
                    p.kill()

    def run(self, *args, check=True):
        return subprocess.run(list(args), env=self.env, check=check, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True, timeout=30)

    def screenshot(self, path):
        self.run("import", "-window", "root", path)
        return path

    def pixels(self, path=None):
        """One screenshot, kept at path when given, as a function that
        answers the colour at (x, y) as (r, g, b)."""
        if path:
            self.screenshot(path)
            args = ["convert", path, "-depth", "8", "rgb:-"]
        else:
            args = ["import", "-window", "root", "-depth", "8", "rgb:-"]
        data = subprocess.run(args, env=self.env, check=True, stdout=subprocess.PIPE, timeout=30).stdout
        width = self.width
        return lambda x, y: tuple(data[(y * width + x) * 3:(y * width + x) * 3 + 3])

    def pixel(self, x, y, shot=None):
        """The screen's colour at (x, y) as (r, g, b)."""
        path = shot or self.screenshot(tempfile.mktemp(suffix=".png"))
        out = self.run("convert", path, "-crop", "1x1+%d+%d" % (x, y), "-depth", "8", "txt:-").stdout
        if not shot:
            os.unlink(path)
        # "0,0: (r,g,b)  #RRGGBB  srgb(...)"
        hexcode = out.strip().splitlines()[-1].split("#")[1][:6]
        return tuple(int(hexcode[i:i + 2], 16) for i in (0, 2, 4))

    def move(self, x, y):
        self.run("xdotool", "mousemove", "--sync", str(x), str(y))

    def click(self, x, y):
        self.move(x, y)
        self.run("xdotool", "click", "1")

    def drag(self, x0, y0, x1, y1, steps=8, pause=0.03):
        """Press, move in steps, release. The pauses between the steps are
        part of the input: a hand's pace, not a wait for anything."""
        self.move(x0, y0)
        args = ["mousedown", "1"]
        for i in range(1, steps + 1):
            args += ["mousemove", x0 + (x1 - x0) * i // steps, y0 + (y1 - y0) * i // steps, "sleep", pause]
        self.run("xdotool", *[str(a) for a in args + ["sleep", 0.1, "mouseup", "1"]])

    def windows(self, name):
        out = self.run("xdotool", "search", "--onlyvisible", "--name", "^%s$" % name, check=False).stdout
        return [int(w) for w in out.split()]

    def all_windows(self, pid):
        out = self.run("xdotool", "search", "--pid", str(pid), check=False).stdout
        return [int(w) for w in out.split()]

    def geometry(self, window):
        out = self.run("xdotool", "getwindowgeometry", "--shell", str(window)).stdout
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def is_mapped(self, window):
        out = self.run("xwininfo", "-id", str(window), check=False).stdout
        return "IsViewable" in out


class OperatorDemo:
    """The operator demo site on a free loopback port."""

    def __init__(self, launcher=None, port=0, options=(), tls=None, outlive=False):
        """options: further command-line switches (--refuse-for, --drop-for);
        tls: (certificate, key, ...) to serve https with; outlive: keeps
        running when this process ends."""
        self.dir = tempfile.mkdtemp(prefix="operator-demo-")
        port_file = os.path.join(self.dir, "port")
        args = [os.path.join(SOURCE_DIR, "tools", "operator-demo", "operator-demo"), "--port", str(port),
                "--port-file", port_file] + list(options)
        self.scheme = "https" if tls else "http"
        if tls:
            args += ["--tls-cert", tls[0], "--tls-key", tls[1]]
        if launcher:
            args += ["--launcher", launcher]
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     preexec_fn=None if outlive else end_with_parent)
        self.port = int(wait_until(lambda: read_text(port_file), what="operator-demo"))
        self.host = "127.0.0.1:%d" % self.port

    def get(self, path):
        import urllib.request
        import ssl
        # Our own site on loopback, whatever certificate it was given.
        context = ssl._create_unverified_context() if self.scheme == "https" else None
        with urllib.request.urlopen("%s://%s%s" % (self.scheme, self.host, path), timeout=10, context=context) as r:
            return r.read()

    def requests(self):
        return json.loads(self.get("/control/requests"))

    def beacons(self):
        return json.loads(self.get("/control/beacons"))

    def come_back(self):
        """Ends refusing or dropping connections now."""
        self.proc.send_signal(signal.SIGUSR1)

    def serve_client(self, redirect=None, delay=None):
        """The login page (/client) redirects to redirect (a path with its
        query, quoted here) and answers delay seconds late."""
        from urllib.parse import quote
        query = []
        if redirect:
            query.append("redirect=" + quote(redirect, safe=""))
        if delay:
            query.append("delay=%s" % delay)
        self.get("/control/client?" + "&".join(query))

    def set_download_status(self, status):
        self.get("/control/download-status?status=%d" % status)

    def close(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(5)
        shutil.rmtree(self.dir, ignore_errors=True)


class Shell(ShellScreen):
    """quorin-login copied into a directory of its own (so the launcher is
    looked for and downloaded there), started on a display."""

    def __init__(self, display, login_host, download_host=None, launcher=None, workdir=None, extra_env=None,
                 bin_name="bin", prepare=None, preexec_fn=None, parent=None):
        """bin_name: the program's own directory in the tree; prepare: called
        with the installed tree's directory before the start; preexec_fn:
        run in the child before the program starts; parent: the folder the
        tree is made in (by default the temporary folder)."""
        self.dir = tempfile.mkdtemp(prefix="quorin-shell-", dir=parent)
        self.bin = os.path.join(self.dir, bin_name)  # the program's own directory
        install_tree(self.dir)
        if bin_name != "bin":
            os.rename(os.path.join(self.dir, "bin"), self.bin)
        if prepare:
            prepare(self.dir)
        if launcher:
            shutil.copy(launcher, os.path.join(self.bin, "tavrek_launch.exe"))
        self.workdir = workdir or os.path.join(self.dir, "work")
        os.makedirs(self.workdir, exist_ok=True)
        env = dict(display.env, QUORIN_LOGIN_HOST=login_host, QUORIN_DOWNLOAD_HOST=download_host or login_host,
                   QUORIN_TEST_LAUNCHER_RECORD=os.path.join(self.dir, "launcher-record.json"),
                   QUORIN_DEMO_LAUNCHER_OUT=os.path.join(self.dir, "launcher-received.txt"),
                   # What the browser remembers stays with this shell.
                   XDG_DATA_HOME=os.path.join(self.dir, "data"), XDG_CACHE_HOME=os.path.join(self.dir, "cache"))
        env.update(extra_env or {})
        self.log = open(os.path.join(self.dir, "shell.log"), "w")
        super().__init__(display, subprocess.Popen([os.path.join(self.bin, "quorin-login")], cwd=self.workdir,
                                                   env=env, stdout=self.log, stderr=subprocess.STDOUT,
                                                   preexec_fn=preexec_fn))

    @property
    def launcher_path(self):
        return os.path.join(self.bin, "tavrek_launch.exe")

    @property
    def record_path(self):
        return os.path.join(self.dir, "launcher-record.json")

    def launch_record(self, timeout=30):
        """What the test launcher recorded, once it has started."""
        wait_until(lambda: os.path.exists(self.record_path), timeout=timeout, what="the launcher to start")
        with open(self.record_path, encoding="utf-8", errors="surrogateescape") as f:  # paths may not be UTF-8
            return json.load(f)

    def log_lines(self):
        """The lines of log.txt in the working directory (none while it is missing)."""
        try:
            with open(os.path.join(self.workdir, "log.txt"), encoding="utf-8") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def close(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        self.log.close()

    def output(self):
        # The shell may name paths that are not UTF-8.
        with open(os.path.join(self.dir, "shell.log"), errors="surrogateescape") as f:
            return f.read()


def descendants(pid, name):
    """Pids of the processes below pid whose command name starts with name."""
    parents = {}
    names = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
        except OSError:
            continue
        # "pid (comm) state ppid ...": comm may hold spaces and brackets.
        comm = stat[stat.index("(") + 1:stat.rindex(")")]
        fields = stat[stat.rindex(")") + 2:].split()
        parents[int(entry)] = int(fields[1])
        names[int(entry)] = comm

    def below(p):
        while p in parents and p > 1:
            p = parents[p]
            if p == pid:
                return True
        return False

    return sorted(p for p, comm in names.items() if comm.startswith(name) and below(p))


def install_tree(prefix):
    """Installs the built program into prefix (bin/, lib/quorin-login/)."""
    subprocess.run(["cmake", "--install", BINARY_DIR, "--prefix", prefix], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT)


def make_certificates(directory, name, address="127.0.0.1", ca=None):
    """A server certificate for the IP address, made with openssl in
    directory and signed by ca (its certificate and key) or by a fresh test
    CA: (certificate, key, CA certificate, CA key)."""
    def path(suffix):
        return os.path.join(directory, name + suffix)

    def openssl(*args):
        subprocess.run(["openssl"] + list(args), check=True, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    if not ca:
        openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=%s test CA" % name,
                "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign",
                "-keyout", path("-ca.key"), "-out", path("-ca.pem"))
        ca = (path("-ca.pem"), path("-ca.key"))
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + address, "-keyout", path(".key"),
            "-out", path(".csr"))
    with open(path(".ext"), "w") as f:
        f.write("subjectAltName=IP:%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n" % address)
    openssl("x509", "-req", "-in", path(".csr"), "-CA", ca[0], "-CAkey", ca[1], "-CAcreateserial", "-days", "2",
            "-extfile", path(".ext"), "-out", path(".pem"))
    return path(".pem"), path(".key"), ca[0], ca[1]


def forbid_namespaces():
    """For preexec_fn: the process and all it starts can make no new
    namespaces (unshare and namespace flags of clone fail with EPERM, clone3
    answers ENOSYS so the C library falls back to clone), as in a container
    that allows no user namespaces. x86-64 only."""
    import ctypes
    import struct
    # struct sock_filter {u16 code; u8 jt; u8 jf; u32 k}
    ld_abs, jeq, jset, ret = 0x20, 0x15, 0x45, 0x06
    allow, eperm, enosys = 0x7fff0000, 0x00050000 | 1, 0x00050000 | 38
    new_namespaces = 0x00020000 | 0x02000000 | 0x04000000 | 0x08000000 | 0x10000000 | 0x20000000 | 0x40000000
    program = [
        (ld_abs, 0, 0, 4),             # arch
        (jeq, 0, 9, 0xc000003e),       # not x86-64: allow
        (ld_abs, 0, 0, 0),             # syscall number
        (jeq, 5, 0, 272),              # unshare
        (jeq, 5, 0, 435),              # clone3
        (jeq, 0, 5, 56),               # not clone: allow
        (ld_abs, 0, 0, 16),            # clone flags (low half)
        (jset, 1, 0, new_namespaces),
        (ret, 0, 0, allow),
        (ret, 0, 0, eperm),
        (ret, 0, 0, enosys),
        (ret, 0, 0, allow),
    ]
    data = b"".join(struct.pack("HBBI", *insn) for insn in program)
    buffer = ctypes.create_string_buffer(data, len(data))

    class Prog(ctypes.Structure):
        _fields_ = [("len", ctypes.c_ushort), ("filter", ctypes.c_void_p)]

    prog = Prog(len(program), ctypes.addressof(buffer))
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl.argtypes = [ctypes.c_int, ctypes.c_ulong, ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
    if libc.prctl(38, 1, None, 0, 0) != 0:  # PR_SET_NO_NEW_PRIVS
        raise OSError(ctypes.get_errno(), "PR_SET_NO_NEW_PRIVS")
    if libc.prctl(22, 2, ctypes.addressof(prog), 0, 0) != 0:  # PR_SET_SECCOMP, SECCOMP_MODE_FILTER
        raise OSError(ctypes.get_errno(), "PR_SET_SECCOMP")
