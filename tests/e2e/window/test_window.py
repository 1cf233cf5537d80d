#!/usr/bin/env python3
"""The gtk backend's windows on a private Xvfb display, with no compositing
manager, with one, or with a window manager: a layered, shaped,
translucent window and an owned, colour-keyed window within its bounds,
shown together as one native window (tests/e2e/window/window_probe.cpp),
are checked on screenshots, dragged with real pointer input, minimised,
restored and asked to close; message boxes, native windows of their own,
are answered and ended by a quit request.

    test_window.py PROBE [--compositor] [--window-manager]
"""

import os
import re
import subprocess
import sys
import threading

from desktop import Display, wait_until
from pictures import close_to

X, Y = 400, 300  # where the probe puts its layered window
ORANGE = (255, 128, 0)
UNDERLAY = (224, 224, 255)
GREEN = (0, 200, 0)
RED = (255, 0, 0)
# Blue at alpha 128: over the underlay where a compositing manager blends
# it; where none does, half coverage is the window's, in its own colour.
BAND_COMPOSITED = (112, 112, 255)
BAND_PLAIN = (0, 0, 255)


class Desktop(Display):
    """The shared private display at the probe's size, with what the checks
    below ask of it. The probe's placement is checked on a server without
    RandR, as it always was."""

    def __init__(self, compositor, window_manager=False):
        super().__init__(1280, 1024, compositor=compositor, window_manager=window_manager, randr=False)

    def xdotool(self, *args):
        return self.run("xdotool", *[str(a) for a in args], check=False).stdout

    def window_position(self, title):
        ids = self.xdotool("search", "--name", "^%s$" % re.escape(title)).split()
        if len(ids) != 1:
            return None
        match = re.search(r"Position: (-?\d+),(-?\d+)", self.xdotool("getwindowgeometry", ids[0]))
        return (int(match.group(1)), int(match.group(2))) if match else None


def check_pixels(desktop, left, top, composited):
    """The probe's windows as they should look with the layered window at
    (left, top); answers the list of mismatches."""
    cases = [
        ("opaque body", (left + 200, top + 150), ORANGE),
        ("transparent corner shows the window beneath", (left + 3, top + 3), UNDERLAY),
        ("just outside the rounded corner", (left + 24, top + 24), UNDERLAY),
        ("translucent band", (left + 200, top + 35), BAND_COMPOSITED if composited else BAND_PLAIN),
        ("panel's key colour shows the layered window", (left + 100, top + 200), ORANGE),
        ("panel's own square", (left + 330, top + 220), GREEN),
        ("native widget over the panel's see-through part", (left + 90, top + 150), RED),
    ]
    pixel = desktop.pixels()
    return ["%s at %s: %s, expected %s" % (what, at, pixel(*at), expected)
            for what, at, expected in cases if not close_to(pixel(*at), expected, 3)]


class Probe:
    """The probe program, its output lines read as they come."""

    def __init__(self, path, desktop):
        self.proc = subprocess.Popen([path, str(X), str(Y)], env=desktop.env, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        self.lines = []
        self.reader = threading.Thread(target=self.read, daemon=True)
        self.reader.start()

    def read(self):
        for line in self.proc.stdout:
            self.lines.append(line.decode(errors="replace").rstrip("\n"))

    def send(self, command):
        self.proc.stdin.write((command + "\n").encode())
        self.proc.stdin.flush()

    def said(self, line):
        return self.lines.count(line)


def window_property(desktop, title, name):
    ids = desktop.xdotool("search", "--name", "^%s$" % re.escape(title)).split()
    assert len(ids) == 1, (title, ids)
    return desktop.run("xprop", "-id", ids[0], name, check=False).stdout


def visible(desktop, title):
    return bool(desktop.xdotool("search", "--onlyvisible", "--name", "^%s$" % re.escape(title)).split())


def native_windows(desktop, pid):
    """The titles of the process's native windows on screen."""
    return sorted(desktop.run("xdotool", "getwindowname", w).stdout.strip()
                  for w in desktop.xdotool("search", "--pid", pid).split() if desktop.is_mapped(int(w)))


def save_screenshot(desktop, name):
    """Keeps a screenshot to look at when QUORIN_SCREENSHOT_DIR is set."""
    folder = os.environ.get("QUORIN_SCREENSHOT_DIR")
    if folder:
        os.makedirs(folder, exist_ok=True)
        desktop.screenshot(os.path.join(folder, name + ".png"))


def expect_pixels(desktop, left, top, composited, when):
    """Waits for the windows to look right (painting is asynchronous) and
    fails with what differs."""
    problems = []

    def right():
        problems[:] = check_pixels(desktop, left, top, composited)
        return not problems
    try:
        wait_until(right, timeout=15, what="the windows' pixels " + when)
    except AssertionError:
        raise AssertionError("pixels %s: %s" % (when, "; ".join(problems)))


def main():
    path = sys.argv[1]
    composited = "--compositor" in sys.argv[2:]
    managed = "--window-manager" in sys.argv[2:]
    mode = "managed" if managed else "composited" if composited else "plain"
    desktop = Desktop(composited, managed)
    probe = None
    try:
        probe = Probe(path, desktop)
        wait_until(lambda: desktop.window_position("Probe") == (X, Y),
                   timeout=30, what="the layered window at its place")
        if managed:
            # Two unrelated windows mapped at once: the window manager's focus
            # stealing prevention may stack either on top. Bring ours up.
            desktop.xdotool("windowactivate", desktop.xdotool("search", "--name", "^Probe$").split()[0])
        expect_pixels(desktop, X, Y, composited, "at the start")
        save_screenshot(desktop, "window-" + mode)
        # The owned window is drawn inside the layered one: the program's
        # native windows on screen are the underlay and the layered window.
        windows = native_windows(desktop, probe.proc.pid)
        assert windows == ["Probe", "Probe underlay"], windows

        # What the window manager is told: the icon, the task-bar entry.
        assert "Icon (32 x 32)" in window_property(desktop, "Probe", "_NET_WM_ICON")
        probe_id = int(desktop.xdotool("search", "--name", "^Probe$").split()[0])
        assert "_NET_WM_STATE_SKIP_TASKBAR" not in window_property(desktop, "Probe", "_NET_WM_STATE")

        # A press-drag-release on a visible pixel moves the window, and the
        # owned window drawn in it, which follows it, with it.
        desktop.drag(X + 200, Y + 150, X + 260, Y + 190, steps=4, pause=0.05)
        moved = (X + 60, Y + 40)
        wait_until(lambda: desktop.window_position("Probe") == moved, timeout=30, what="the window to follow the drag")
        expect_pixels(desktop, moved[0], moved[1], composited, "after the drag")

        # A press on a fully transparent pixel reaches the window beneath,
        # so the layered window stays. A real drag afterwards shows where
        # it was: it lands at the old place plus its own delta only.
        desktop.drag(moved[0] + 3, moved[1] + 3, moved[0] + 53, moved[1] + 53, steps=4, pause=0.05)
        if managed:
            # The window manager raised the window clicked on, the underlay,
            # as it should; bring ours back on top.
            desktop.xdotool("windowactivate", probe_id)
        desktop.drag(moved[0] + 200, moved[1] + 150, moved[0] + 170, moved[1] + 170, steps=4, pause=0.05)
        at = (moved[0] - 30, moved[1] + 20)
        wait_until(lambda: desktop.window_position("Probe") == at, timeout=30, what="the second drag")
        expect_pixels(desktop, at[0], at[1], composited, "after moving")
        assert [line for line in probe.lines if line.startswith("moved")][-1] == "moved %d %d" % at

        # A press on the native widget is the widget's own.
        desktop.xdotool("mousemove", at[0] + 90, at[1] + 150, "sleep", "0.1", "click", "1")
        wait_until(lambda: probe.said("native press"), timeout=30, what="the native widget's press")

        # Alt+F4 over the window is a close request (the window manager's,
        # for the window that has the focus, when one runs).
        if managed:
            desktop.xdotool("windowactivate", probe_id)
        desktop.xdotool("mousemove", at[0] + 200, at[1] + 150, "sleep", "0.1", "key", "alt+F4")
        wait_until(lambda: probe.said("close"), timeout=30, what="the close request")

        # Minimised, the window leaves the screen (iconified by the window
        # manager, or simply unmapped without one) and its owned window with
        # it; restored, both come back, where they were.
        def minimised(how):
            wait_until(lambda: not visible(desktop, "Probe"), timeout=30,
                       what="the window to leave the screen (%s)" % how)
            # The body and the owned window's square alike.
            wait_until(lambda: all(close_to(desktop.pixels()(at[0] + dx, at[1] + dy), UNDERLAY, 3)
                                   for dx, dy in ((200, 150), (330, 220))),
                       timeout=30, what="the window beneath (%s)" % how)

        def restored(how):
            wait_until(lambda: visible(desktop, "Probe"), timeout=30, what="the window back (%s)" % how)
            wait_until(lambda: desktop.window_position("Probe") == at,
                       timeout=30, what="the window in its place (%s)" % how)
            expect_pixels(desktop, at[0], at[1], composited, "after restoring (%s)" % how)

        probe.send("minimize")
        minimised("by the program")
        if managed:
            assert "Iconic" in window_property(desktop, "Probe", "WM_STATE")
        probe.send("restore")
        restored("by the program")
        if managed:
            # The window manager's own minimise and restore reach the program.
            window = desktop.xdotool("search", "--name", "^Probe$").split()[0]
            desktop.xdotool("windowminimize", window)
            minimised("by the window manager")
            desktop.xdotool("windowactivate", window)
            restored("by the window manager")

        # A message box is a real dialog that the user answers ...
        probe.send("box")
        wait_until(lambda: visible(desktop, "Probe box"), timeout=30, what="the message box")
        save_screenshot(desktop, "message-box-" + mode)
        box = desktop.xdotool("search", "--onlyvisible", "--name", "^Probe box$").split()[0]
        match = re.search(r"Position: (-?\d+),(-?\d+).*?Geometry: (\d+)x(\d+)",
                          desktop.xdotool("getwindowgeometry", box), re.S)
        left, top, width, height = (int(v) for v in match.groups())
        desktop.xdotool("mousemove", left + width // 2, top + height // 2, "sleep", "0.2", "key", "Return")
        wait_until(lambda: probe.said("box 1"), timeout=30, what="the box's answer")
        wait_until(lambda: not visible(desktop, "Probe box"), timeout=30, what="the box to go")

        # ... and that a quit request ends at once, the quit code intact.
        probe.send("box")
        wait_until(lambda: visible(desktop, "Probe box"), timeout=30, what="the second message box")
        probe.send("quit 4")
        code = probe.proc.wait(timeout=20)
        assert code == 4, "probe ended with %d" % code
        assert probe.said("box 1") == 2, probe.lines[-3:]
        assert not probe.said("child press"), "a press on the native widget reached the window model"
    finally:
        if probe and probe.proc.poll() is None:
            probe.proc.kill()
            probe.proc.wait()
        desktop.close()
    print("ok (%s)" % mode)


if __name__ == "__main__":
    main()
