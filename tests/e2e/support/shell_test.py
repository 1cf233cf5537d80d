"""What the shell's end-to-end tests share: the test launcher, the folder
screenshots are kept in, and a display, the operator demo and the shell
started for one test and closed after it, last started first closed."""

import os
import shutil
import unittest

from desktop import BINARY_DIR, Display, OperatorDemo, Shell
from waiting import wait_until

# The native test launcher the operator demo serves (set by CMake).
TEST_LAUNCHER = os.environ.get("QUORIN_TEST_LAUNCHER", "")
ARTEFACTS = os.path.join(BINARY_DIR or ".", "e2e-artifacts")
# The operator demo's login: its auth key, and the launch arguments the
# shell makes of it.
DEMO_AUTH = "tok-13-42&7&lang=zh&client=desktop&sig 42"
DEMO_LAUNCH_ARGS = ",id^player1001,auth_key^" + DEMO_AUTH


def artefact(*names):
    """A path under e2e-artifacts/ to keep a screenshot at; its folder is made."""
    path = os.path.join(ARTEFACTS, *names)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


class ShellTestCase(unittest.TestCase):
    def new_display(self, *args, **kwargs):
        """A display (Display's arguments), closed after the test."""
        display = Display(*args, **kwargs)
        self.addCleanup(display.close)
        return display

    def new_demo(self, launcher=True, redirect=None, delay=None, **kwargs):
        """The operator demo (OperatorDemo's arguments), serving the test
        launcher unless launcher is False (or another path), its login
        page redirected and delayed as serve_client does; closed after the
        test."""
        if launcher is True:
            launcher = os.environ["QUORIN_TEST_LAUNCHER"]
        demo = OperatorDemo(launcher=launcher or None, **kwargs)
        self.addCleanup(demo.close)
        if redirect or delay:
            demo.serve_client(redirect, delay)
        return demo

    def new_shell(self, display, login_host, **kwargs):
        """The shell on display against login_host (Shell's arguments),
        closed after the test and its installed tree removed."""
        shell = Shell(display, login_host, **kwargs)
        self.addCleanup(shutil.rmtree, shell.dir, True)  # runs after the close below
        self.addCleanup(shell.close)
        return shell

    def log_in_by_page(self):
        """Clicks the login page's button (window.external.AppLogin); the
        launcher starts with the demo's login and the shell quits with 16."""
        self.shell.click_login()
        record = self.shell.launch_record(60)
        self.assertTrue(record["command_line"].endswith(DEMO_LAUNCH_ARGS), record)
        self.assertEqual(self.shell.wait_exit(30), 16)

    def expect_no_problems(self, problems_now, what):
        """Waits until problems_now() finds none in what the screen shows
        (painting is asynchronous); fails with the last ones found."""
        problems = []

        def right():
            problems[:] = problems_now()
            return not problems
        try:
            wait_until(right, timeout=15, what=what)
        except AssertionError:
            self.fail("%s: %s" % (what, "; ".join(problems[:8])))
