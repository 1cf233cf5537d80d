"""The shell under each window manager a desktop is likely to run, on X and
in Wayland sessions through Xwayland: one window, the picture with the
panel's login page drawn inside it, whatever the player clicks, drags,
minimises and restores, while another program's window comes and goes;
the keyboard follows the clicks into the page and the close confirmation,
which shows inside the window and keeps the keys from the page while it
is up; a login through the page still launches. Placement is checked on
screenshots, kept under e2e-artifacts/window-managers/."""

import os
import subprocess
import tempfile
import unittest

import layout
from desktop import WINDOW_MANAGERS, wait_until
from layout import CLOSE_BUTTON, MINIMISE_BUTTON, PAGE_BACKGROUND, PICTURE, PICTURE_BESIDE, PICTURE_GRIP
from pictures import close_to as close_within, golden, image_pixel
from shell_test import ShellTestCase, artefact
from wayland import WAYLAND_SESSIONS, WaylandSession
# In main-window pixels: the page's corner, its account field and login
# button.
PAGE_CORNER = layout.page(layout.PAGE_CORNER)
ACCOUNT_FIELD = layout.page(layout.ACCOUNT_FIELD)
LOGIN_BUTTON = layout.page(layout.LOGIN_BUTTON)


# Another program's window over the page's corner and the picture beside
# it, not over the login button or where the picture is grabbed, however
# far its decoration puts it from where it asked to be (its top left
# corner; it is 300 × 480).
COVER = (450, 50)

# Tiling window managers keep no minimised windows.
KEEP_NO_MINIMISED = {"i3", "sway"}
# sway keeps floating Xwayland windows centred: it answers each request to
# move one by centring it again.
KEEP_CENTRED = {"sway"}
# A press on the picture asks the window manager to move the window with
# the pointer (_NET_WM_MOVERESIZE). A Wayland compositor moves it with its
# own pointer, which the test's input, reaching Xwayland alone, does not
# drive: there the drag is checked as far as the shell takes it, its
# request to move its window, which then stays whole where it was.
MOVED_BY_THE_COMPOSITORS_POINTER = set(WAYLAND_SESSIONS)


def close_to(a, b):
    return close_within(a, b, 3)


class WindowManagerRun:
    """One run of the shell under one window manager."""

    def __init__(self, test, manager):
        self.test = test
        self.manager = manager
        if manager in WAYLAND_SESSIONS:
            self.display = WaylandSession(manager)
            test.addCleanup(self.display.close)
        else:
            self.display = test.new_display(window_manager=manager)
        self.demo = test.new_demo()
        self.shell = test.new_shell(self.display, self.demo.host)
        self.shell.placed()
        self.window = self.shell.window

    @property
    def origin(self):
        return self.shell.origin

    def at(self, point):
        return self.shell.at(point)

    def click(self, point):
        """A click at a point of the main window. In a Wayland session the
        pointer reaches Xwayland alone, not the compositor, which raises
        and focuses the window a player presses on before the press
        reaches it: it is asked to first."""
        if self.manager in WAYLAND_SESSIONS:
            self.display.raise_window(self.window)
        self.display.click(*self.at(point))

    def xdotool(self, *args):
        self.display.run("xdotool", *[str(a) for a in args])

    def page_shown(self, step):
        """Waits until the screen shows the page in its place in the main
        window, the shell's only window on screen; keeps the screenshot."""
        path = artefact("window-managers", "%s-%s.png" % (self.manager, step))
        seen = {}

        def shown():
            if step == "start":
                # The window manager may still be placing the window: i3
                # reports places it does not keep while it reparents it,
                # and the shell takes the final one a moment later.
                self.shell.origin = self.display.geometry(self.window)[:2]
            shot = self.display.screenshot(path)
            seen["corner"] = self.display.pixel(*self.at(PAGE_CORNER), shot=shot)
            seen["button"] = self.display.pixel(*self.at(LOGIN_BUTTON), shot=shot)
            seen["windows"] = self.shell.windows()
            # The page's own background, and its golden login button.
            return close_to(seen["corner"], PAGE_BACKGROUND) and golden(seen["button"]) and \
                seen["windows"] == [self.window]
        try:
            wait_until(shown, timeout=20, what="the page")
        except AssertionError:
            self.test.fail("%s, %s: the page is not on screen in the main window %d at %s: %s (see %s)" % (
                self.manager, step, self.window, self.origin, seen, path))
        return path

    def wait_origin(self, origin, step):
        wait_until(lambda: self.display.geometry(self.window)[:2] == origin,
                   what="%s, %s: the main window at %s" % (self.manager, step, origin))
        self.shell.origin = origin

    def iconic(self):
        state = self.display.run("xprop", "-id", str(self.window), "WM_STATE", check=False).stdout
        return "Iconic" in state or not self.display.is_mapped(self.window)

    def move_requests(self):
        """Starts watching the root window's client messages; answers a
        function that counts the requests seen since to move the main
        window with the pointer."""
        log = tempfile.TemporaryFile(mode="w+")
        watcher = subprocess.Popen(["stdbuf", "-oL", "xev", "-root", "-event", "substructure", "-event", "property"],
                                   env=self.display.env, stdout=log, stderr=subprocess.STDOUT)
        self.test.addCleanup(log.close)
        self.test.addCleanup(lambda: watcher.poll() is None and (watcher.kill(), watcher.wait()))

        def events():
            log.seek(0)
            return log.read().split("\n\n")

        def watching():
            # Once it reports a change of the root window's own.
            self.display.run("xprop", "-root", "-f", "QUORIN_TEST_PING", "8s", "-set", "QUORIN_TEST_PING", "1")
            return any("QUORIN_TEST_PING" in e for e in events())
        wait_until(watching, interval=0.2, what="the root window watched")
        return lambda: sum(1 for e in events() if "(_NET_WM_MOVERESIZE)" in e and "window %#x," % self.window in e)

    def focus(self):
        return self.display.run("xdotool", "getwindowfocus", check=False).stdout.strip()


class WindowManagerTable(ShellTestCase):
    """The table's checks; its rows are the test cases below and in
    test_wayland_sessions."""

    def run_table_row(self, manager):
        run = WindowManagerRun(self, manager)
        run.page_shown("start")

        run.click(PICTURE_GRIP)
        run.page_shown("picture-clicked")

        # The drag moves the window, picture and page together; where the
        # compositor keeps it centred, it stays there whole.
        x, y = run.at(PICTURE_GRIP)
        requests = run.move_requests() if manager in MOVED_BY_THE_COMPOSITORS_POINTER else None
        run.display.drag(x, y, x - 100, y + 50)
        if requests:
            wait_until(lambda: requests() > 0, what="%s: the shell's request to move its window" % manager)
        elif manager not in KEEP_CENTRED:
            run.wait_origin((run.origin[0] - 100, run.origin[1] + 50), "drag")
        run.page_shown("dragged")
        self.assertEqual(run.display.geometry(run.window)[:2], run.origin)

        # Another program's window raised over the page and part of the
        # picture; a click on the picture brings the window back over it.
        cover = subprocess.Popen(["xmessage", "-geometry", "300x480+%d+%d" % run.at(COVER), "-bg", "#ff00ff",
                                  "cover"], env=run.display.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: cover.poll() is None and (cover.kill(), cover.wait()))
        cover_id = int(wait_until(lambda: run.display.run("xdotool", "search", "--onlyvisible", "--classname",
                                                          "^xmessage$", check=False).stdout.split(),
                                  what="the other window")[0])
        # Where it was asked to go, wherever the manager placed it (sway
        # keeps it centred, which covers the same points).
        run.xdotool("windowmove", cover_id, *run.at(COVER))
        run.xdotool("windowactivate", cover_id)
        # The rest of the page stays on screen beside it.
        path = artefact("window-managers", "%s-covered.png" % manager)
        wait_until(lambda: (lambda shot: not close_to(run.display.pixel(*run.at(PAGE_CORNER), shot=shot),
                                                      PAGE_BACKGROUND) and
                            golden(run.display.pixel(*run.at(LOGIN_BUTTON), shot=shot)))(run.display.screenshot(path)),
                   what="%s: the other window over the page, and the page's login button beside it" % manager)
        run.click(PICTURE_GRIP)
        shot = run.page_shown("clicked-over-other-window")
        self.assertTrue(close_to(run.display.pixel(*run.at(PICTURE_BESIDE), shot=shot), image_pixel(PICTURE, *PICTURE_BESIDE)),
                        "%s: the picture came up with the page" % manager)

        run.click(MINIMISE_BUTTON)
        if manager in KEEP_NO_MINIMISED:
            # Nowhere to minimise to: the window stays as it was.
            run.page_shown("minimise-kept")
            self.assertFalse(run.iconic(), "%s: the main window stays" % manager)
        else:
            # Minimised: a compositing manager may keep the window mapped,
            # but iconic and off the screen, page and all.
            wait_until(lambda: run.iconic() and
                       not close_to(run.display.pixel(*run.at(PAGE_CORNER)), PAGE_BACKGROUND),
                       what="%s: the window minimised" % manager)
            run.xdotool("windowactivate", run.window)
            run.page_shown("restored")

        # The keyboard: a click into the page's account field gives it the
        # keys; the confirmation, drawn in the same window, which keeps the
        # focus, takes them (what is typed while it shows does not reach
        # the page, Escape cancels it) and gives them back to the page.
        run.click(ACCOUNT_FIELD)
        run.xdotool("key", "--delay", "50", "ctrl+a")
        run.xdotool("type", "--delay", "50", "wm-" + manager)
        run.click(CLOSE_BUTTON)
        run.shell.confirmation()
        self.assertEqual(run.focus(), str(run.window), "%s: the keyboard stays with the window" % manager)
        run.xdotool("type", "--delay", "50", "x")
        run.xdotool("key", "Escape")
        try:
            run.shell.confirmation_gone()
        except AssertionError:
            self.fail("%s: Escape did not close the confirmation (see %s)" % (
                manager, run.display.screenshot(artefact("window-managers", "%s-escape.png" % manager))))
        run.xdotool("type", "--delay", "50", "_2")
        run.page_shown("after-confirmation")

        run.click(LOGIN_BUTTON)
        self.assertEqual(run.shell.wait_exit(60), 16)
        with open(os.path.join(run.shell.workdir, "log.txt"), encoding="utf-8") as f:
            payload = f.readline()
        self.assertIn('"uid":"wm-%s_2"' % manager, payload)


class WindowManagers(WindowManagerTable):
    pass


# One table row per window manager on X.
for _manager in WINDOW_MANAGERS:
    setattr(WindowManagers, "test_" + _manager,
            lambda self, manager=_manager: self.run_table_row(manager))


if __name__ == "__main__":
    unittest.main()
