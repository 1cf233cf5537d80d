"""The shell as a screen reader reads it: AT-SPI on a session bus of the
test's own (its own accessibility bus with it), read with pyatspi. The
application is one frame named after the product, its window; the panel
drawn in it is a frame of the same name inside it, whose close and
minimise buttons are push buttons whose "click" does what a mouse click
does (close opens the confirmation); the confirmation, while it shows, is
an alert in the window's frame whose texts and buttons can be read and
pressed; and the download shows as a progress bar in the panel with its
value and text."""

import importlib
import importlib.util
import os
import signal
import subprocess
import unittest

from desktop import wait_until
from shell_test import ShellTestCase

PRODUCT = "Quorin"
CLOSE, MINIMISE = "关闭", "最小化"
TITLE, QUESTION = "关闭游戏", "确定要退出游戏吗?"
CONFIRM, CANCEL = "确定", "取消"
BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"

pyatspi = None
Atspi = None


def start_private_bus():
    """A session bus of this process's own, and the accessibility bus on it:
    nothing the test does reaches the desktop it runs in. Answers the
    processes to end."""
    daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True)
    address = daemon.stdout.readline().strip()
    if not address:
        daemon.kill()
        daemon.wait()
        raise unittest.SkipTest("dbus-daemon did not start")
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = address
    os.environ.pop("AT_SPI_BUS_ADDRESS", None)
    os.environ.pop("NO_AT_BRIDGE", None)
    launcher = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"], stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)
    # Up once it answers for the accessibility bus's address.
    wait_until(lambda: subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                                       "org.a11y.Bus.GetAddress"], stdout=subprocess.DEVNULL,
                                      stderr=subprocess.DEVNULL).returncode == 0, what="the accessibility bus")
    return [launcher, daemon]


def children(node):
    node.clear_cache()  # the tree is read as it is now
    return [c for c in (node.getChildAtIndex(i) for i in range(node.childCount)) if c is not None]


def find_all(node, role, name=None, depth=3):
    """The descendants of node, to depth levels down, with that role (and
    name)."""
    found = []
    for child in children(node):
        if child.getRoleName() == role and (name is None or child.name == name):
            found.append(child)
        if depth > 1:
            found += find_all(child, role, name, depth - 1)
    return found


def find_one(node, role, name=None):
    found = find_all(node, role, name)
    return found[0] if len(found) == 1 else None


def click(node):
    """Runs the node's "click" action."""
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    if "click" not in names:
        raise AssertionError("%s %r has no click action: %s" % (node.getRoleName(), node.name, names))
    return action.doAction(names.index("click"))


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


@unittest.skipUnless(importlib.util.find_spec("pyatspi") and os.path.exists(BUS_LAUNCHER),
                     "needs python3-pyatspi and at-spi2-core")
class AccessibleShell(ShellTestCase):
    @classmethod
    def setUpClass(cls):
        global pyatspi, Atspi
        cls.bus = start_private_bus()
        # Only now: it connects to the session bus it finds.
        pyatspi = importlib.import_module("pyatspi")
        Atspi = importlib.import_module("gi.repository.Atspi")

    @classmethod
    def tearDownClass(cls):
        launcher, daemon = cls.bus
        os.killpg(launcher.pid, signal.SIGTERM)
        launcher.wait(10)
        daemon.terminate()
        daemon.wait(10)
        daemon.stdout.close()

    def start_shell(self, **demo_options):
        self.display = self.new_display()
        self.demo = self.new_demo(**demo_options)
        self.shell = self.new_shell(self.display, self.demo.host)
        self.shell.placed()
        self.shell.controls()
        self.app = wait_until(self.application, timeout=30, what="the shell on the accessibility bus")

    def application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        return next((app for app in children(desktop) if app.get_process_id() == self.shell.proc.pid), None)

    def window(self):
        """The application's one frame, once it is there alone."""
        frames = wait_until(lambda: find_all(self.app, "frame", depth=1), what="the window's frame")
        self.assertEqual([f.name for f in frames], [PRODUCT], "the application's frames")
        return frames[0]

    def panel(self):
        """The frame in the window's frame that holds the close button."""
        panels = [frame for frame in find_all(self.window(), "frame", PRODUCT, depth=1)
                  if find_one(frame, "push button", CLOSE)]
        self.assertEqual(len(panels), 1, "the panel in the window's frame")
        return panels[0]

    def alert(self):
        """The confirmation, an alert among the window frame's children."""
        alerts = [c for c in children(self.window()) if c.getRoleName() == "alert"]
        return alerts[0] if len(alerts) == 1 else None

    def test_window_panel_buttons_and_confirmation_read_and_pressed(self):
        self.start_shell(launcher=False)
        window = self.window()
        panel = self.panel()
        self.assertTrue(showing(window) and showing(panel))
        for name in (CLOSE, MINIMISE):
            button = find_one(panel, "push button", name)
            self.assertIsNotNone(button, name)
            self.assertTrue(showing(button), name)
            extents = button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            self.assertGreater(extents.width * extents.height, 0, name)

        # "click" on close: the confirmation, on screen and in the tree,
        # where it was not before.
        self.assertIsNone(self.alert())
        self.assertTrue(click(find_one(panel, "push button", CLOSE)))
        self.shell.confirmation()
        alert = wait_until(self.alert, what="the confirmation as an alert")
        self.assertEqual((alert.name, alert.description), (TITLE, QUESTION))
        self.assertEqual(sorted(label.name for label in find_all(alert, "label")), sorted([TITLE, QUESTION]))
        self.assertEqual(sorted(b.name for b in find_all(alert, "push button")), sorted([CONFIRM, CANCEL]))

        # Cancel, pressed the same way, closes it; the shell runs on, its
        # window still the application's one frame.
        self.assertTrue(click(find_one(alert, "push button", CANCEL)))
        self.shell.confirmation_gone()
        wait_until(lambda: not self.alert() and not find_all(self.app, "alert"), what="the alert to leave the tree")
        self.assertIsNone(self.shell.proc.poll())
        # And the panel's buttons still answer.
        self.assertTrue(click(find_one(self.panel(), "push button", CLOSE)))
        self.shell.confirmation()
        self.assertTrue(click(find_one(wait_until(self.alert, what="the alert again"), "push button", CONFIRM)))
        self.assertEqual(self.shell.wait_exit(30), 16)

    def test_download_reads_as_a_progress_bar(self):
        # About forty seconds for the whole launcher, so it is read midway.
        rate = max(1024, os.path.getsize(os.environ["QUORIN_TEST_LAUNCHER"]) // 40)
        self.start_shell(options=["--download-rate", str(rate)])
        panel = self.panel()
        bar = find_one(panel, "progress bar")
        self.assertIsNotNone(bar, "the download box is in the tree before it shows")
        self.assertFalse(showing(bar))

        self.shell.click_login()
        wait_until(lambda: showing(bar) and bar.queryValue().currentValue > 0, timeout=30,
                   what="the progress bar showing some of the download")
        value = bar.queryValue()
        self.assertEqual((value.minimumValue, value.maximumValue), (0, 100))
        self.assertLess(value.currentValue, 100)
        self.assertIn("tavrek_launch.exe", bar.name)
        # The amount done, as the box shows it under the bar.
        self.assertRegex(Atspi.Value.get_text(bar), r"\d")


if __name__ == "__main__":
    unittest.main()
